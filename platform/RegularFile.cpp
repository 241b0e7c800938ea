// Regular-file opens and new temporary files over the POSIX calls.
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace platform {

namespace {

bool accepted(mode_t mode, AlsoAccept also) {
    return S_ISREG(mode) || (also == AlsoAccept::CharacterDevices && S_ISCHR(mode));
}

int refuse(int fd, int error) {
    if (fd >= 0) ::close(fd);
    errno = error;
    return -1;
}

}  // namespace

int openRegularFile(const std::string& path, int flags, AlsoAccept also) {
    struct stat st {};
    const int looked = (flags & O_NOFOLLOW) ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st);
    if (looked == 0) {
        if (!accepted(st.st_mode, also)) return refuse(-1, EINVAL);
    } else if (errno != ENOENT || !(flags & O_CREAT)) {
        return -1;
    }
    // Truncated only once its kind is known: a device is written as it is, a swapped-in pipe never.
    const int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !accepted(st.st_mode, also)) return refuse(fd, EINVAL);
    // Only the open had to be kept from waiting; reads and writes block as usual.
    const int now = ::fcntl(fd, F_GETFL);
    if (now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) return refuse(fd, errno);
    if ((flags & O_TRUNC) && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) return refuse(fd, errno);
    return fd;
}

std::FILE* openRegularStream(const std::string& path, const char* mode, uint64_t* size, AlsoAccept also) {
    if (!mode) {
        errno = EINVAL;
        return nullptr;
    }
    const bool both = std::strchr(mode, '+') != nullptr;
    int flags;
    switch (mode[0]) {
    case 'r': flags = both ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    const int fd = openRegularFile(path, flags, also);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (size) *size = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return f;
}

int createTempBeside(const std::string& target, const char* suffix, TakenName taken, std::string& path) {
    path.clear();
    if (target.empty() || !suffix) {
        errno = EINVAL;
        return -1;
    }
    constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    const std::string usual = target + suffix;
    int fd = ::open(usual.c_str(), kFlags, 0666);
    if (fd >= 0 || errno != EEXIST) {
        if (fd >= 0) path = usual;
        return fd;
    }
    if (taken == TakenName::Replace) {
        // Removing the name takes away a link itself, never what it points at. Whatever takes the
        // name again before the second try makes that try fail, never write through it.
        if (::unlink(usual.c_str()) != 0) return -1;
        fd = ::open(usual.c_str(), kFlags, 0666);
        if (fd >= 0) path = usual;
        return fd;
    }
    std::random_device device;
    for (int attempt = 0; attempt < 64; ++attempt) {
        char unique[20];
        std::snprintf(unique, sizeof unique, ".%08x", static_cast<unsigned>(device()));
        const std::string name = usual + unique;
        fd = ::open(name.c_str(), kFlags, 0666);
        if (fd >= 0) {
            path = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace platform
