// The ".apk" pack layout: a 12-byte header, a directory of 272-byte entries and the entry data
// stored as is. A pack marked as checked carries the CRC-32 of each entry's data and of the
// directory. Shared by the engine's reader and the pack builder, so it needs nothing else of the
// engine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pack {

constexpr uint32_t kHeaderSize = 12;     // the checksum mark, the directory's CRC-32, the entry count
// The layout's first two header words and each entry's word at 260 were once written as anything
// and read by nobody, so packs made by other tools (or by this packer before it wrote checksums)
// hold no CRCs there. The header's word at 0 holding these four bytes says that the pack does;
// a pack without them is read as the layout always allowed, unchecked.
constexpr unsigned char kChecksumMark[4] = {'A', 'P', 'K', 0x01};
// In a marked pack, the header's word at 4 holds zlib's CRC-32 of the entry count (bytes 8 to 11)
// and of every directory entry whole, so a damaged name, offset or length is found when the pack
// is mounted: the entries' own CRCs cover only their data.
constexpr uint32_t kDirectoryCrcAt = 4;
constexpr uint32_t kEntrySize = 272;
constexpr uint32_t kNameBytes = 256;     // at most 255 characters and the ending zero
constexpr uint32_t kMaxNameChars = kNameBytes - 1;

struct Entry {
    std::string name;     // the full lookup key, e.g. "Pelmo/sprites/cursor.spr"
    uint32_t offset = 0;  // from the start of the pack file
    uint32_t length = 0;
    // zlib's CRC-32 of the entry's bytes, in the entry's word at 260 of a marked pack: a reader
    // checks an entry against it before serving it, so bytes damaged inside a whole layout are
    // found. Meaningless (and `checked` false) in an unmarked pack.
    uint32_t crc = 0;
    bool checked = false;
};

// Reads the directory of a pack from `file` (positioned anywhere; `fileSize` bytes long) and checks
// every field against the bytes the file really has, and, in a marked pack, the directory against
// its CRC-32. On a fault answers false and sets `why` to a short reason; `out` is then empty. Entries whose names would leave their folder are dropped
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

// Writes a marked pack holding `sources` in the given order, each with the CRC-32 of its bytes,
// through a new temporary file beside `packPath` that replaces it only when every write succeeded. On a fault answers false with `why` set and
// leaves any earlier pack at that path untouched.
bool writePack(const std::string& packPath, const std::vector<Source>& sources, std::string& why);

// Every regular file below `folder` (symbolic links are not followed), keyed as
// `prefix` + "/" + its path relative to the folder with '/' separators, sorted by key so that a
// build is reproducible. Answers false with `why` set on an unreadable folder or a key that does
// not fit an entry.
bool collectFolder(const std::string& folder, const std::string& prefix, std::vector<Source>& out,
                   std::string& why);

}  // namespace pack
