// Field-by-field little-endian coding of the pack headers: local header, central entry, end record.
#pragma once

#include <cstdint>

struct CPackEntryRecord;

namespace packfmt {

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// True for stored names that would reach outside the folder they are mounted at (empty,
// rooted, with a drive or with a ".." component).
bool IsUnsafeName(const char* name);

// The 42 bytes of a central entry that follow its signature.
void ParseCentral(const uint8_t* raw, CPackEntryRecord& rec);
void MakeCentral(uint8_t* raw, const CPackEntryRecord& rec);
// A 30-byte local header (signature included) with the given name and extra lengths.
void MakeLocalHeader(uint8_t* out, uint16_t version, const CPackEntryRecord& rec, uint16_t nameLength,
                     uint16_t extraLength);
// A 22-byte end record without a comment.
void MakeEndRecord(uint8_t* out, uint32_t signature, uint32_t entries, uint32_t directorySize,
                   uint32_t directoryOffset);

}  // namespace packfmt
