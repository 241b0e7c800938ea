// Merging a data pack with its patch pack into a rebuilt stored-zip pack, and the three records of
// that pack's layout (local header, central entry, end record) appended to a byte buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One file of a pack being written: its stored name, DOS date and time, data and CRC-32.
struct RebuiltEntry {
    std::string name;
    uint16_t dosDate = 0;
    uint16_t dosTime = 0;
    std::vector<uint8_t> data;
};

// Writes the local header and the data; answers the data's CRC-32.
uint32_t WriteLocalEntry(std::vector<uint8_t>& output, const RebuiltEntry& entry);
void WriteCentralEntry(std::vector<uint8_t>& output, const RebuiltEntry& entry, uint32_t localOffset, uint32_t crc);
// With ownSignature the library's own end signature, else the standard one.
void WriteEndRecord(std::vector<uint8_t>& output, uint32_t entryCount, uint32_t directoryOffset, bool ownSignature);
// A whole pack of the entries in their order. False when it would not fit the 32-bit layout.
bool BuildStoredPack(const std::vector<RebuiltEntry>& entries, std::vector<uint8_t>& output);

// Every file of a stored pack held in memory, in directory order, checked against its CRC-32 (and
// by downloadedpack::Check first). False when the pack breaks a rule or an entry is damaged.
// Touches nothing but the bytes.
bool ParsePackEntries(const std::vector<uint8_t>& pack, std::vector<RebuiltEntry>& entries);
// Every file of a pack, checked against its CRC-32. False when the pack cannot be
// opened or any entry is compressed, cut short or damaged.
bool ReadPackEntries(const std::string& packPath, std::vector<RebuiltEntry>& entries);

// Merges the patch into `merged` (the old pack's files): the patch's copy where both hold a name
// (compared without case), then name order. An "Ombrisk.dll" is taken out into `library` (when
// given); answers whether there was one.
bool MergePackEntries(std::vector<RebuiltEntry>& merged, std::vector<RebuiltEntry>&& patch, RebuiltEntry* library);

// Rebuilds "Update/<name>.dat" from "<name>.dat" and the patch "Update/<name>.red": every file of
// both, the patch's copy where both hold one, in name order. With the library, an "Ombrisk.dll"
// of the patch is staged as "Update/Ombrisk.dll" instead of being packed. True without a patch
// (nothing to rebuild); false when either pack is damaged or nothing would be packed.
bool UnpackRedFile(const char* name, bool withLibrary);
