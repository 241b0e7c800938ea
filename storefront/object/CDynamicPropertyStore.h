// Per-object store of property values that live outside the object's own fields, one value per
// descriptor; the store owns the values.
#pragma once

#include <cstddef>
#include <cstdint>

class CObject;
class CProperty;

class CDynamicPropertyStore {
public:
    CDynamicPropertyStore() = default;
    ~CDynamicPropertyStore();
    CDynamicPropertyStore(const CDynamicPropertyStore&) = delete;
    CDynamicPropertyStore& operator=(const CDynamicPropertyStore&) = delete;

    static void* operator new(size_t n);
    static void operator delete(void* p, size_t n);

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }
    const CProperty* GetProperty(uint32_t i) const { return i < m_count ? m_pairs[i].property : nullptr; }
    void* GetValue(uint32_t i) const { return i < m_count ? m_pairs[i].value : nullptr; }
    int32_t FindIndex(const CProperty* property) const;
    void* Find(const CProperty* property) const;
    // A new value constructed by its property; null when the property already has one.
    void* Add(const CProperty* property);
    void* GetOrAdd(const CProperty* property);
    bool Remove(const CProperty* property);
    void RemoveAt(uint32_t i);
    void Clear();
    void CopyFrom(const CDynamicPropertyStore& other);
    bool IsEqual(const CDynamicPropertyStore& other) const;

private:
    struct Pair {
        const CProperty* property;
        void* value;
    };
    void Grow(uint32_t needed);

    Pair* m_pairs = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
