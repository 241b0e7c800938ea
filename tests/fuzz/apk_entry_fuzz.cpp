// Fuzz target: any bytes as a mounted pack whose entries are then opened and read through the
// lookup, and read whole as the typed loaders read them: the directory, the checksum mark and every
// entry's CRC check must refuse or serve without reading outside the pack; an entry of a marked
// pack is served only when its bytes match its CRC-32 (and the damage is told once otherwise), one
// of an unmarked pack always, whole.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "FuzzGuards.h"
#include "engine/base/AsciiCase.h"
#include "engine/files/PackFile.h"
#include "engine/files/ResFile.h"

namespace {

int g_damaged = 0;
void countDamage(const char*, const char*) { ++g_damaged; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = fuzzguard::EnterScratchFolder("apk_entry_fuzz");
    (void)folder;
    fuzzguard::QuietStandardOutput();
    if (size > (1u << 20)) return 0;
    std::FILE* out = std::fopen("Fuzz0.apk", "wb");
    if (!out) std::abort();
    if (size && std::fwrite(data, 1, size, out) != size) std::abort();
    std::fclose(out);

    // What the directory reader makes of the bytes, to hold the lookup's answers to.
    std::vector<pack::Entry> entries;
    std::string why;
    std::FILE* in = std::fopen("Fuzz0.apk", "rb");
    if (!in) std::abort();
    const bool readable = pack::readDirectory(in, size, entries, why);
    std::fclose(in);

    PackSet::setDamageHandler(&countDamage);
    {
        PackSet packs;
        packs.mount("Fuzz");
        if (packs.packCount() != (readable ? 1 : 0) || packs.refused().size() != (readable ? 0u : 1u)) std::abort();
        // The first entry of a name (without case) answers for it.
        std::unordered_set<std::string> seen;
        for (const pack::Entry& e : entries) {
            const std::string key = loweredAscii(e.name);
            if (!seen.insert(key).second || key.compare(0, 5, "fuzz/") != 0) continue;
            const unsigned char* whole = data + e.offset;
            const bool matches = ::crc32(::crc32(0L, Z_NULL, 0), whole, static_cast<uInt>(e.length)) == e.crc;
            // Read whole, as the typed loaders read: the same answer straight into their buffer.
            g_damaged = 0;
            std::vector<uint8_t> read;
            const bool served = packs.readWhole("Fuzz", e.name.c_str() + 4, read);
            if (served != (!e.checked || matches) || g_damaged != (served ? 0 : 1)) std::abort();
            if (served && (read.size() != e.length || (e.length && std::memcmp(read.data(), whole, e.length) != 0)))
                std::abort();
            g_damaged = 0;
            ResFile* f = packs.open(e.name.c_str() + 4, "rb");
            if (!f) {
                if (!e.checked || matches || g_damaged != 1) std::abort();
                continue;
            }
            if (g_damaged != 0 || (e.checked && !matches) || f->length() != e.length) std::abort();
            std::vector<unsigned char> bytes(static_cast<size_t>(e.length) + 1);
            const size_t got = f->read(bytes.data(), 1, bytes.size());
            f->close();
            if (got != e.length || (got && std::memcmp(bytes.data(), whole, got) != 0)) std::abort();
        }
    }
    PackSet::setDamageHandler(nullptr);
    return 0;
}
