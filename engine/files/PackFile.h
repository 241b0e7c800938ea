// The ".apk" pack layout: a 12-byte header, a directory of 272-byte entries and the entry data
// stored as is, each entry carrying the CRC-32 of its data and the header that of the directory. Shared by the engine's reader and the
// pack builder, so it needs nothing else of the engine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pack {

constexpr uint32_t kHeaderSize = 12;     // a word nobody reads, the directory's CRC-32, the entry count
// The header's word at 4 holds zlib's CRC-32 of the entry count (bytes 8 to 11) and of every
// directory entry whole, so a damaged name, offset or length is found when the pack is mounted:
// the entries' own CRCs cover only their data.
constexpr uint32_t kDirectoryCrcAt = 4;
constexpr uint32_t kEntrySize = 272;
constexpr uint32_t kNameBytes = 256;     // at most 255 characters and the ending zero
constexpr uint32_t kMaxNameChars = kNameBytes - 1;

struct Entry {
    std::string name;     // the full lookup key, e.g. "Pelmo/sprites/cursor.spr"
    uint32_t offset = 0;  // from the start of the pack file
    uint32_t length = 0;
    // zlib's CRC-32 of the entry's bytes, in the entry's word at 260: a reader checks an entry
    // against it before serving it, so bytes damaged inside a whole layout are found.
    uint32_t crc = 0;
};

// Reads the directory of a pack from `file` (positioned anywhere; `fileSize` bytes long) and checks
// every field against the bytes the file really has, and the directory against its CRC-32. On a
// fault answers false and sets `why` to a
// short reason; `out` is then empty. Entries whose names would leave their folder are dropped
// (named in `dropped`), not fatal: the rest of the pack stays usable.
bool readDirectory(std::FILE* file, uint64_t fileSize, std::vector<Entry>& out, std::string& why,
                   std::vector<std::string>* dropped = nullptr);

// True when a pack key names a place inside its folder: relative, no "..", no empty name.
bool safeEntryName(const std::string& name);

// One file to store: its key inside the pack and where its bytes come from.
struct Source {
    std::string name;
    std::string path;
};

// Writes a pack holding `sources` in the given order, each with the CRC-32 of its bytes, through a
// new temporary file beside `packPath` that replaces it only when every write succeeded. On a fault answers false with `why` set and
// leaves any earlier pack at that path untouched.
bool writePack(const std::string& packPath, const std::vector<Source>& sources, std::string& why);

// Every regular file below `folder` (symbolic links are not followed), keyed as
// `prefix` + "/" + its path relative to the folder with '/' separators, sorted by key so that a
// build is reproducible. Answers false with `why` set on an unreadable folder or a key that does
// not fit an entry.
bool collectFolder(const std::string& folder, const std::string& prefix, std::vector<Source>& out,
                   std::string& why);

}  // namespace pack
