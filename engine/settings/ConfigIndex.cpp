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

uint32_t ConfigIndex::hashOfShort(const char* p, size_t n) {
    // As hashOf() takes them: whole words of eight, then the rest as one word (see tailWord).
    const auto firstBytes = [](uint64_t w, size_t k) { return k >= 8 ? w : w & ((uint64_t(1) << (8 * k)) - 1); };
    uint64_t w0, w1;
    std::memcpy(&w0, p, 8);
    std::memcpy(&w1, p + 8, 8);
    uint64_t h = n;
    if (n > 8) {
        h = mixed(h ^ folded(w0));
        h = mixed(h ^ folded(firstBytes(w1, n - 8)));
    } else {
        h = mixed(h ^ folded(firstBytes(w0, n)));
    }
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

ConfigIndex::Filing* ConfigIndex::inPartOrder(const uint32_t* hashes, uint32_t first, size_t n, size_t* partEnds) const {
    auto* order = static_cast<Filing*>(platform::takeLargeBlock(n * sizeof(Filing)));
    if (!order) return nullptr;
    const unsigned cellBits = static_cast<unsigned>(__builtin_ctzll(mask_ + 1));
    const unsigned shift = cellBits > kPartBits ? cellBits - kPartBits : 0;
    const auto partOf = [this, shift](uint32_t hash) { return (hash & mask_) >> shift; };
    // Counted, then placed at each part's next place: a stable grouping in two passes.
    size_t next[kParts] = {};
    for (size_t i = 0; i < n; ++i) ++next[partOf(hashes[i])];
    size_t at = 0;
    for (size_t p = 0; p < kParts; ++p) {
        const size_t count = next[p];
        next[p] = at;
        at += count;
        partEnds[p] = at;
    }
    for (size_t i = 0; i < n; ++i) order[next[partOf(hashes[i])]++] = Filing{hashes[i], first + static_cast<uint32_t>(i)};
    return order;
}

void ConfigIndex::giveOrder(Filing* order, size_t n) { platform::giveLargeBlock(order, n * sizeof(Filing)); }

void ConfigIndex::fetchPart(size_t part, size_t parts) const {
    const size_t cells = (mask_ + 1) / parts;
    const char* from = reinterpret_cast<const char*>(cells_ + part * cells);
    for (size_t b = 0; b < cells * sizeof(Cell); b += 64) __builtin_prefetch(from + b, 1);
}

void ConfigIndex::forgetFrom(uint32_t from) {
    // Every name filed before them stands where it stood without them (each was placed past only
    // names filed before it), so emptying their cells leaves every other found.
    for (size_t i = 0; cells_ && i <= mask_; ++i) {
        Cell& c = cells_[i];
        if (c.entry > from) {
            c = Cell{0, 0};
            --used_;
        }
    }
}

void ConfigIndex::renumber(uint32_t from, const uint32_t* renumbered) {
    for (size_t i = 0; cells_ && i <= mask_; ++i) {
        Cell& c = cells_[i];
        if (c.entry > from) c.entry = renumbered[c.entry - 1 - from] + 1;
    }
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

