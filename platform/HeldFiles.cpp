// Lock-respecting removal, folder by folder through descriptors, so a folder swapped for a link
// half-way is never entered.
#include "platform/HeldFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

// Deeper trees are not ours (the library stages flat folders); each level holds a descriptor.
constexpr int kMaxDepth = 64;

bool deleteFileAt(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat held {};
    struct stat named {};
    // Only the file looked at goes: another one may have taken the name since.
    const bool deleted = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
                         named.st_ino == held.st_ino && ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    return deleted;
}

bool removeAt(int folder, const char* name, int depth, bool sparingHeld) {
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISREG(st.st_mode))
        return sparingHeld ? deleteFileAt(folder, name) : (::unlinkat(folder, name, 0) == 0 || errno == ENOENT);
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(folder, name, 0) == 0 || errno == ENOENT;
    if (depth >= kMaxDepth) return false;
    const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // Listed first: the folder is not changed while it is read.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    bool emptied = true;
    for (const std::string& inside : names) emptied = removeAt(::dirfd(dir), inside.c_str(), depth + 1, sparingHeld) && emptied;
    ::closedir(dir);
    return emptied && ::unlinkat(folder, name, AT_REMOVEDIR) == 0;
}

// A trailing separator would make the look follow a link standing as the last component.
std::string withoutTrailingSlashes(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

}  // namespace

bool deleteFileUnlessLocked(const std::string& path) {
    return deleteFileAt(AT_FDCWD, withoutTrailingSlashes(path).c_str());
}

bool isHeld(const std::string& path) {
    const int fd =
        ::open(withoutTrailingSlashes(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return true;
    // A shared lock is refused only while another open file holds the lock for writing; it goes
    // with the descriptor.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool removeUnlessHeld(const std::string& path) {
    if (path.empty()) return false;
    return removeAt(AT_FDCWD, withoutTrailingSlashes(path).c_str(), 0, true);
}

bool removeBeneath(int folder, const std::string& name, bool sparingHeld) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    return removeAt(folder, name.c_str(), 0, sparingHeld);
}

bool isHeldBeneath(int folder, const std::string& name) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return true;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

}  // namespace platform
