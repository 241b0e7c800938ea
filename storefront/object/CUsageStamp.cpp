// Usage stamps and unloading of loaded items.
#include "storefront/object/CUsageStamp.h"

#include <chrono>

namespace {

// Milliseconds of the steady clock, cut to 32 bits, so the value wraps after about 49.7 days.
uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// Assigning a default-built stamp zeroes every counter and all three state bytes, the reset and
// clear counts included.
void CUsageStamp::Reset() { *this = CUsageStamp(); }

void CUsageStamp::Touch() {
    m_LastTick = TickCount();
    ++m_RecentAccesses;
    ++m_TotalAccesses;
}

void CUsageStamp::ResetRecent() {
    m_RecentAccesses = 0;
    ++m_RecentResets;
}

void CUsageStamp::ClearFlags() {
    m_StateA = m_StateB = m_StateC = 0;
    ++m_FlagClears;
}

// A list that reports itself not scanned is left untouched; otherwise each loaded item is
// unloaded, in index order.
void UnloadLoadedItems(CUnloadableList& list) {
    if (!list.IsScanned()) return;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        if (list.IsItemLoaded(i)) list.Unload(i);
    }
}
