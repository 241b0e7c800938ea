// Reads the loader's cache field by field: the layout of today's C library ("glibc-ld.so.cache",
// version 1.1), alone or after the older table that caches of a few years ago put first.
#include "platform/libs/LoaderCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/RegularFile.h"

namespace platform {
namespace {

constexpr char kOldMagic[] = "ld.so-1.7.0";  // 11 bytes, then the entry count at 12
constexpr size_t kOldHeader = 16;
constexpr size_t kOldEntry = 12;              // flags, key, value
constexpr char kNewMagic[] = "glibc-ld.so.cache1.1";  // 20 bytes
constexpr size_t kNewHeader = 48;
constexpr size_t kNewEntry = 24;              // flags, key, value, os version, hardware capabilities
// Flags of an entry the loader of a 64-bit x86 program takes: an ELF library of today's C library,
// for x86-64.
constexpr uint32_t kThisMachine = 0x0303;
// The header's byte order field: 0 unset (older writers), 2 little-endian.
constexpr uint8_t kEndianUnset = 0, kEndianLittle = 2;
// An entry's capability word: this bit set means a processor-level entry (its level names a
// "glibc-hwcaps" subfolder); any other bit alone belongs to the older per-feature folders.
constexpr uint64_t kLevelEntry = 1ull << 62;
// A cache holds a few thousand libraries at most; a file far larger is no cache.
constexpr uint64_t kMaxCacheBytes = 64ull << 20;

uint32_t u32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint64_t u64(std::string_view b, size_t at) { return u32(b, at) | static_cast<uint64_t>(u32(b, at + 4)) << 32; }

// The NUL-terminated text at `offset` of `table`; false when it runs past the end.
bool textAt(std::string_view table, uint32_t offset, std::string_view& out) {
    if (offset >= table.size()) return false;
    const size_t end = table.find('\0', offset);
    if (end == std::string_view::npos) return false;
    out = table.substr(offset, end - offset);
    return true;
}

// Where the version 1.1 header starts, or npos.
size_t newHeaderAt(std::string_view b) {
    if (b.size() >= kNewHeader && b.compare(0, sizeof kNewMagic - 1, kNewMagic) == 0) return 0;
    if (b.size() < kOldHeader || b.compare(0, sizeof kOldMagic - 1, kOldMagic) != 0) return std::string_view::npos;
    const uint64_t entries = u32(b, 12);
    // The newer table follows the older one, aligned to 8 bytes.
    const uint64_t at = (kOldHeader + entries * kOldEntry + 7) & ~uint64_t{7};
    if (at > b.size() || b.size() - at < kNewHeader || b.compare(at, sizeof kNewMagic - 1, kNewMagic) != 0)
        return std::string_view::npos;
    return static_cast<size_t>(at);
}

// The level a processor-level entry's file lies under ("x86-64-v3" of ".../glibc-hwcaps/x86-64-v3/libx.so").
std::string_view levelOf(std::string_view file) {
    constexpr std::string_view kFolder = "/glibc-hwcaps/";
    const size_t at = file.find(kFolder);
    if (at == std::string_view::npos) return {};
    const std::string_view rest = file.substr(at + kFolder.size());
    const size_t slash = rest.find('/');
    return slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash);
}

}  // namespace

std::string lookupLoaderCache(std::string_view bytes, std::string_view library, const std::vector<std::string>& levels) {
    const size_t start = newHeaderAt(bytes);
    if (start == std::string_view::npos || library.empty()) return std::string();
    // Offsets of names are counted from the version 1.1 header.
    const std::string_view table = bytes.substr(start);
    const uint64_t entries = u32(table, 20);
    const uint8_t order = static_cast<uint8_t>(table[28]);
    if (order != kEndianUnset && order != kEndianLittle) return std::string();
    if (entries > (table.size() - kNewHeader) / kNewEntry) return std::string();
    std::string_view bestLevel, firstPlain;
    size_t bestRank = levels.size();
    for (uint64_t i = 0; i < entries && firstPlain.empty(); ++i) {
        const size_t at = kNewHeader + static_cast<size_t>(i) * kNewEntry;
        std::string_view key, file;
        if (u32(table, at) != kThisMachine || !textAt(table, u32(table, at + 4), key) || key != library ||
            !textAt(table, u32(table, at + 8), file) || file.empty())
            continue;
        const uint64_t capabilities = u64(table, at + 16);
        if (capabilities & kLevelEntry) {
            const std::string_view level = levelOf(file);
            for (size_t rank = 0; rank < bestRank; ++rank)
                if (!level.empty() && levels[rank] == level) {
                    bestRank = rank;
                    bestLevel = file;
                }
        } else if (capabilities == 0) {
            firstPlain = file;
        }
    }
    return std::string(!bestLevel.empty() ? bestLevel : firstPlain);
}

std::string readLoaderCache(const char* path) {
    const int fd = openRegularFile(path ? path : "", O_RDONLY);
    if (fd < 0) return std::string();
    std::string bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<uint64_t>(st.st_size) <= kMaxCacheBytes) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        // A file that shrank under the read is taken as far as it went.
        bytes.resize(got);
    }
    ::close(fd);
    return bytes;
}

}  // namespace platform
