// The flat name index of the settings store: linear probing, at most half full.
#include "engine/settings/ConfigIndex.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/AsciiCase.h"
#include "platform/LargeBlocks.h"

// A table of many names is filled in no order: it is a large block of its own (huge pages where
// granted), since with small pages nearly every name would cost a miss of the address cache and,
// on first touch, a page fault.
ConfigIndex::Cell* ConfigIndex::take(size_t cells) {
    return static_cast<Cell*>(platform::takeLargeBlock(cells * sizeof(Cell)));
}

void ConfigIndex::give(Cell* table, size_t cells) { platform::giveLargeBlock(table, cells * sizeof(Cell)); }

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;

// ASCII capitals of eight bytes turned small, the rest left as they are (as lowerAscii does).
uint64_t folded(uint64_t w) {
    const uint64_t low7 = w & (kOnes * 0x7F);
    const uint64_t fromA = low7 + kOnes * (0x80 - 'A');      // top bit: at least 'A'
    const uint64_t pastZ = low7 + kOnes * (0x80 - 'Z' - 1);  // top bit: past 'Z'
    const uint64_t capital = fromA & ~pastZ & ~w & (kOnes * 0x80);
    return w | (capital >> 2);
}

uint64_t load32(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The last 1 to 7 bytes of a name as one word, read without a byte past them (overlapping reads
// give the same bytes in the same places).
uint64_t tailWord(const char* p, size_t n) {
    if (n >= 4) return load32(p) | (load32(p + n - 4) << (8 * (n - 4)));
    const auto byte = [p](size_t i) { return uint64_t(static_cast<unsigned char>(p[i])) << (8 * i); };
    return byte(0) | byte(n / 2) | byte(n - 1);
}

uint64_t mixed(uint64_t h) {
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

}  // namespace

uint32_t ConfigIndex::hashOf(std::string_view name) {
    // Eight folded bytes at a time: names are short, and most take one step.
    uint64_t h = name.size();
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, name.data() + i, 8);
        h = mixed(h ^ folded(w));
    }
    if (i < name.size()) h = mixed(h ^ folded(tailWord(name.data() + i, name.size() - i)));
    h = mixed(h);
    return static_cast<uint32_t>(h >> 32);
}

bool ConfigIndex::sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool ConfigIndex::reserve(size_t entries) {
    size_t cells = 16;
    while (cells < entries * 2) cells *= 2;
    if (cells_ && cells <= mask_ + 1) return true;
    Cell* fresh = take(cells);
    if (!fresh) return false;
    Cell* const old = cells_;
    const size_t oldCells = old ? mask_ + 1 : 0;
    cells_ = fresh;
    mask_ = cells - 1;
    for (size_t i = 0; i < oldCells; ++i)
        if (old[i].entry != 0) place(old[i].hash, old[i].entry);
    give(old, oldCells);
    return true;
}

void ConfigIndex::add(uint32_t hash, uint32_t entry) {
    // Out of memory for a table of this size, as for any other allocation, ends the program.
    if ((!cells_ || (used_ + 1) * 2 > mask_ + 1) && !reserve((used_ + 1) * 2)) std::abort();
    place(hash, entry + 1);
    ++used_;
}

void ConfigIndex::place(uint32_t hash, uint32_t entry) {
    size_t at = hash & mask_;
    while (cells_[at].entry != 0) at = (at + 1) & mask_;
    cells_[at] = Cell{hash, entry};
}

void ConfigIndex::clear() {
    give(cells_, cells_ ? mask_ + 1 : 0);
    cells_ = nullptr;
    mask_ = 0;
    used_ = 0;
}
