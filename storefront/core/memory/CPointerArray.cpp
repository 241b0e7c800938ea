// Pointer-array storage lives in allocator blocks of capacity x slot size bytes.
#include "storefront/core/memory/CPointerArray.h"

#include <cstring>

#include "storefront/core/memory/CBlockAllocator.h"

// Grows by allocating a new block of n slots, copying the m_count pointers in use, and then
// freeing the old block. For example, going from capacity 4 to n 10 on a 64-bit build allocates 80
// bytes and copies m_count x 8 bytes.
void CPointerArray::Reserve(uint32_t n) {
    if (n <= m_capacity) return;
    auto** items = static_cast<void**>(AllocBlock(static_cast<size_t>(n) * kSlotSize));
    if (m_count && m_items) std::memcpy(items, m_items, static_cast<size_t>(m_count) * kSlotSize);
    // m_capacity still holds the old value here, so the old block is freed with the same size it
    // was allocated with.
    if (m_items) FreeBlock(m_items, static_cast<size_t>(m_capacity) * kSlotSize);
    m_items = items;
    m_capacity = n;
}

// Frees the block under its allocated size, then clears all three fields so a later Reserve starts
// from empty.
void CPointerArray::FreeAll() {
    if (m_items) FreeBlock(m_items, static_cast<size_t>(m_capacity) * kSlotSize);
    m_items = nullptr;
    m_capacity = 0;
    m_count = 0;
}
