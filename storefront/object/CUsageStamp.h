// Access bookkeeping of a resource list, and the shutdown step that unloads a list's loaded items.
#pragma once

#include <cstdint>

struct CUsageStamp {
    uint32_t m_LastTick = 0;  // milliseconds
    uint32_t m_RecentAccesses = 0;
    uint32_t m_TotalAccesses = 0;
    uint32_t m_RecentResets = 0;
    uint32_t m_FlagClears = 0;
    uint32_t m_ReservedCount = 0;
    uint8_t m_StateA = 0;  // marked
    uint8_t m_StateB = 0;  // used
    uint8_t m_StateC = 0;  // fixed up

    void Reset();
    void Touch();
    void ResetRecent();
    void ClearFlags();
};

// The list operations the unload step needs; resource lists provide them.
class CUnloadableList {
public:
    virtual ~CUnloadableList() = default;
    virtual bool IsScanned() const = 0;
    virtual uint32_t GetCount() const = 0;
    virtual bool IsItemLoaded(uint32_t i) const = 0;
    virtual void Unload(uint32_t i) = 0;
};

void UnloadLoadedItems(CUnloadableList& list);
