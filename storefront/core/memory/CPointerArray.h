// Growable storage of pointers in a block-allocator block: {items, count, capacity}.
#pragma once

#include <cstdint>

struct CPointerArray {
    void** m_items = nullptr;
    uint32_t m_count = 0;     // slots in use
    uint32_t m_capacity = 0;  // slots in the storage block

    // Grows the storage exactly to n slots when n is above the capacity; never shrinks.
    void Reserve(uint32_t n);
    // Grows the storage to hold at least n slots: to capacity x 1.2, or n when that is larger.
    void GrowTo(uint32_t n);
    // Gives the storage back and leaves the array empty.
    void FreeAll();

    static constexpr uint32_t kSlotSize = sizeof(void*);
};
