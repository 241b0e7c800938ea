// Object files through the file buffer; replacement of disk files by a checked temporary file.
#include "storefront/object/ObjectFileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Path.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/core/files/DiskPaths.h"

namespace objectio {

namespace {

// The mode bits that choose where a path is looked up.
constexpr uint32_t kWhereBits = kFileVerbatim | kFilePacksOnly;

// Both first characters must be present, so a one-character path such as "/" is never rooted; a
// leading slash or backslash, or a colon in second place as in "C:x", makes a path rooted.
bool IsRooted(const char* path) {
    return path[0] && path[1] && (path[0] == '/' || path[0] == '\\' || path[1] == ':');
}

// Keeps the caller's lookup bits and adds kFileVerbatim for a rooted path, so an absolute path is
// never joined to the data root.
uint32_t WhereOf(const char* path, uint32_t mode) {
    return (mode & kWhereBits) | (IsRooted(path) ? static_cast<uint32_t>(kFileVerbatim) : 0u);
}

// A memory stream registered under a pseudo-path.
bool IsPseudoPath(const char* path) { return path[0] == '~'; }

// Loops until every byte is written and retries a write cut short by a signal; a zero-byte write
// or any other error answers false.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// out is cleared first, so it stays empty on a null or empty path or a failed open; otherwise it
// gathers 16 KB chunks until Read answers 0.
bool ReadWholeFile(const char* path, uint32_t mode, std::string& out) {
    out.clear();
    if (!path || !*path) return false;
    CFileBuf file;
    if (!file.Open(path, kFileRead | WhereOf(path, mode))) return false;
    char chunk[16384];
    for (;;) {
        const uint32_t n = file.Read(chunk, sizeof chunk);
        if (n == 0) break;
        out.append(chunk, n);
    }
    file.Close();
    return true;
}

bool ReplaceFile(const char* path, uint32_t mode, const std::string& bytes) {
    if (!path || !*path) return false;
    // A pseudo-path is written straight through the file buffer, with no temporary file and no
    // rename.
    if (IsPseudoPath(path)) {
        CFileBuf file;
        if (!file.Open(path, kFileWrite | kFileCreate)) return false;
        const bool ok = file.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
        file.Close();
        return ok;
    }
    CRefString disk;
    // A path that is not verbatim is joined to the data root before it is resolved to a real disk
    // path.
    if (WhereOf(path, mode) & kFileVerbatim) disk = path;
    else disk = DataDiskPath(DataRoot().c_str(), path, true).c_str();
    const std::string real = platform::resolvePath(disk.c_str());
    std::string temp = real + ".tmpXXXXXX";
    // mkstemp fills in the six X characters in place and creates the file beside the target, so
    // the later rename stays within one folder.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    struct stat st {};
    // The temporary file takes the permission bits of an existing target, or 0644 when the target
    // is new.
    if (::stat(real.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    else ::fchmod(fd, 0644);
    // The descriptor is closed even after a failed write, and a failing close also fails the whole
    // replacement.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), real.c_str()) == 0;
    // On any failure the temporary file is removed and the target keeps its old contents.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool IsWritable(const char* path, uint32_t mode) {
    if (!path || !*path) return false;
    if (IsPseudoPath(path)) return true;
    return VfsIsWritable(path, WhereOf(path, mode));
}

}  // namespace objectio
