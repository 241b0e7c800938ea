// The constant-table list, the named-value list and the owned string array.
#include <cstring>

#include "storefront/core/memory/CBlockAllocator.h"
#include "storefront/core/memory/CNamedList.h"
#include "storefront/core/files/FolderUtil.h"

uint32_t GrownCapacity(uint32_t count, uint32_t capacity) {
    // The product is taken in 64 bits so capacity·6 cannot overflow. Capacity 10, count 10 gives
    // 12; capacity 4 gives 4, so count + 1 = 5 wins; capacity 0 gives 1.
    const uint64_t grown = static_cast<uint64_t>(capacity) * 6 / 5;
    return grown > count + 1u ? static_cast<uint32_t>(grown) : count + 1u;
}

namespace {

template <typename T>
void GrowArray(T**& items, uint32_t count, uint32_t& capacity) {
    // Grows only when full, so the slot at count is free on return.
    if (count < capacity) return;
    const uint32_t grown = GrownCapacity(count, capacity);
    auto** fresh = static_cast<T**>(AllocBlock(static_cast<size_t>(grown) * sizeof(T*)));
    if (count) std::memcpy(fresh, items, static_cast<size_t>(count) * sizeof(T*));
    // The old array is freed with the byte size it was allocated with, since blocks carry no
    // header.
    if (items) FreeBlock(items, static_cast<size_t>(capacity) * sizeof(T*));
    items = fresh;
    capacity = grown;
}

template <typename T>
void RemoveFromArray(T** items, uint32_t& count, uint32_t i) {
    // The entry is deleted before the gap is closed; later items move down one place and keep
    // their order. Callers check i against count.
    delete items[i];
    std::memmove(items + i, items + i + 1, static_cast<size_t>(count - i - 1) * sizeof(T*));
    --count;
}

}  // namespace

// ---- constant tables ----

CStaticNameList::CStaticNameList(const CStaticNameRow* table) : m_table(table) {
    while (m_table && m_table[m_count].name) ++m_count;
}

void CStaticNameList::GetItemNameString(CRefString& out, uint32_t i) const {
    // A null name reads as the empty string.
    out = m_table[i].name ? m_table[i].name : "";
}

int32_t CStaticNameList::FindIndexByName(const char* name, int32_t hint) const {
    const char* key = name ? name : "";
    // Order: the hinted row, every name, every altName, then file-name part; a name match anywhere
    // beats an altName match.
    if (hint >= 0 && static_cast<uint32_t>(hint) < m_count && folderutil::CompareNoCase(m_table[hint].name, key) == 0)
        return hint;
    for (uint32_t i = 0; i < m_count; ++i)
        if (folderutil::CompareNoCase(m_table[i].name, key) == 0) return static_cast<int32_t>(i);
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_table[i].altName && folderutil::CompareNoCase(m_table[i].altName, key) == 0)
            return static_cast<int32_t>(i);
    return FindByFileName(key);
}

// ---- named values ----

void* CNamedValueEntry::operator new(size_t n) { return AllocBlock(n); }
// The sized form hands FreeBlock the same n that new took, which the allocator needs to find the
// pool.
void CNamedValueEntry::operator delete(void* p, size_t n) { FreeBlock(p, n); }

CNamedValueList::~CNamedValueList() {
    // Entries are deleted before their pointer array is freed with its capacity size.
    Clear();
    if (m_items) FreeBlock(m_items, static_cast<size_t>(m_capacity) * sizeof(CNamedValueEntry*));
}

const char* CNamedValueList::GetItemName(uint32_t i) const { return i < m_count ? m_items[i]->m_name.c_str() : nullptr; }

int32_t CNamedValueList::FindIndexByName(const CRefString& name, int32_t hint) const {
    if (hint >= 0 && static_cast<uint32_t>(hint) < m_count && m_items[hint]->m_name.CompareNoCase(name) == 0)
        return hint;
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_items[i]->m_name.CompareNoCase(name) == 0) return static_cast<int32_t>(i);
    return FindByFileName(name);
}

int32_t CNamedValueList::FindIndexByName(const char* name, int32_t hint) const {
    return FindIndexByName(CRefString(name ? name : ""), hint);
}

void CNamedValueList::Clear() {
    while (m_count > 0) delete m_items[--m_count];  // from the last to the first
}

int32_t CNamedValueList::Append(CNamedValueEntry* entry) {
    GrowArray(m_items, m_count, m_capacity);
    m_items[m_count] = entry;
    // The answer is the entry's index, the count before it was added.
    return static_cast<int32_t>(m_count++);
}

int32_t CNamedValueList::AddItem(const CRefString& name) {
    auto* entry = new CNamedValueEntry();
    entry->m_name = name;
    return Append(entry);
}

int32_t CNamedValueList::AddItem(const char* name) { return AddItem(CRefString(name ? name : "")); }

int32_t CNamedValueList::Add(const char* name, int32_t value) {
    const int32_t at = AddItem(name);
    m_items[at]->m_value = value;
    return at;
}

void CNamedValueList::RemoveAt(uint32_t i) {
    // An out-of-range index is ignored.
    if (i < m_count) RemoveFromArray(m_items, m_count, i);
}

void CNamedValueList::SwapItems(uint32_t i, uint32_t j) {
    if (i >= m_count || j >= m_count) return;
    // Only pointers move; each entry keeps its name, text, value and enabled flag.
    CNamedValueEntry* t = m_items[i];
    m_items[i] = m_items[j];
    m_items[j] = t;
}

int32_t CNamedValueList::FindByValue(int32_t value) const {
    // The first entry holding the value wins; -1 when none does.
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_items[i]->m_value == value) return static_cast<int32_t>(i);
    return -1;
}

// ---- string array ----

void* CStringArray::Record::operator new(size_t n) { return AllocBlock(n); }
void CStringArray::Record::operator delete(void* p, size_t n) { FreeBlock(p, n); }

CStringArray::~CStringArray() {
    Clear();
    if (m_items) FreeBlock(m_items, static_cast<size_t>(m_capacity) * sizeof(Record*));
}

int32_t CStringArray::Add(const CRefString& name, int32_t index) {
    // Room is made before the record is allocated, so the new record lands in the slot at count.
    GrowArray(m_items, m_count, m_capacity);
    auto* record = new Record();
    record->m_name = name;
    record->m_index = index;
    m_items[m_count] = record;
    return static_cast<int32_t>(m_count++);
}

void CStringArray::RemoveAt(uint32_t i) {
    if (i < m_count) RemoveFromArray(m_items, m_count, i);
}

void CStringArray::Clear() {
    while (m_count > 0) delete m_items[--m_count];
}
