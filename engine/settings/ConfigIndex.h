// The settings store's index: entry numbers by name without regard to ASCII case, in one flat table
// of open addressing (no node per name), sized ahead from the lines a file can add.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class ConfigIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    static uint32_t hashOf(std::string_view name);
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
    // Asks for the cell a name of this hash starts at, ahead of its find().
    void prefetch(uint32_t hash) const {
        if (cells_) __builtin_prefetch(&cells_[hash & mask_]);
    }
    // Files entry `entry` under `hash`; the name must not be filed yet.
    void add(uint32_t hash, uint32_t entry);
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
    static Cell* take(size_t cells);
    static void give(Cell* table, size_t cells);
    void place(uint32_t hash, uint32_t entry);

    // Taken zeroed from the system, so a table reserved for more names than come costs memory
    // only for the pages names land on.
    Cell* cells_ = nullptr;
    size_t mask_ = 0;  // cells - 1 (a power of two)
    size_t used_ = 0;
};
