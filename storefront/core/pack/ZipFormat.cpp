// Pack header coding.
#include "storefront/core/pack/ZipFormat.h"

#include "storefront/core/pack/CPackReader.h"

namespace packfmt {

// Splits the name at both '/' and '\\' and rejects only a component that is exactly "..": "a/../b"
// and "..\\x" are unsafe, while "a/..b" and "a/." pass.
bool IsUnsafeName(const char* name) {
    if (!name || !*name) return true;
    // A leading separator means a rooted name, and a colon as the second character means a drive,
    // as in "C:x". For a one-character name, name[1] is its terminator.
    if (name[0] == '/' || name[0] == '\\' || name[1] == ':') return true;
    const char* p = name;
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return true;
        // Steps past the separator. At the terminator p stays put and the loop ends, so "a/"
        // checks only "a".
        p = *end ? end + 1 : end;
    }
    return false;
}

// Offsets count from the byte after the central signature, and MakeCentral writes the same layout,
// so a field moved in one must move in the other.
void ParseCentral(const uint8_t* raw, CPackEntryRecord& rec) {
    rec.madeBy = Get16(raw + 0);
    rec.needed = Get16(raw + 2);
    rec.flags = Get16(raw + 4);
    rec.method = Get16(raw + 6);
    rec.time = Get16(raw + 8);
    rec.date = Get16(raw + 10);
    rec.crc = Get32(raw + 12);
    rec.packedSize = Get32(raw + 16);
    rec.size = Get32(raw + 20);
    rec.nameLength = Get16(raw + 24);
    rec.extraLength = Get16(raw + 26);
    rec.commentLength = Get16(raw + 28);
    rec.disk = Get16(raw + 30);
    rec.internalAttributes = Get16(raw + 32);
    rec.externalAttributes = Get32(raw + 34);
    rec.localOffset = Get32(raw + 38);
}

void MakeCentral(uint8_t* raw, const CPackEntryRecord& rec) {
    Put16(raw + 0, rec.madeBy);
    Put16(raw + 2, rec.needed);
    Put16(raw + 4, rec.flags);
    Put16(raw + 6, rec.method);
    Put16(raw + 8, rec.time);
    Put16(raw + 10, rec.date);
    Put32(raw + 12, rec.crc);
    Put32(raw + 16, rec.packedSize);
    Put32(raw + 20, rec.size);
    Put16(raw + 24, rec.nameLength);
    Put16(raw + 26, rec.extraLength);
    Put16(raw + 28, rec.commentLength);
    Put16(raw + 30, rec.disk);
    Put16(raw + 32, rec.internalAttributes);
    Put32(raw + 34, rec.externalAttributes);
    Put32(raw + 38, rec.localOffset);
}

// The name and extra lengths come from the caller rather than from rec, so a local header may
// carry lengths other than its central entry's.
void MakeLocalHeader(uint8_t* out, uint16_t version, const CPackEntryRecord& rec, uint16_t nameLength,
                     uint16_t extraLength) {
    Put32(out + 0, kZipLocalSignature);
    Put16(out + 4, version);
    Put16(out + 6, rec.flags);
    Put16(out + 8, rec.method);
    Put16(out + 10, rec.time);
    Put16(out + 12, rec.date);
    Put32(out + 14, rec.crc);
    Put32(out + 18, rec.packedSize);
    Put32(out + 22, rec.size);
    Put16(out + 26, nameLength);
    Put16(out + 28, extraLength);
}

void MakeEndRecord(uint8_t* out, uint32_t signature, uint32_t entries, uint32_t directorySize,
                   uint32_t directoryOffset) {
    // A count that does not fit says so; the zip64 end record then holds it.
    const uint32_t shown = entries < 0xFFFF ? entries : 0xFFFF;
    Put32(out + 0, signature);
    Put16(out + 4, 0);
    Put16(out + 6, 0);
    // A count of 0xFFFF or more is written as 0xFFFF in both places; 70,000 entries show 0xFFFF.
    // Disk numbers and the comment length stay zero.
    Put16(out + 8, shown);
    Put16(out + 10, shown);
    Put32(out + 12, directorySize);
    Put32(out + 16, directoryOffset);
    Put16(out + 20, 0);
}

void MakeZip64End(uint8_t* out, uint64_t entries, uint64_t directorySize, uint64_t directoryOffset) {
    // 56 - 12 = 44: the 4-byte signature and the 8-byte size field are not counted.
    Put32(out + 0, kZip64EndSignature);
    Put64(out + 4, kZip64EndSize - 12);  // the size of what follows this field
    Put16(out + 12, 45);                 // made by and needed: the zip64 version
    Put16(out + 14, 45);
    Put32(out + 16, 0);
    Put32(out + 20, 0);
    Put64(out + 24, entries);
    Put64(out + 32, entries);
    Put64(out + 40, directorySize);
    Put64(out + 48, directoryOffset);
}

void MakeZip64Locator(uint8_t* out, uint64_t recordOffset) {
    Put32(out + 0, kZip64LocatorSignature);
    // The zip64 record lies on disk 0, and the total disk count at offset 16 is 1.
    Put32(out + 4, 0);
    Put64(out + 8, recordOffset);
    Put32(out + 16, 1);
}

}  // namespace packfmt
