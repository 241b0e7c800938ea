// Copies of the library's own files into new temporary files beside them.
#include "storefront/core/files/CopyToTemp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/RegularFile.h"

bool CopyToTempBeside(const std::string& from, std::string& tempDisk) {
    tempDisk.clear();
    const int in = platform::openRegularFile(from, O_RDONLY);
    if (in < 0)
        return false;
    std::string temp;
    const int out = platform::createTempBeside(from, kTempSuffix, platform::TakenName::PassBy, temp);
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
