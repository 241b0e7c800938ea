// Block-wise reading with pread beneath a folder handle: sizes judged first, cuts and stops met
// between blocks as plain failures.
#include "platform/files/BlockRead.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/Folder.h"

namespace platform {

// Each phrase finishes a sentence that begins with the file's name. The return after the switch
// catches a value outside the listed cases.
const char* describeReadFailure(ReadFailure failure) {
    switch (failure) {
    case ReadFailure::None: return "was read";
    case ReadFailure::Missing: return "is not there";
    case ReadFailure::NotAFile: return "is not a plain file";
    case ReadFailure::TooLarge: return "is larger than the limit";
    case ReadFailure::Stopped: return "was not read to its end: a stop came";
    case ReadFailure::Changed: return "changed while it was read";
    case ReadFailure::Error: return "could not be read";
    }
    return "could not be read";
}

// A moved-from or never-opened file holds -1, so only the one owner closes the descriptor.
BlockFile::~BlockFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The source keeps its size and failure but gives up the descriptor, so exactly one of the two
// closes it.
BlockFile::BlockFile(BlockFile&& other) noexcept : fd_(other.fd_), size_(other.size_), failure_(other.failure_) {
    other.fd_ = -1;
}

BlockFile& BlockFile::operator=(BlockFile&& other) noexcept {
    // Without this guard a self-move would close the very descriptor it then keeps.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        failure_ = other.failure_;
        other.fd_ = -1;
    }
    return *this;
}

// Sets the failure and errno together and returns false, so a caller can end with `return
// fail(...)`.
bool BlockFile::fail(ReadFailure failure, int error) {
    failure_ = failure;
    errno = error;
    return false;
}

bool BlockFile::open(const Folder& folder, const std::string& name, uint64_t limit) {
    // State is reset first, so a failed open leaves an invalid file with only the new failure set.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    failure_ = ReadFailure::None;
    uint64_t size = 0;
    const int fd = folder.openRead(name, &size);
    if (fd < 0) {
        // errno is copied at once, before anything else can overwrite it.
        const int error = errno;
        // openRead answers EINVAL for a pipe, device or folder at the name. ELOOP and ENOTDIR come
        // from a link or a non-folder on the way. All three read as NotAFile.
        return fail(error == ENOENT ? ReadFailure::Missing
                    : error == EINVAL || error == ELOOP || error == ENOTDIR ? ReadFailure::NotAFile
                                                                              : ReadFailure::Error,
                    error);
    }
    // Only a size above the limit is refused. With a 1 MiB limit, a file of exactly 1048576 bytes
    // opens.
    if (size > limit) {
        ::close(fd);
        return fail(ReadFailure::TooLarge, EFBIG);
    }
    fd_ = fd;
    size_ = size;
    return true;
}

bool BlockFile::readAt(uint64_t offset, void* out, size_t n) {
    if (fd_ < 0) return fail(ReadFailure::Error, EBADF);
    // Written as `n > size_ - offset` so that offset + n cannot overflow. With size 100, offset 90
    // and n 20, 20 > 10 refuses the read.
    if (offset > size_ || n > size_ - offset) return fail(ReadFailure::Error, EINVAL);
    auto* bytes = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < n) {
        // pread leaves the descriptor's offset alone, and short reads loop until all n bytes
        // arrive.
        const ssize_t got = ::pread(fd_, bytes + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(ReadFailure::Error, errno);
        // The file ends before the size it had at open: someone cut it.
        if (got == 0) return fail(ReadFailure::Changed, ESTALE);
        done += static_cast<size_t>(got);
    }
    return true;
}

bool BlockFile::startsWith(const void* magic, size_t n) {
    // A file shorter than the magic simply does not match. This is not a failure, so failure() is
    // left as it was.
    if (n > size_) return false;
    std::vector<uint8_t> head(n);
    return readAt(0, head.data(), n) && std::memcmp(head.data(), magic, n) == 0;
}

bool BlockFile::forEachBlock(const std::function<bool(const uint8_t*, size_t)>& consume, const StopCheck& stop) {
    if (fd_ < 0) return fail(ReadFailure::Error, EBADF);
    // The buffer is at most one block. An empty file gets an empty buffer, skips the loop, and
    // goes straight to the final stop and end checks.
    std::vector<uint8_t> block(static_cast<size_t>(std::min<uint64_t>(size_, kReadBlockBytes)));
    for (uint64_t at = 0; at < size_;) {
        if (stop && stop()) return fail(ReadFailure::Stopped, ECANCELED);
        // A 2.5 MiB file is read as blocks of 1, 1 and 0.5 MiB.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size_ - at, kReadBlockBytes));
        if (!readAt(at, block.data(), n)) return false;
        // A refusal from the consumer is Error with ECANCELED, which keeps it apart from Stopped.
        if (!consume(block.data(), n)) return fail(ReadFailure::Error, ECANCELED);
        at += n;
    }
    // The stop is asked once more after the last block, so a stop raised during the final consume
    // still ends the read as Stopped.
    if (stop && stop()) return fail(ReadFailure::Stopped, ECANCELED);
    return endsWhereMeasured();
}

bool BlockFile::endsWhereMeasured() {
    // A byte past the measured end means what was read is not the whole file.
    uint8_t more = 0;
    ssize_t got;
    // A pread of one byte at the measured size returns 0 only when the file ends exactly there.
    do got = ::pread(fd_, &more, 1, static_cast<off_t>(size_));
    while (got < 0 && errno == EINTR);
    if (got < 0) return fail(ReadFailure::Error, errno);
    if (got > 0) return fail(ReadFailure::Changed, ESTALE);
    return true;
}

bool BlockFile::readAll(std::vector<uint8_t>& out, const StopCheck& stop) {
    out.clear();
    if (fd_ < 0) return fail(ReadFailure::Error, EBADF);
    // Read straight into the one buffer the caller keeps: no block is copied twice.
    std::vector<uint8_t> whole(static_cast<size_t>(size_));
    for (uint64_t at = 0; at < size_;) {
        if (stop && stop()) return fail(ReadFailure::Stopped, ECANCELED);
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size_ - at, kReadBlockBytes));
        if (!readAt(at, whole.data() + at, n)) return false;
        at += n;
    }
    if (stop && stop()) return fail(ReadFailure::Stopped, ECANCELED);
    if (!endsWhereMeasured()) return false;
    // `out` is filled only after the end check, so it stays cleared after every failure.
    out = std::move(whole);
    return true;
}

}  // namespace platform

namespace platform {

SealedBytes::~SealedBytes() {
    if (fd_ >= 0) ::close(fd_);
}

SealedBytes::SealedBytes(SealedBytes&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }

SealedBytes& SealedBytes::operator=(SealedBytes&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

// The size stays as it was; only ownership of the descriptor passes to the caller.
int SealedBytes::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace {

bool writeWhole(int fd, const uint8_t* bytes, size_t n) {
    // Partial writes loop, and EINTR is retried. A write of zero bytes ends the loop as a failure
    // rather than spinning.
    while (n > 0) {
        const ssize_t put = ::write(fd, bytes, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

SealedBytes BlockFile::readSealed(const char* name, const StopCheck& stop) {
    SealedBytes sealed;
    if (fd_ < 0) {
        fail(ReadFailure::Error, EBADF);
        return sealed;
    }
    // MFD_ALLOW_SEALING is what lets the later F_ADD_SEALS succeed.
    sealed.fd_ = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (sealed.fd_ < 0) {
        fail(ReadFailure::Error, errno);
        return sealed;
    }
    // Read straight into the file in memory, a block at a time: the bytes are held once.
    const bool read = forEachBlock(
        [&sealed](const uint8_t* block, size_t n) { return writeWhole(sealed.fd_, block, n); }, stop);
    // The empty result lets `sealed` close the memfd as it leaves scope. forEachBlock has already
    // recorded why the read failed.
    if (!read) return SealedBytes{};
    // F_SEAL_SEAL stops any seal from being added or removed, so the other three hold for as long
    // as the descriptor lives.
    if (::fcntl(sealed.fd_, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        fail(ReadFailure::Error, errno);
        return SealedBytes{};
    }
    // The size is set only once sealing succeeds, so a valid result always carries the size that
    // was read.
    sealed.size_ = size_;
    return sealed;
}

bool identifyFile(int fd, FileIdentity& out) {
    struct stat st {};
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    if (::fstat(fd, &st) != 0) return false;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = static_cast<uint64_t>(st.st_size);
    // Seconds times 10^9 plus nanoseconds: 2 s and 500 ns give 2000000500.
    out.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

// On a file that was never opened, fd_ is -1 and this fails with EBADF.
bool BlockFile::identity(FileIdentity& out) const { return identifyFile(fd_, out); }

}  // namespace platform
