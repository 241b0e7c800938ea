// Stored-zip packs built through the library's own pack writer.
#pragma once

#include <string>
#include <vector>

namespace sfgen {

struct PackEntry {
    std::string name;   // the entry's name in the pack ("Resources/Kelvane.version.txt")
    std::string bytes;  // its contents
};

// A new pack holding the entries in the order given (any old file at path is replaced), ending
// in the standard end record.
bool WritePack(const std::string& path, const std::vector<PackEntry>& entries, std::string& why);

}  // namespace sfgen
