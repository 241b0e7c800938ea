// Fuzz target: any bytes as a pack file; the directory reader must accept or refuse them without
// reading outside the buffer, and every accepted entry must lie inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/files/PackFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    std::vector<pack::Entry> entries;
    std::vector<std::string> dropped;
    std::string why;
    if (pack::readDirectory(f, size, entries, why, &dropped)) {
        for (const pack::Entry& e : entries) {
            if (e.offset > size || e.length > size - e.offset || e.name.size() > pack::kMaxNameChars ||
                !pack::safeEntryName(e.name))
                std::abort();
        }
    } else if (!entries.empty() || why.empty()) {
        std::abort();
    }
    std::fclose(f);
    return 0;
}
