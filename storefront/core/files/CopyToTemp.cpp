// Copies of the library's own files into new temporary files beside them.
#include "storefront/core/files/CopyToTemp.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/HeldFiles.h"
#include "platform/RegularFile.h"
#include "platform/files/Folder.h"

namespace {

// The unique names are the usual one, a dot and eight hex digits.
bool IsUniqueTempName(const char* name, const std::string& usual)
{
    if (std::strncmp(name, usual.c_str(), usual.size()) != 0)
        return false;
    const char* rest = name + usual.size();
    if (rest[0] != '.' || std::strlen(rest) != 9)
        return false;
    for (const char* c = rest + 1; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f')))
            return false;
    return true;
}

// A leftover goes as the file model clears a name: a link itself (never what it points at), a pipe
// or socket at once, a regular file unless a writer holds it; a folder stays.
void RemoveLeftover(const platform::Folder& folder, const std::string& name)
{
    const platform::EntryKind kind = folder.kindOf(name);
    if (kind != platform::EntryKind::Missing && kind != platform::EntryKind::Folder)
        (void)folder.clear(name, true);
}

}  // namespace

bool HoldTempFile(int fd)
{
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void CleanTempLeftovers(const std::string& finalDisk)
{
    if (finalDisk.empty())
        return;
    const size_t slash = finalDisk.rfind('/');
    const platform::Folder folder =
        platform::Folder::open(slash == std::string::npos ? std::string() : finalDisk.substr(0, slash + 1));
    if (!folder.valid())
        return;
    const std::string usual = (slash == std::string::npos ? finalDisk : finalDisk.substr(slash + 1)) + kTempSuffix;
    RemoveLeftover(folder, usual);
    std::vector<platform::Folder::Entry> entries;
    if (!folder.list(entries))
        return;
    for (const platform::Folder::Entry& e : entries)
        if (IsUniqueTempName(e.name.c_str(), usual))
            RemoveLeftover(folder, e.name);
}

bool CopyToTempBeside(const std::string& from, std::string& tempDisk) {
    tempDisk.clear();
    const int in = platform::openRegularFile(from, O_RDONLY);
    if (in < 0)
        return false;
    std::string temp;
    const int out = platform::createTempBeside(from, kTempSuffix, platform::TakenName::PassBy, temp);
    (void)HoldTempFile(out);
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
