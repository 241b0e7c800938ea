// File lists and the fixed-width name table.
#include "storefront/core/files/CFileList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storefront/core/memory/CBlockAllocator.h"
#include "storefront/core/files/FolderUtil.h"

// Entries live in the block allocator; the sized delete hands FreeBlock the same byte count that
// AllocBlock was given.
void* CFileListEntry::operator new(size_t n) { return AllocBlock(n); }
void CFileListEntry::operator delete(void* p, size_t n) { FreeBlock(p, n); }

CFileList::~CFileList() {
    Clear();
    // The pointer array is freed with its full capacity size, which matches the size Add allocated
    // it with.
    if (m_items) FreeBlock(m_items, static_cast<size_t>(m_capacity) * sizeof(CFileListEntry*));
}

// Entries are deleted from the last one back, but the pointer array and its capacity stay for
// reuse. The key set is emptied too, so the same names can be added again after a new Scan.
void CFileList::Clear() {
    while (m_count > 0) delete m_items[--m_count];
    m_keys.clear();
}

uint32_t CFileList::Scan(const CFileSpec& spec, uint32_t flags) {
    Clear();
    return EnumerateFiles(*this, spec, flags);
}

void CFileList::Add(const char* name, const CFileInfo& info) {
    // When the array is full, a larger block is allocated and the pointers are copied into it. The
    // old block is freed with its old capacity size, because FreeBlock needs the size that matches
    // its allocation.
    if (m_count >= m_capacity) {
        const uint32_t grown = GrownCapacity(m_count, m_capacity);
        auto** fresh = static_cast<CFileListEntry**>(AllocBlock(static_cast<size_t>(grown) * sizeof(CFileListEntry*)));
        if (m_count) std::memcpy(fresh, m_items, static_cast<size_t>(m_count) * sizeof(CFileListEntry*));
        if (m_items) FreeBlock(m_items, static_cast<size_t>(m_capacity) * sizeof(CFileListEntry*));
        m_items = fresh;
        m_capacity = grown;
    }
    auto* entry = new CFileListEntry();
    entry->m_name = name;
    entry->m_size = info.size;
    entry->m_time = info.time;
    m_items[m_count++] = entry;
    // Add itself appends without checking for duplicates; the add-once rule comes from callers
    // that check Contains first. The folded key makes "Data.TXT" and "data.txt" count as one name.
    m_keys.insert(folderutil::FoldedKey(name));
}

bool CFileList::Contains(const char* name) const { return m_keys.count(folderutil::FoldedKey(name)) != 0; }

// ---- name table ----

CFileNameTable::CFileNameTable(uint32_t rowWidth, uint32_t capacity, uint32_t maxNameLength, bool withSizes)
    : m_names(static_cast<char*>(std::calloc(static_cast<size_t>(rowWidth) * (capacity ? capacity : 1), 1))),
      m_rowWidth(rowWidth),
      m_capacity(capacity),
      m_maxNameLength(maxNameLength < rowWidth ? maxNameLength : rowWidth - 1),
      m_sizes(withSizes ? static_cast<uint32_t*>(std::calloc(capacity ? capacity : 1, sizeof(uint32_t))) : nullptr) {}

CFileNameTable::~CFileNameTable() {
    std::free(m_names);
    std::free(m_sizes);
}

void CFileNameTable::Add(const char* name, const CFileInfo& info) {
    // Once the table is full, further names are dropped without any sign.
    if (m_count >= m_capacity) return;
    const size_t length = std::strlen(name);
    // m_maxNameLength was capped at rowWidth - 1 in the constructor, so a name that passes this
    // check fits its row with its NUL. For example, rowWidth 32 with a maximum of 40 allows 31
    // characters.
    if (length > m_maxNameLength) {
        CRefString text;
        text.Format("\"%s\" is an illegal file name because it is more than %d characters long", name,
                    static_cast<int>(m_maxNameLength));
        folderutil::FatalStop("Illegal file name", text.c_str());
    }
    std::memcpy(m_names + static_cast<size_t>(m_count) * m_rowWidth, name, length + 1);
    if (m_sizes) m_sizes[m_count] = info.size;
    ++m_count;
    m_keys.insert(folderutil::FoldedKey(name));
}

bool CFileNameTable::Contains(const char* name) const { return m_keys.count(folderutil::FoldedKey(name)) != 0; }

void CFileNameTable::SortNoCase() {
    // The indices are sorted rather than the rows, and the sort is stable, so names that are equal
    // without case keep the order they were added in. The rows are then copied back from a
    // snapshot, since the sorting rewrites m_names in place.
    std::vector<uint32_t> order(m_count);
    for (uint32_t i = 0; i < m_count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        return folderutil::CompareNoCase(GetName(a), GetName(b)) < 0;
    });
    const size_t bytes = static_cast<size_t>(m_rowWidth) * m_count;
    std::vector<char> names(m_names, m_names + bytes);
    // Without sizes the snapshot is empty and is never read.
    std::vector<uint32_t> sizes(m_sizes ? m_sizes : nullptr, m_sizes ? m_sizes + m_count : nullptr);
    for (uint32_t i = 0; i < m_count; ++i) {
        std::memcpy(m_names + static_cast<size_t>(i) * m_rowWidth, names.data() + static_cast<size_t>(order[i]) * m_rowWidth,
                    m_rowWidth);
        if (m_sizes) m_sizes[i] = sizes[order[i]];
    }
}
