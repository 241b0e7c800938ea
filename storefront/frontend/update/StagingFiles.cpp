// Staging file operations on the real disk, each path resolved without regard to case.
#include "storefront/frontend/update/StagingFiles.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/HeldFiles.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/frontend/update/OwnFiles.h"
#include "storefront/frontend/update/StagingJob.h"

namespace staging {

namespace {

// The library's own staging folders, named relative to the library folder.
const char* const kOwnFolders[] = {"Update", "Backup", "Rollback"};

bool IsOwnFolderPath(const std::string& path) {
    const std::string slashes = platform::toSlashes(path);
    const size_t end = slashes.find('/');
    if (end == std::string::npos || slashes.empty() || slashes[0] == '/') return false;
    for (const char* own : kOwnFolders)
        if (end == std::strlen(own) && strncasecmp(slashes.c_str(), own, end) == 0) return true;
    return false;
}

// "Update/", "Backup/" or "Rollback/" put in place as a link would carry the staged and backup
// copies (and their deletions) to a folder outside the library's own. The shared folders are the
// installation's to arrange (a linked home folder, games in two folders sharing one through a
// link), so a link on their way is taken as it is.
bool FoldersAreOwn(const std::string& path) {
    if (!IsOwnFolderPath(path) || FoldersOnTheWayAreOwn(path.c_str())) return true;
    std::fprintf(stderr, "update: a folder on the way to '%s' is a link; it is not written\n", path.c_str());
    return false;
}

// Blocks between which a staging worker counts its progress and looks for a stop request.
constexpr size_t kBlockBytes = 1u << 20;

// Relative paths name files of the library folder, the current folder while the staging has its
// turn; the bytes are written outside the turn, where only a whole path holds.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char folder[4096];
    if (!::getcwd(folder, sizeof folder)) return path;
    return std::string(folder) + "/" + path;
}

bool WriteBlocks(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        if (StagingStopAsked()) return false;
        const ssize_t n = ::write(fd, data + done, std::min(kBlockBytes, size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
        CountStagingBytes(static_cast<uint64_t>(n));
    }
    return true;
}

// The target is at every moment the old file or the whole new one: the bytes go to a new file
// beside it, on the disk before it takes the target's name. A stopped write leaves the old file.
bool ReplaceWithBlocks(const std::string& real, const uint8_t* data, size_t size) {
    std::string temp;
    const int fd = platform::createTempBeside(real, ".tmp", platform::TakenName::PassBy, temp);
    if (fd < 0) return false;
    OutsideStagingTurn outside;
    bool ok = WriteBlocks(fd, data, size) && ::fsync(fd) == 0;
    struct stat st {};
    if (::stat(real.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    else ::fchmod(fd, 0644);
    ok = (::close(fd) == 0) && ok;
    ok = ok && !StagingStopAsked() && ::rename(temp.c_str(), real.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

bool FileExists(const std::string& named) {
    const std::string path = OwnPlace(named);
    struct stat st {};
    return ::stat(platform::resolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadFile(const std::string& named, std::vector<uint8_t>& out) {
    const std::string path = OwnPlace(named);
    out.clear();
    if (StagingStopAsked()) return false;
    // Only a regular file: a named pipe in its place would hold the frame until someone writes.
    const int fd = platform::openRegularFile(platform::resolvePath(path), O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) <= kMaxFileBytes;
    if (ok) {
        // The bytes come through the descriptor, beside the frames when a worker stages.
        OutsideStagingTurn outside;
        out.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (ok && done < out.size()) {
            const size_t want = std::min(kBlockBytes, out.size() - done);
            const ssize_t n = ::read(fd, out.data() + done, want);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0 && !StagingStopAsked();
            if (ok) {
                done += static_cast<size_t>(n);
                CountStagingBytes(static_cast<uint64_t>(n));
            }
        }
        // A file that grew while it was read is not what was measured.
        uint8_t more = 0;
        ssize_t extra = -1;
        while (ok && (extra = ::read(fd, &more, 1)) < 0 && errno == EINTR) {
        }
        ok = ok && extra == 0;
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

bool WriteFile(const std::string& named, const uint8_t* data, size_t size) {
    const std::string path = OwnPlace(named);
    if (!FoldersAreOwn(path)) return false;
    const std::string folder = path.substr(0, path.find_last_of("/\\") == std::string::npos
                                                  ? 0
                                                  : path.find_last_of("/\\"));
    if (!folder.empty() && !CreateDirectoryPath(folder.c_str())) {
        std::fprintf(stderr, "update: the folder '%s' cannot be made: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    errno = 0;
    if (ReplaceWithBlocks(Absolute(platform::resolvePath(path)), data, size)) return true;
    if (StagingStopAsked()) return false;
    // Said here once for every caller: otherwise a staging that cannot write ends in a page that
    // blames the connection, with nothing said anywhere.
    std::fprintf(stderr, "update: '%s' cannot be written: %s\n", path.c_str(),
                 errno ? std::strerror(errno) : "unknown reason");
    return false;
}

bool CopyFile(const std::string& source, const std::string& target) {
    std::vector<uint8_t> bytes;
    return ReadFile(source, bytes) && WriteFile(target, bytes);
}

bool DeleteFile(const std::string& named) {
    const std::string path = OwnPlace(named);
    if (!FoldersAreOwn(path)) return false;
    const std::string real = platform::resolvePath(path);
    if (::unlink(real.c_str()) == 0) return true;
    if (errno == ENOENT) return true;
    // A folder at a file's name (a crash, or planted) would keep every later write out of it; it
    // goes as a partial file's name is cleared: nothing through a link, nothing a transfer holds.
    if (errno != EISDIR && errno != EPERM) return false;
    struct stat st {};
    if (::lstat(real.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    const bool removed = platform::removeUnlessHeld(real);
    std::fprintf(stderr, "update: a folder stood at the file name '%s'; %s\n", path.c_str(),
                 removed ? "it was removed" : "it could not be removed whole");
    return removed;
}

void ClearFolder(const std::string& named) {
    std::error_code ec;
    const std::filesystem::path real = platform::resolvePath(OwnPlace(named));
    if (std::filesystem::is_symlink(real, ec)) return;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(real, ec), end; !ec && it != end; it.increment(ec)) {
        const auto status = it->symlink_status(ec);
        if (ec) break;
        if (!std::filesystem::is_directory(status)) entries.push_back(it->path());
    }
    // A partial file that a running transfer (another game in the folder) still writes stays; a
    // link goes itself, never its target, and so does a pipe or socket, which would keep a later
    // download or staging from its name.
    for (const std::filesystem::path& entry : entries) platform::removeUnlessHeld(entry.string());
}

}  // namespace staging
