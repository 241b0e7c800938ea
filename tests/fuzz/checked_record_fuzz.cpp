// Fuzz target: any bytes as the record of checked pack entries (a file in the player's folder,
// which anything may overwrite): the reader answers a list or nothing without reading past the
// bytes, a list only when the record's own CRC-32 holds, and what it answers is written back and
// read again the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzGuards.h"
#include "engine/files/CheckedPacks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzguard::EnterScratchFolder("checked_record_fuzz");
    (void)folder;
    if (size > (1u << 16)) return 0;
    std::FILE* out = std::fopen("record.dat", "wb");
    if (!out) std::abort();
    if (size && std::fwrite(data, 1, size, out) != size) std::abort();
    std::fclose(out);

    const std::vector<checked::PackRecord> packs = checked::load("record.dat");
    for (const checked::PackRecord& p : packs)
        if (p.checked.size() != p.identity.entryCount) std::abort();
    if (packs.empty()) return 0;
    if (!checked::save("again.dat", packs)) std::abort();
    const std::vector<checked::PackRecord> again = checked::load("again.dat");
    if (again.size() != packs.size()) std::abort();
    for (size_t i = 0; i < packs.size(); ++i)
        if (!(again[i].identity == packs[i].identity) || again[i].checked != packs[i].checked) std::abort();
    return 0;
}
