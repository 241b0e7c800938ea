// Reading a file from outside in fixed blocks with pread, never through a mapping: a file someone
// cuts while it is read gives a clean failure instead of a fault, its size is judged against a
// limit before anything is read, and a stop is answered between blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Folder;

// What one read takes at most between two answers to the stop.
constexpr size_t kReadBlockBytes = size_t{1} << 20;

// Asked between blocks (and before the first); true ends the read.
using StopCheck = std::function<bool()>;

// Why a read did not give the file.
enum class ReadFailure {
    None,
    Missing,   // nothing at the name (ENOENT)
    NotAFile,  // a link, pipe, folder or device there (EINVAL)
    TooLarge,  // larger than the limit, judged before reading (EFBIG)
    Stopped,   // the stop asked for it (ECANCELED)
    Changed,   // cut short or grown while it was read (ESTALE)
    Error,     // the read failed (errno as the system gave it)
};
// "is larger than the limit", ... for the lines that say why a file was not taken.
const char* describeReadFailure(ReadFailure failure);

// What tells one file from another and from its own earlier content: a file rewritten in place gets
// a new change time, which no program can set back. All zero for no file.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the open file `fd` as it stands now (fstat); false with errno set.
bool identifyFile(int fd, FileIdentity& out);

// A descriptor of a file in memory, sealed against every change (memfd with write, shrink, grow
// and seal sealed), closed with the holder.
class SealedBytes {
public:
    SealedBytes() = default;
    ~SealedBytes();
    SealedBytes(SealedBytes&& other) noexcept;
    SealedBytes& operator=(SealedBytes&& other) noexcept;
    SealedBytes(const SealedBytes&) = delete;
    SealedBytes& operator=(const SealedBytes&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    uint64_t size() const { return size_; }
    // Takes the descriptor over (the holder no longer closes it); -1 when there is none.
    int release();

private:
    friend class BlockFile;
    int fd_ = -1;
    uint64_t size_ = 0;
};

class BlockFile {
public:
    BlockFile() = default;
    ~BlockFile();
    BlockFile(BlockFile&& other) noexcept;
    BlockFile& operator=(BlockFile&& other) noexcept;
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    // The regular file at the name beneath the folder (no link followed, no pipe waited on), its
    // size taken with fstat on the open descriptor and judged against `limit` before anything is
    // read. False with failure() and errno set.
    bool open(const Folder& folder, const std::string& name, uint64_t limit);

    bool valid() const { return fd_ >= 0; }
    // The size measured at open: every read below holds the file to it.
    uint64_t size() const { return size_; }
    ReadFailure failure() const { return failure_; }

    // Exactly `n` bytes at `offset` (within size()); a file that ends sooner was cut (Changed).
    bool readAt(uint64_t offset, void* out, size_t n);
    // True when the file begins with the `n` bytes of `magic`.
    bool startsWith(const void* magic, size_t n);
    // Hands every block in order to `consume` (false from it ends the walk, failure Error), asking
    // `stop` before each; the file must still end where it was measured (Changed when not).
    bool forEachBlock(const std::function<bool(const uint8_t*, size_t)>& consume, const StopCheck& stop = {});
    // The whole file into `out` (no more than the limit open judged), block by block; `out` is
    // empty after any failure.
    bool readAll(std::vector<uint8_t>& out, const StopCheck& stop = {});
    // The whole file, block by block, into a file in memory named `name` that is then sealed, so
    // what is later checked or mapped through it is what was read and nothing else can change it.
    // Invalid after any failure.
    SealedBytes readSealed(const char* name, const StopCheck& stop = {});
    // The open file's identity as it stands now (fstat); false with errno set.
    bool identity(FileIdentity& out) const;

private:
    bool fail(ReadFailure failure, int error);
    bool endsWhereMeasured();

    int fd_ = -1;
    uint64_t size_ = 0;
    ReadFailure failure_ = ReadFailure::None;
};

}  // namespace platform
