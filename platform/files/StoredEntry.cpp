// Reading one stored entry of a zip pack from its end record, central directory and local header.
#include "platform/files/StoredEntry.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The end record is 22 bytes and may be followed by a comment of up to 0xFFFF bytes, so it always
// lies within the last 22 + 65535 bytes of the pack.
constexpr size_t kEndRecord = 22;
constexpr size_t kMaxComment = 0xFFFF;
constexpr size_t kCentralHeader = 46;
constexpr size_t kLocalHeader = 30;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;

// Little-endian value of `bytes` bytes (at most 4), built from the highest byte down: 50 4b 05 06
// gives 0x06054b50.
uint32_t le(const uint8_t* b, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

// pread may return fewer bytes than asked, so it loops; a zero return (end of file) or an error
// fails the whole read rather than leaving part of the buffer filled.
bool readAt(int fd, uint64_t at, void* into, size_t bytes) {
    auto* out = static_cast<uint8_t*>(into);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(fd, out + done, bytes - done, static_cast<off_t>(at + done));
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Lengths must match exactly; then each byte is compared with '\' read as '/' and ASCII case
// folded.
bool sameName(const uint8_t* stored, size_t n, const char* name) {
    if (std::strlen(name) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = static_cast<char>(stored[i]), b = name[i];
        if (a == '\\') a = '/';
        if (b == '\\') b = '/';
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b))) return false;
    }
    return true;
}

}  // namespace

bool readStoredEntry(int fd, uint64_t size, const char* name, size_t limit, std::string& out) {
    out.clear();
    if (fd < 0 || !name || size < kEndRecord) return false;
    // A 100-byte pack reads all 100 bytes; a 1 MB pack reads only its last 65557.
    const size_t tailBytes = static_cast<size_t>(size < kEndRecord + kMaxComment ? size : kEndRecord + kMaxComment);
    std::vector<uint8_t> tail(tailBytes);
    const uint64_t tailAt = size - tailBytes;
    if (!readAt(fd, tailAt, tail.data(), tail.size())) return false;
    size_t end = std::string::npos;
    // Scans backward from the last offset where a whole 22-byte record fits, so the signature
    // nearest the end wins.
    for (size_t at = tail.size() - kEndRecord + 1; at-- > 0;)
        if (le(&tail[at], 4) == kEndSignature) {
            end = at;
            break;
        }
    if (end == std::string::npos) return false;
    const uint64_t endAt = tailAt + end;
    const uint32_t count = le(&tail[end + 10], 2);
    const uint64_t directorySize = le(&tail[end + 12], 4);
    const uint64_t directoryAt = le(&tail[end + 16], 4);
    // The directory must end at or before the end record; the check subtracts rather than adds, so
    // it cannot overflow.
    if (directoryAt > endAt || directorySize > endAt - directoryAt) return false;
    std::vector<uint8_t> directory(static_cast<size_t>(directorySize));
    if (!readAt(fd, directoryAt, directory.data(), directory.size())) return false;
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + kCentralHeader > directory.size() || le(&directory[at], 4) != kCentralSignature) return false;
        const uint8_t* h = &directory[at];
        const uint32_t method = le(h + 10, 2);
        const uint64_t stored = le(h + 20, 4);
        const size_t n = le(h + 28, 2), extra = le(h + 30, 2), comment = le(h + 32, 2);
        const uint64_t local = le(h + 42, 4);
        if (at + kCentralHeader + n > directory.size()) return false;
        if (sameName(h + kCentralHeader, n, name)) {
            uint8_t head[kLocalHeader];
            // Only uncompressed (method 0) entries are taken, and the size is judged against
            // `limit` before any data is read.
            if (method != 0 || stored > limit || local + kLocalHeader > size || !readAt(fd, local, head, sizeof head) ||
                le(head, 4) != kLocalSignature)
                return false;
            // Data starts after the local header's own name and extra fields (lengths at offsets
            // 26 and 28), which may differ from the central copy's.
            const uint64_t dataAt = local + kLocalHeader + le(head + 26, 2) + le(head + 28, 2);
            if (dataAt > size || stored > size - dataAt) return false;
            out.resize(static_cast<size_t>(stored));
            if (!readAt(fd, dataAt, out.data(), out.size())) {
                out.clear();
                return false;
            }
            return true;
        }
        // Steps past this header and its name, extra and comment fields to reach the next one.
        at += kCentralHeader + n + extra + comment;
    }
    return false;
}

}  // namespace platform
