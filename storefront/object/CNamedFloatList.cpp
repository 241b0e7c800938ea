// The named float list, with entries from the block allocator.
#include "storefront/object/CNamedFloatList.h"

#include "storefront/core/memory/CBlockAllocator.h"

void* CNamedFloatEntry::operator new(size_t n) { return AllocBlock(n); }

void CNamedFloatEntry::operator delete(void* p, size_t n) { FreeBlock(p, n); }

void* CNamedFloatList::operator new(size_t n) { return AllocBlock(n); }

void CNamedFloatList::operator delete(void* p, size_t n) { FreeBlock(p, n); }

// Entries are deleted one by one before FreeAll releases the pointer array.
CNamedFloatList::~CNamedFloatList() {
    for (uint32_t i = m_items.m_count; i-- > 0;) delete GetEntry(i);
    m_items.FreeAll();
}

const char* CNamedFloatList::GetItemName(uint32_t i) const {
    return i < m_items.m_count ? GetEntry(i)->m_Name.c_str() : nullptr;
}

// Example: with hint 2 and entry 2 named "fast", "FAST" answers 2 without a scan; otherwise the
// first matching entry wins, and only a miss on every full name tries FindByFileName.
int32_t CNamedFloatList::FindIndexByName(const CRefString& name, int32_t hint) const {
    if (hint >= 0 && static_cast<uint32_t>(hint) < m_items.m_count && GetEntry(hint)->m_Name.CompareNoCase(name) == 0) {
        return hint;
    }
    for (uint32_t i = 0; i < m_items.m_count; ++i) {
        if (GetEntry(i)->m_Name.CompareNoCase(name) == 0) return static_cast<int32_t>(i);
    }
    return FindByFileName(name);
}

// A null name is looked up as the empty string.
int32_t CNamedFloatList::FindIndexByName(const char* name, int32_t hint) const {
    return FindIndexByName(CRefString(name ? name : ""), hint);
}

// Exact float comparison where the first match wins; -1 when none matches, and a NaN value never
// matches.
int32_t CNamedFloatList::FindByFloatValue(float value) const {
    for (uint32_t i = 0; i < m_items.m_count; ++i) {
        if (GetEntry(i)->m_Value == value) return static_cast<int32_t>(i);
    }
    return -1;
}

// Removing from the end each time means RemoveAt never has entries to shift.
void CNamedFloatList::Clear() {
    while (m_items.m_count) RemoveAt(m_items.m_count - 1);
}

// The array is grown before the entry is made, and the returned index is the count before the
// append.
int32_t CNamedFloatList::AddItem(const CRefString& name, float value) {
    m_items.GrowTo(m_items.m_count + 1);
    auto* entry = new CNamedFloatEntry();
    entry->m_Name = name;
    entry->m_Value = value;
    m_items.m_items[m_items.m_count] = entry;
    return static_cast<int32_t>(m_items.m_count++);
}

int32_t CNamedFloatList::AddItem(const char* name, float value) { return AddItem(CRefString(name ? name : ""), value); }

// An index past the end is ignored; later entries move down one, so every index above i drops by
// one.
void CNamedFloatList::RemoveAt(uint32_t i) {
    if (i >= m_items.m_count) return;
    delete GetEntry(i);
    for (uint32_t j = i + 1; j < m_items.m_count; ++j) m_items.m_items[j - 1] = m_items.m_items[j];
    --m_items.m_count;
}

void CNamedFloatList::SwapItems(uint32_t i, uint32_t j) {
    void* t = m_items.m_items[i];
    m_items.m_items[i] = m_items.m_items[j];
    m_items.m_items[j] = t;
}

// Entries are appended after this list's own, with one growth up front; AddItem sets name and
// value, and text and enabled flag are copied after it.
void CNamedFloatList::CopyEntriesFrom(const CNamedFloatList& other) {
    m_items.GrowTo(m_items.m_count + other.GetCount());
    for (uint32_t i = 0; i < other.GetCount(); ++i) {
        const CNamedFloatEntry* from = other.GetEntry(i);
        CNamedFloatEntry* to = GetEntry(static_cast<uint32_t>(AddItem(from->m_Name, from->m_Value)));
        to->m_Text = from->m_Text;
        to->m_Enabled = from->m_Enabled;
    }
}
