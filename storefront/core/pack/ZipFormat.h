// Field-by-field little-endian coding of the pack headers: local header, central entry, end record.
#pragma once

#include <cstdint>

struct CPackEntryRecord;

namespace packfmt {

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t Get64(const uint8_t* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }
inline void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
inline void Put64(uint8_t* p, uint64_t v) {
    Put32(p, static_cast<uint32_t>(v));
    Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Packs of more than 65,535 entries keep their true count in a 56-byte zip64 end record, found
// through a 20-byte locator right before the end record.
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kZip64EndSize = 56;
constexpr uint32_t kZip64LocatorSize = 20;
// Flag bit 3: CRC and sizes follow the data in a descriptor (12 bytes, or 16 with its signature).
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint32_t kDescriptorSignature = 0x08074B50;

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
// The zip64 end record (at recordOffset) and its locator, for a directory on disk 0.
void MakeZip64End(uint8_t* out, uint64_t entries, uint64_t directorySize, uint64_t directoryOffset);
void MakeZip64Locator(uint8_t* out, uint64_t recordOffset);

}  // namespace packfmt
