// New temporary files beside a file about to be replaced.
#include "engine/files/TempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int createTempBeside(const std::string& target, std::string& path) {
    path = target + ".tmp";
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags, 0666);
    // Removing the name takes away a link itself, never what it points at. Whatever takes the
    // name again before the second try makes that try fail, never write through it.
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) path.clear();
    return fd;
}
