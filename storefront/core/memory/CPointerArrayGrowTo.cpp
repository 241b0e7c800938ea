// The growth rule of the object model's lists: capacity x 1.2 (truncated), or the count needed.
#include <cstring>

#include "storefront/core/memory/CBlockAllocator.h"
#include "storefront/core/memory/CPointerArray.h"

void CPointerArray::GrowTo(uint32_t n) {
    if (n <= m_capacity) return;
    uint32_t capacity = static_cast<uint32_t>(static_cast<float>(m_capacity) * 1.2f);
    if (capacity < n) capacity = n;
    Reserve(capacity);
}
