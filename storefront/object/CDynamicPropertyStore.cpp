// The dynamic-property store: pairs in an allocator block that grows by the library's 1.2 rule.
#include "storefront/object/CDynamicPropertyStore.h"

#include <cstring>

#include "storefront/core/memory/CBlockAllocator.h"
#include "storefront/object/CProperty.h"

// Instances come from the block allocator; the sized delete hands the same size back to it.
void* CDynamicPropertyStore::operator new(size_t n) { return AllocBlock(n); }

void CDynamicPropertyStore::operator delete(void* p, size_t n) { FreeBlock(p, n); }

// Clear destroys and frees every value first; the pair array is then returned with the size it was
// taken with, capacity times pair size.
CDynamicPropertyStore::~CDynamicPropertyStore() {
    Clear();
    if (m_pairs) FreeBlock(m_pairs, sizeof(Pair) * m_capacity);
}

void CDynamicPropertyStore::Grow(uint32_t needed) {
    if (needed <= m_capacity) return;
    // Growth is by 1.2, truncated, but never below what is needed: capacity 10 needing 11 becomes
    // 12, while capacity 0 or 4 stays 0 or 4, so the needed count wins.
    uint32_t capacity = static_cast<uint32_t>(static_cast<float>(m_capacity) * 1.2f);
    if (capacity < needed) capacity = needed;
    auto* pairs = static_cast<Pair*>(AllocBlock(sizeof(Pair) * capacity));
    // Pairs are two plain pointers, so a byte copy moves them.
    if (m_count) std::memcpy(pairs, m_pairs, sizeof(Pair) * m_count);
    if (m_pairs) FreeBlock(m_pairs, sizeof(Pair) * m_capacity);
    m_pairs = pairs;
    m_capacity = capacity;
}

int32_t CDynamicPropertyStore::FindIndex(const CProperty* property) const {
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_pairs[i].property == property) return static_cast<int32_t>(i);
    }
    return -1;
}

void* CDynamicPropertyStore::Find(const CProperty* property) const {
    const int32_t i = FindIndex(property);
    return i < 0 ? nullptr : m_pairs[i].value;
}

void* CDynamicPropertyStore::Add(const CProperty* property) {
    // A null property, or one already present, yields null; a new value is allocated, constructed,
    // then set to its default with no owner.
    if (!property || FindIndex(property) >= 0) return nullptr;
    Grow(m_count + 1);
    void* value = property->AllocValue();
    property->ConstructValue(value);
    property->SetToDefaultAt(nullptr, value);
    m_pairs[m_count++] = {property, value};
    return value;
}

void* CDynamicPropertyStore::GetOrAdd(const CProperty* property) {
    void* value = Find(property);
    return value ? value : Add(property);
}

bool CDynamicPropertyStore::Remove(const CProperty* property) {
    const int32_t i = FindIndex(property);
    if (i < 0) return false;
    RemoveAt(static_cast<uint32_t>(i));
    return true;
}

void CDynamicPropertyStore::RemoveAt(uint32_t i) {
    if (i >= m_count) return;
    // The pair is copied out before the shift overwrites its slot, and the value is destroyed only
    // once the array is consistent again; removing index 0 of 3 moves 2 pairs down and keeps their
    // order.
    const Pair pair = m_pairs[i];
    std::memmove(&m_pairs[i], &m_pairs[i + 1], sizeof(Pair) * (m_count - i - 1));
    --m_count;
    pair.property->DestroyValue(pair.value);
    pair.property->FreeValue(pair.value);
}

void CDynamicPropertyStore::Clear() {
    while (m_count) RemoveAt(m_count - 1);
}

void CDynamicPropertyStore::CopyFrom(const CDynamicPropertyStore& other) {
    if (&other == this) return;
    Clear();
    // Reserving other's count up front keeps the Add loop from reallocating; Add yields null only
    // for a duplicate, which Add never lets into a store.
    Grow(other.m_count);
    for (uint32_t i = 0; i < other.m_count; ++i) {
        const CProperty* property = other.m_pairs[i].property;
        void* value = Add(property);
        if (value) property->CopyValueAt(nullptr, value, other.m_pairs[i].value);
    }
}

// Order matters: the same pairs in a different order compare unequal.
bool CDynamicPropertyStore::IsEqual(const CDynamicPropertyStore& other) const {
    if (m_count != other.m_count) return false;
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_pairs[i].property != other.m_pairs[i].property) return false;
        if (!m_pairs[i].property->ValuesEqualAt(m_pairs[i].value, other.m_pairs[i].value)) return false;
    }
    return true;
}
