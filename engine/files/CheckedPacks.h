// The record of pack entries already checked against their CRC-32, kept between runs, so an entry
// is checked once per change of its pack rather than at every start: a pack is known by its file's
// device, inode, size and modification and change times (the change time moves at every write and
// nobody can set it back), and only while all of them are as they were when its entries were
// checked are those entries served unchecked.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/BlockRead.h"

namespace checked {

// What identifies one pack file's contents without reading them: the file's own identity and the
// entries its directory holds.
struct Identity : platform::FileIdentity {
    uint32_t entryCount = 0;

    bool operator==(const Identity&) const = default;
};

// The identity of the open file `fd` holding `entryCount` entries; false when it cannot be told.
bool identify(int fd, uint32_t entryCount, Identity& out);

// One pack's checked entries: bit i set once entry i (directory order) matched its CRC-32.
struct PackRecord {
    Identity identity;
    std::vector<bool> checked;
};

// Reads the record at `path`; an empty list when there is none, or when it is damaged in any way
// (its own CRC-32 covers it whole): a record may only ever spare checks it really saw pass.
std::vector<PackRecord> load(const std::string& path);

// Writes the record through a new temporary file beside `path` that replaces it only when every
// write succeeded; false when it could not be written (the next start then checks again). The
// disk is waited for only a moment: the game's end writes it, and a record a crash cuts short
// fails its own CRC-32 and spares nothing.
bool save(const std::string& path, const std::vector<PackRecord>& packs);

// Where the game keeps the record: beside the program in the run folder, in the player's cache
// folder in an install. Empty when there is no such folder (every entry is then checked as it is
// read, at every start).
std::string recordPath();

}  // namespace checked
