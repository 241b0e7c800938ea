// The settings store's index: entry numbers by name without regard to ASCII case, in one flat table
// of open addressing (no node per name); a file's many names are filed in one go, part by part of
// the table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

class ConfigIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    static uint32_t hashOf(std::string_view name);
    // hashOf() of the name of `n` bytes (1 to 16) at `p`, where 16 bytes may be read: in two
    // loads, with nothing past the name taken in.
    static uint32_t hashOfShort(const char* p, size_t n);
    static bool sameName(std::string_view a, std::string_view b);

    // Room for `entries` names in all, so that adding up to that many moves nothing; false (the
    // table as it was) when the memory for it cannot be had.
    bool reserve(size_t entries);
    // The entry named `key` (`nameOf(n)` gives entry n's name), or kNone.
    template <class NameOf>
    uint32_t find(std::string_view key, uint32_t hash, const NameOf& nameOf) const {
        if (!cells_) return kNone;
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Cell& c = cells_[at];
            if (c.entry == 0) return kNone;
            if (c.hash == hash && sameName(nameOf(c.entry - 1), key)) return c.entry - 1;
        }
    }
    // Files entry `entry` under `hash`; the name must not be filed yet.
    void add(uint32_t hash, uint32_t entry);
    // Files entries first, first + 1, ... under hashes[0], hashes[1], ... (n of them), each unless
    // a name already filed, one of these before it included, is the same (`same(filed, entry)`
    // says so for a filed entry whose hash is equal): then `found(entry, filed)` is called and the
    // entry is left out. Entries of one name meet in their order. `stop()` is asked between steps
    // of a few hundred names: when it says so, none of these entries stays filed, and the answer
    // is false.
    template <class Same, class Found, class Stop>
    bool fileAll(const uint32_t* hashes, uint32_t first, size_t n, const Same& same, const Found& found,
                 const Stop& stop);
    // Takes out entries from `from` on, filed after every other.
    void forgetFrom(uint32_t from);
    // After entries from `from` on were renumbered (entry from + i is now renumbered[i]).
    void renumber(uint32_t from, const uint32_t* renumbered);
    // Gives the table back whole.
    void clear();

    ConfigIndex() = default;
    ~ConfigIndex() { clear(); }
    ConfigIndex(const ConfigIndex&) = delete;
    ConfigIndex& operator=(const ConfigIndex&) = delete;

private:
    struct Cell {
        uint32_t hash;
        uint32_t entry;  // the entry's number + 1; 0: an empty cell
    };
    // A name to file: its hash and entry number.
    struct Filing {
        uint32_t hash;
        uint32_t entry;
    };
    // The table is filed in parts of consecutive cells, each small enough to stay in cache while
    // its names are filed: a name filed among many others in no order would wait on memory.
    static constexpr unsigned kPartBits = 8;
    static constexpr size_t kParts = size_t(1) << kPartBits;
    // The names grouped by the part of the table each starts in, parts in table order and each in
    // entry order; partEnds[p] is where part p ends. Null when no memory can be had.
    Filing* inPartOrder(const uint32_t* hashes, uint32_t first, size_t n, size_t* partEnds) const;
    static void giveOrder(Filing* order, size_t n);
    // Asks for the cells of part `part` ahead of its filing.
    void fetchPart(size_t part, size_t parts) const;
    static Cell* take(size_t cells);
    static void give(Cell* table, size_t cells);
    void place(uint32_t hash, uint32_t entry);

    // Taken zeroed from the system, so a table reserved for more names than come costs memory
    // only for the pages names land on.
    Cell* cells_ = nullptr;
    size_t mask_ = 0;  // cells - 1 (a power of two)
    size_t used_ = 0;
};

template <class Same, class Found, class Stop>
bool ConfigIndex::fileAll(const uint32_t* hashes, uint32_t first, size_t n, const Same& same, const Found& found,
                          const Stop& stop) {
    if (n == 0) return true;
    // Out of memory for a table of this size, as for any other allocation, ends the program.
    if (!reserve(used_ + n)) std::abort();
    size_t partEnds[kParts];
    Filing* const order = inPartOrder(hashes, first, n, partEnds);
    if (!order) std::abort();
    const size_t parts = std::min(kParts, mask_ + 1);
    size_t i = 0;
    fetchPart(0, parts);
    for (size_t part = 0; part < parts; ++part) {
        if (stop()) {
            giveOrder(order, n);
            forgetFrom(first);
            return false;
        }
        if (part + 1 < parts) fetchPart(part + 1, parts);
        for (; i < partEnds[part]; ++i) {
            const Filing f = order[i];
            for (size_t at = f.hash & mask_;; at = (at + 1) & mask_) {
                Cell& c = cells_[at];
                if (c.entry == 0) {
                    c = Cell{f.hash, f.entry + 1};
                    ++used_;
                    break;
                }
                if (c.hash == f.hash && same(c.entry - 1, f.entry)) {
                    found(f.entry, c.entry - 1);
                    break;
                }
            }
        }
    }
    giveOrder(order, n);
    return true;
}
