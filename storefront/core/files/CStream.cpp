// The stream base (allocation and the shared line reader) and the disk-file stream.
#include "storefront/core/files/CStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/Path.h"
#include "storefront/core/memory/CBlockAllocator.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/core/text/CRefString.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/core/files/FolderUtil.h"
#include "platform/RegularFile.h"

CStream::~CStream() = default;

void* CStream::operator new(size_t n) { return AllocBlock(n); }
void CStream::operator delete(void* p, size_t n) { FreeBlock(p, n); }

namespace {

// Bytes a line end takes, given its terminator and the (up to) two bytes after it.
// Pipes, devices and folders are not files of the library: they never open, so none blocks a read.
FILE* OpenRegular(const char* disk, bool update) {
    return disk ? platform::openRegularStream(disk, update ? "r+b" : "rb") : nullptr;
}

// A write may also go to a device (the null and full devices stand in for files), never a pipe.
FILE* CreateRegular(const char* disk) {
    return disk ? platform::openRegularStream(disk, "wb", nullptr, platform::AlsoAccept::CharacterDevices) : nullptr;
}

uint32_t LineEndLength(uint8_t term, int next, int after) {
    if (next != '\r' && next != '\n') return 1;
    if (term == '\r' && after == '\n') return 3;  // CR CR LF, and CR LF LF, end one line
    if (next == term) return 1;                   // CR CR or LF LF: an empty line follows
    return 2;
}

}  // namespace

bool CStream::ReadLine(CRefString& line) {
    uint32_t n = line.GetCapacity();
    if (n < 80) n = 80;
    line.Empty();
    for (;;) {
        const int32_t start = Tell();
        if (start < 0) return false;
        auto* buf = static_cast<uint8_t*>(std::malloc(n));
        if (!buf) return false;
        const uint32_t got = Read(buf, n - 1);
        buf[got] = 0;
        const auto* cr = static_cast<const uint8_t*>(std::memchr(buf, '\r', got));
        const auto* lf = static_cast<const uint8_t*>(std::memchr(buf, '\n', got));
        const uint8_t* term = (cr && (!lf || cr < lf)) ? cr : lf;
        if (term) {
            const uint32_t at = static_cast<uint32_t>(term - buf);
            const uint8_t terminator = *term;
            int next = at + 1 < got ? buf[at + 1] : -1;
            int after = at + 2 < got ? buf[at + 2] : -1;
            // A line end that straddles the end of the buffer: look at the bytes after it so
            // that a CR LF split across two reads still counts as one line end.
            if (at + 2 >= got && got == n - 1) {
                uint8_t peek[2] = {0, 0};
                SeekTo(static_cast<uint32_t>(start) + at + 1);
                const uint32_t more = Read(peek, 2);
                next = more > 0 ? peek[0] : -1;
                after = more > 1 ? peek[1] : -1;
            }
            if (at > 0) line.Assign(reinterpret_cast<const char*>(buf), at);
            std::free(buf);
            SeekTo(static_cast<uint32_t>(start) + at + LineEndLength(terminator, next, after));
            return true;
        }
        if (got < n - 1) {
            if (got > 0) line.Assign(reinterpret_cast<const char*>(buf), got);
            std::free(buf);
            if (got == 0) SeekTo(static_cast<uint32_t>(start));
            return got > 0;
        }
        std::free(buf);
        SeekTo(static_cast<uint32_t>(start));
        n *= 2;
    }
}

// ---- disk file ----

CFileStream::~CFileStream() { CFileStream::Close(); }

bool CFileStream::Open(const char* path, uint32_t mode) {
    Close();
    if (!path || !*path) return false;
    const bool verbatim = (mode & 32) != 0;
    CRefString joined;
    if (verbatim)
        joined = path;
    else
        joined = DataDiskPath(DataRoot().c_str(), path, (mode & 2) != 0).c_str();

    if ((mode & 0x1000) && (mode & 2) && IsReadOnly(joined.c_str()))
        SetReadOnly(joined.c_str(), false);

    const bool create = (mode & 1) && (mode & 2);
    // A cache file is read through its folder's handle: no link beneath is followed out of the
    // cache, and a pipe or device at its name is never waited on.
    if (!verbatim && !create && (mode & 2) == 0 && IsCachePath(path)) {
        std::string name;
        const platform::Folder folder = CacheFileFolder(DataRoot().c_str(), path, false, name);
        return AdoptDescriptor(folder.openRead(name), folder.pathOf(name));
    }
    if (!create) {
        const bool update = (mode & 2) != 0;
        std::string disk = platform::resolvePath(joined.c_str());
        m_file = OpenRegular(disk.c_str(), update);
        if (!m_file && !verbatim) {
            disk = platform::resolvePath(path);
            m_file = OpenRegular(disk.c_str(), update);
        }
        if (m_file) m_diskPath = disk;
    } else {
        const std::string disk = platform::resolvePath(joined.c_str());
        m_file = CreateRegular(disk.c_str());
        if (!m_file && (mode & 0x100) && !folderutil::IsDirectory(disk.c_str())) {
            const uint32_t folderLen = folderutil::FolderPartLength(disk.c_str());
            if (folderLen > 0 && CreateDirectoryPath(disk.substr(0, folderLen).c_str()))
                m_file = CreateRegular(platform::resolvePath(joined.c_str()).c_str());
        }
        if (m_file) m_diskPath = platform::resolvePath(joined.c_str());
    }
    m_ownsHandle = m_file != nullptr;
    return m_file != nullptr;
}

bool CFileStream::AdoptDescriptor(int fd, const std::string& diskPath) {
    Close();
    if (fd < 0) return false;
    const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    m_file = ::fdopen(fd, access == O_RDONLY ? "rb" : "r+b");
    if (!m_file) {
        ::close(fd);
        return false;
    }
    m_diskPath = diskPath;
    m_ownsHandle = true;
    return true;
}

namespace {
constexpr uint32_t kReadAhead = 4096;
}  // namespace

bool CFileStream::Position(LastOp next) {
    if (m_position != m_filePosition || (m_lastOp != next && m_lastOp != LastOp::None)) {
        if (fseeko(m_file, static_cast<off_t>(m_position), SEEK_SET) != 0) return false;
        m_filePosition = m_position;
    }
    m_lastOp = next;
    return true;
}

bool CFileStream::Refill() {
    if (!m_ahead) m_ahead = static_cast<uint8_t*>(std::malloc(kReadAhead));
    if (!m_ahead || !Position(LastOp::Read)) return false;
    m_aheadStart = m_position;
    m_aheadLength = static_cast<uint32_t>(std::fread(m_ahead, 1, kReadAhead, m_file));
    m_filePosition += m_aheadLength;
    if (m_aheadLength < kReadAhead) std::clearerr(m_file);  // the end of data is not an error
    return m_aheadLength > 0;
}

uint32_t CFileStream::Write(const void* buffer, uint32_t n) {
    if (!m_file || n == 0) return 0;
    m_aheadLength = 0;  // what was read ahead may be what is now overwritten
    if (!Position(LastOp::Write)) return 0;
    const uint32_t wrote = static_cast<uint32_t>(std::fwrite(buffer, 1, n, m_file));
    m_position += wrote;
    m_filePosition = m_position;
    return wrote;
}

uint32_t CFileStream::Read(void* buffer, uint32_t n) {
    if (!m_file || n == 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < n) {
        if (m_position >= m_aheadStart && m_position < m_aheadStart + m_aheadLength) {
            const uint32_t offset = static_cast<uint32_t>(m_position - m_aheadStart);
            uint32_t count = m_aheadLength - offset;
            if (count > n - done) count = n - done;
            std::memcpy(out + done, m_ahead + offset, count);
            done += count;
            m_position += count;
            continue;
        }
        if (n - done >= kReadAhead) {
            // Large reads go straight to the caller's buffer.
            if (!Position(LastOp::Read)) break;
            const uint32_t got = static_cast<uint32_t>(std::fread(out + done, 1, n - done, m_file));
            if (got < n - done) std::clearerr(m_file);
            done += got;
            m_position += got;
            m_filePosition = m_position;
            break;
        }
        if (!Refill()) break;
    }
    return done;
}

bool CFileStream::SeekRelative(int32_t n) {
    if (!m_file || m_position + n < 0) return false;
    m_position += n;
    return true;
}

bool CFileStream::SeekTo(uint32_t position) {
    if (!m_file) return false;
    m_position = position;
    return true;
}

int32_t CFileStream::Tell() {
    if (!m_file) return -1;
    return m_position > INT32_MAX ? -1 : static_cast<int32_t>(m_position);
}

int32_t CFileStream::Size() {
    if (!m_file) return 0;
    std::fflush(m_file);
    struct stat st;
    if (::fstat(fileno(m_file), &st) != 0 || st.st_size > INT32_MAX) return 0;
    return static_cast<int32_t>(st.st_size);
}

bool CFileStream::SetSize(uint32_t n) {
    if (!m_file) return false;
    std::fflush(m_file);
    m_aheadLength = 0;
    m_filePosition = -1;  // the runtime's buffer may hold bytes beyond the new end: seek afresh
    return ::ftruncate(fileno(m_file), static_cast<off_t>(n)) == 0;
}

void CFileStream::Close() {
    if (m_file && m_ownsHandle) std::fclose(m_file);
    m_file = nullptr;
    m_ownsHandle = false;
    m_diskPath.clear();
    std::free(m_ahead);
    m_ahead = nullptr;
    m_aheadLength = 0;
    m_position = m_filePosition = m_aheadStart = 0;
    m_lastOp = LastOp::None;
}

bool CFileStream::Flush() { return m_file && std::fflush(m_file) == 0 && !std::ferror(m_file); }
