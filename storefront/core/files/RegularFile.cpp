// Exclusive temporary files over the POSIX calls, and copies into them.
#include "storefront/core/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/RegularFile.h"

// Only EEXIST leads to another name; any other failure of open, such as a missing folder or no
// permission, answers -1 at once with tempDisk left empty.
int CreateTempBeside(const std::string& finalDisk, std::string& tempDisk) {
    tempDisk.clear();
    if (finalDisk.empty())
        return -1;
    constexpr int kFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    // For "shop.dat" the first try is "shop.dat~tmp"; later tries append a dot and eight hex
    // digits, and after 64 names that all exist the call fails.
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
    const int in = platform::openRegularFile(from, O_RDONLY);
    if (in < 0)
        return false;
    std::string temp;
    const int out = CreateTempBeside(from, temp);
    // When no temporary file could be made, ok starts false, so the loop is skipped and temp stays
    // empty, leaving nothing to unlink.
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
        // A write may take fewer bytes than asked, so the rest is written from done; a write of
        // zero bytes fails the copy instead of looping.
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
