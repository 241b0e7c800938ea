// The one reader of a pack's version record, for the game's binding (which chooses the library to
// load before any library runs) and for the library's updater alike: the record is one object in
// the object text form, its class name (or none), "{", a "Name=value" line a property, "}".
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The record's "Version Number" (0 when the record has none, as the object's default), read by the
// object reader's line rules: lines of ten dashes, lines without "=" and lines of other names (with
// a nested block after them) are passed over, the number is the decimal digits its text begins
// with, and what follows the closing brace is no part of the record. False when the text is no
// whole record of the version class (a class line naming another class than the version class or
// the class it derives from, no "{", a "{" where a line belongs, no "}"). A record whose block opens
// with no class line before it is read as the version class's.
bool parseVersionRecord(const std::string& text, int32_t& number);

// The number of the record stored at `entryName` in the stored-zip pack open at `fd` (`size` bytes
// long), the entry read as readStoredEntry reads it; false when the entry cannot be read or is no
// record.
bool readPackVersion(int fd, uint64_t size, const char* entryName, int32_t& number);

}  // namespace platform
