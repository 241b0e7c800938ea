// Staging file operations on the real disk, each path resolved without regard to case.
#include "storefront/frontend/update/StagingFiles.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/HeldFiles.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/frontend/update/OwnFiles.h"
#include "storefront/object/ObjectFileIo.h"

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

}  // namespace

bool FileExists(const std::string& named) {
    const std::string path = OwnPlace(named);
    struct stat st {};
    return ::stat(platform::resolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadFile(const std::string& named, std::vector<uint8_t>& out) {
    const std::string path = OwnPlace(named);
    out.clear();
    // Only a regular file: a named pipe in its place would hold the frame until someone writes.
    const int fd = platform::openRegularFile(platform::resolvePath(path), O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return false;
    }
    bool ok = st.st_size >= 0 && static_cast<uint64_t>(st.st_size) <= kMaxFileBytes;
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
        // A file that grew while it was read is not what was measured.
        ok = ok && std::fgetc(f) == EOF;
    }
    std::fclose(f);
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
    if (objectio::ReplaceFile(path.c_str(), kFileVerbatim, std::string(reinterpret_cast<const char*>(data), size)))
        return true;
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
