// The loader's cache read as the loader reads it: entries of this machine only, processor-level
// entries by the levels the processor runs, both layouts, and damaged caches naming nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/libs/LoaderCache.h"

namespace {

// One cache entry as the tests give it; newCache writes flags and both halves of capabilities as
// numbers, and key and file as offsets to NUL-terminated names placed after all the entries.
struct Entry {
    uint32_t flags;
    std::string key;
    std::string file;
    uint64_t capabilities;
};

// Flags for an entry of this machine and for a 32-bit one; the cases expect lookup to take only
// entries flagged kThisMachine, so an entry with only kThirtyTwoBit is passed over.
constexpr uint32_t kThisMachine = 0x0303;
constexpr uint32_t kThirtyTwoBit = 0x0003;
// Bit 62 marks a processor-level entry, and its low bits tell one level from another; an entry
// carrying bit 63 instead is passed over in the cases.
constexpr uint64_t kLevel = 1ull << 62;

// Writes v little-endian over four bytes already in out; operator[] never grows the string, so at
// + 4 must not exceed out.size().
void put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
}

// A version 1.1 cache: header, entries, then the names.
std::string newCache(const std::vector<Entry>& entries, uint8_t order = 2) {
    // A 48-byte header and a 24-byte slot per entry; the names are appended after the slots as
    // each entry is filled.
    std::string out(48 + 24 * entries.size(), '\0');
    // The 20-byte magic sits at 0, the entry count at 20 and the byte-order byte at 28; the cases
    // take 2 and 0 as readable and 3 as big-endian, which names nothing.
    out.replace(0, 20, "glibc-ld.so.cache1.1");
    put32(out, 20, static_cast<uint32_t>(entries.size()));
    out[28] = static_cast<char>(order);
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = 48 + 24 * i;
        put32(out, at, entries[i].flags);
        // Each offset is out.size() just before its name is appended, so it counts from this
        // cache's own first byte; with one entry the key lands at 72, and "libx.so.1" plus its NUL
        // puts the file at 82.
        put32(out, at + 4, static_cast<uint32_t>(out.size()));
        out += entries[i].key + '\0';
        put32(out, at + 8, static_cast<uint32_t>(out.size()));
        out += entries[i].file + '\0';
        put32(out, at + 16, static_cast<uint32_t>(entries[i].capabilities));
        put32(out, at + 20, static_cast<uint32_t>(entries[i].capabilities >> 32));
    }
    return out;
}

// The older table (its entries' names left empty), then the version 1.1 cache aligned to 8.
std::string oldThenNew(const std::vector<Entry>& entries) {
    // The 11-byte magic and its NUL fill 12 bytes, then a count and three empty 12-byte entries
    // follow: 52 bytes in all, with the count written at 12.
    std::string out = std::string("ld.so-1.7.0") + '\0' + std::string(4 + 12 * 3, '\0');
    put32(out, 12, 3);
    // Rounds 52 up to 56, so the newer cache starts on an 8-byte boundary.
    out.resize((out.size() + 7) / 8 * 8, '\0');
    return out + newCache(entries);
}

const std::string kLib = "libx.so.1";
// Levels the processor runs, best first; with kV2 alone a v3 entry cannot be taken.
const std::vector<std::string> kV3 = {"x86-64-v3", "x86-64-v2"};
const std::vector<std::string> kV2 = {"x86-64-v2"};

TEST(LoaderCache, NamesTheFileTheLoaderWouldTake) {
    const Entry plain{kThisMachine, kLib, "/usr/local/lib/libx.so.1", 0};
    const Entry other{kThirtyTwoBit, kLib, "/usr/lib32/libx.so.1", 0};
    const Entry v3{kThisMachine, kLib, "/usr/lib/glibc-hwcaps/x86-64-v3/libx.so.1", kLevel | 1};
    const Entry v2{kThisMachine, kLib, "/usr/lib/glibc-hwcaps/x86-64-v2/libx.so.1", kLevel | 0};
    const Entry legacy{kThisMachine, kLib, "/usr/lib/tls/libx.so.1", 1ull << 63};
    const Entry sibling{kThisMachine, "libx.so.10", "/usr/lib/libx.so.10", 0};
    const struct {
        const char* name;
        std::string cache;
        std::vector<std::string> levels;
        std::string expected;
    } cases[] = {
        {"a plain entry", newCache({plain}), kV3, plain.file},
        {"another machine's entry passed over", newCache({other, plain}), kV3, plain.file},
        {"only another machine's", newCache({other}), kV3, ""},
        {"a name that only begins alike", newCache({sibling, plain}), kV3, plain.file},
        {"the best level this processor runs", newCache({v2, v3, plain}), kV3, v3.file},
        {"a level it does not run passed over", newCache({v3, plain}), kV2, plain.file},
        {"the older per-feature folders passed over", newCache({legacy, plain}), kV3, plain.file},
        {"no level known", newCache({v3, v2, plain}), {}, plain.file},
        {"the older table first", oldThenNew({other, plain}), kV3, plain.file},
        {"byte order unset", newCache({plain}, 0), kV3, plain.file},
        {"big-endian", newCache({plain}, 3), kV3, ""},
        {"none for the name", newCache({sibling}), kV3, ""},
        {"empty", std::string(), kV3, ""},
        {"the older table alone", std::string("ld.so-1.7.0") + std::string(5, '\0'), kV3, ""},
    };
    // lookupLoaderCache answers the chosen entry's file, or an empty string when no entry fits.
    for (const auto& c : cases) EXPECT_EQ(platform::lookupLoaderCache(c.cache, kLib, c.levels), c.expected) << c.name;
}

TEST(LoaderCache, ADamagedCacheNamesNothingAndIsNeverReadPast) {
    const std::string whole = newCache({{kThisMachine, kLib, "/usr/lib/libx.so.1", 0}});
    std::string countPastEnd = whole;
    // countPastEnd claims far more entries than there are bytes, keyPastEnd points the first key
    // one past the last byte, and fileUnterminated loses the file name's closing NUL.
    put32(countPastEnd, 20, 0x7fffffff);
    std::string keyPastEnd = whole;
    put32(keyPastEnd, 48 + 4, static_cast<uint32_t>(whole.size()));
    std::string fileUnterminated = whole;
    fileUnterminated.pop_back();
    std::string olderCountPastEnd = oldThenNew({{kThisMachine, kLib, "/usr/lib/libx.so.1", 0}});
    put32(olderCountPastEnd, 12, 0xffffffff);
    struct Case {
        std::string name;
        std::string cache;
    };
    // The loop below cuts the older magic plus a count field to 11 through 15 bytes, each short of
    // the 16 at which the count ends.
    std::vector<Case> cases = {
        {"header cut short", whole.substr(0, 40)},
        {"entries cut short", whole.substr(0, 60)},
        {"count past the end", countPastEnd},
        {"name offset past the end", keyPastEnd},
        {"file name unterminated", fileUnterminated},
        {"older table's count past the end", olderCountPastEnd},
    };
    // The older magic with its header cut anywhere before the entry count ends.
    for (size_t size = 11; size < 16; ++size)
        cases.push_back({"older header cut to " + std::to_string(size) + " bytes",
                         (std::string("ld.so-1.7.0") + std::string(5, '\x01')).substr(0, size)});
    for (const auto& c : cases) {
        // An exact copy, so that the address sanitizer sees any read past its end.
        const std::vector<char> bytes(c.cache.begin(), c.cache.end());
        EXPECT_EQ(platform::lookupLoaderCache(std::string_view(bytes.data(), bytes.size()), kLib, kV3), "") << c.name;
    }
}

TEST(LoaderCache, TheSystemsCacheNamesTheInstalledLibraries) {
    // readLoaderCache answers an empty string for a file it cannot read, as the last check shows
    // for a missing path; here that is taken as no cache.
    const std::string cache = platform::readLoaderCache("/etc/ld.so.cache");
    if (cache.empty()) GTEST_SKIP() << "no loader cache on this machine";
    EXPECT_FALSE(platform::lookupLoaderCache(cache, "libc.so.6", kV3).empty());
    EXPECT_EQ(platform::readLoaderCache("/nonexistent/ld.so.cache"), "");
}

}  // namespace
