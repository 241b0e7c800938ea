// Staging file operations on the real disk, each path resolved without regard to case.
#include "storefront/frontend/update/StagingFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Path.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/object/ObjectFileIo.h"

namespace staging {

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(platform::resolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    // Only a regular file is read, looked at before it is opened and opened without waiting: a
    // named pipe in its place would otherwise hold the frame until someone writes to it.
    const std::string real = platform::resolvePath(path);
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    const std::string folder = path.substr(0, path.find_last_of("/\\") == std::string::npos
                                                  ? 0
                                                  : path.find_last_of("/\\"));
    if (!folder.empty() && !CreateDirectoryPath(folder.c_str())) return false;
    return objectio::ReplaceFile(path.c_str(), kFileVerbatim,
                                 std::string(reinterpret_cast<const char*>(data), size));
}

bool CopyFile(const std::string& source, const std::string& target) {
    std::vector<uint8_t> bytes;
    return ReadFile(source, bytes) && WriteFile(target, bytes);
}

bool DeleteFile(const std::string& path) {
    const std::string real = platform::resolvePath(path);
    if (::unlink(real.c_str()) == 0) return true;
    return errno == ENOENT;
}

namespace {

// A transfer that is still running (another game in the same folder) holds a lock on its partial
// file for as long as it writes; emptying the folder under it would lose that game's download.
bool HeldByATransfer(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace

void ClearFolder(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path real = platform::resolvePath(folder);
    if (std::filesystem::is_symlink(real, ec)) return;
    for (std::filesystem::directory_iterator it(real, ec), end; !ec && it != end; it.increment(ec)) {
        const auto status = it->symlink_status(ec);
        if (ec) break;
        if (std::filesystem::is_symlink(status) ||
            (std::filesystem::is_regular_file(status) && !HeldByATransfer(it->path())))
            ::unlink(it->path().c_str());
    }
}

}  // namespace staging
