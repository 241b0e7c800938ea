// The check a cache file carries at its end, so it says whether it is whole before it is used.
#pragma once

#include <cstdint>

class CFileBuf;

// Four marker bytes and the CRC-32 (little-endian) of every byte before them. At the end, so
// readers of the file's own layout, which never read past what it holds, are not disturbed.
constexpr uint32_t kCacheSealBytes = 8;

enum class CacheSeal {
    Whole,    // the seal is there and its CRC matches
    Damaged,  // the seal is there and its CRC does not match
    Absent,   // no seal: a file of another writer or of an older layout
};

// Appends the seal to an in-memory file that holds the whole file so far; false when it is not in
// memory or the write falls short. The file's position is left at its end.
bool AppendCacheSeal(CFileBuf& memory);

// Looks at the end of an in-memory file (opened whole in memory); the position is left as it was.
CacheSeal CheckCacheSeal(CFileBuf& memory);
CacheSeal CheckCacheSeal(const uint8_t* bytes, uint32_t size);
