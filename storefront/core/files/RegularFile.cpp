// Regular-file opens and exclusive temporary files over the POSIX calls.
#include "storefront/core/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace {

// What a write may go to: a file, or a device (the null and full devices stand in for files); never
// a pipe, a socket or a folder.
bool IsWritableKind(mode_t mode) { return S_ISREG(mode) || S_ISCHR(mode); }

// The descriptor kept only when its kind is accepted, then switched back to blocking.
int KeepKind(int fd, bool (*accepted)(mode_t)) {
    if (fd < 0)
        return -1;
    struct stat st;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !accepted(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsRegularKind(mode_t mode) { return S_ISREG(mode); }

}  // namespace

int OpenRegularFile(const char* disk, bool update) {
    struct stat st;
    if (disk == nullptr || ::stat(disk, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    // Non-blocking: what was checked may be swapped for a pipe before the open.
    return KeepKind(::open(disk, (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), IsRegularKind);
}

int CreateWritableFile(const char* disk) {
    struct stat st;
    if (disk == nullptr || (::stat(disk, &st) == 0 && !IsWritableKind(st.st_mode)))
        return -1;
    // Truncated only once its kind is known: a device is written as it is.
    const int fd = KeepKind(::open(disk, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666), IsWritableKind);
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int CreateTempBeside(const std::string& finalDisk, std::string& tempDisk) {
    tempDisk.clear();
    if (finalDisk.empty())
        return -1;
    constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    std::string name = finalDisk + "~tmp";
    int fd = ::open(name.c_str(), kFlags, 0666);
    bool taken = fd < 0 && errno == EEXIST;
    if (taken) {
        std::random_device device;
        for (int attempt = 0; taken && attempt < 64; ++attempt) {
            char suffix[20];
            std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(device()));
            name = finalDisk + "~tmp" + suffix;
            fd = ::open(name.c_str(), kFlags, 0666);
            taken = fd < 0 && errno == EEXIST;
        }
    }
    if (fd < 0)
        return -1;
    tempDisk = name;
    return fd;
}

bool CopyToTempBeside(const std::string& from, std::string& tempDisk) {
    tempDisk.clear();
    const int in = OpenRegularFile(from.c_str(), false);
    if (in < 0)
        return false;
    std::string temp;
    const int out = CreateTempBeside(from, temp);
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t wrote = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            ok = wrote > 0;
            done += wrote > 0 ? wrote : 0;
        }
    }
    ::close(in);
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    if (!ok) {
        if (!temp.empty())
            ::unlink(temp.c_str());
        return false;
    }
    tempDisk = temp;
    return true;
}
