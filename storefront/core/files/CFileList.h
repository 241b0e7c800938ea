// File lists: the named list of files that folder enumeration fills, the fixed-width name table
// used at start-up, folder enumeration over disk and mounted packs, and the virtual-file queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "storefront/core/files/CFileSpec.h"
#include "storefront/core/memory/CNamedList.h"

struct CFileListEntry {
    CRefString m_name;
    uint32_t m_size = 0;
    uint64_t m_time = 0;

    static void* operator new(size_t n);
    static void operator delete(void* p, size_t n);
};

class CFileList : public CSortableNamedList, public CFileVisitor {
public:
    CFileList() = default;
    ~CFileList() override;

    // Forgets every entry, then lists what the file spec asks for; answers the count.
    uint32_t Scan(const CFileSpec& spec, uint32_t flags);

    const char* GetItemName(uint32_t i) const override { return m_items[i]->m_name.c_str(); }
    void GetItemNameString(CRefString& out, uint32_t i) const override { out = m_items[i]->m_name; }
    uint32_t GetCount() const override { return m_count; }
    void Clear() override;
    void Add(const char* name, const CFileInfo& info) override;
    bool Contains(const char* name) const override;  // without case

    const CRefString& GetName(uint32_t i) const { return m_items[i]->m_name; }
    const char* GetNameText(uint32_t i) const { return m_items[i]->m_name.c_str(); }
    uint32_t GetSize(uint32_t i) const { return m_items[i]->m_size; }
    uint64_t GetTime(uint32_t i) const { return m_items[i]->m_time; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    CFileListEntry** m_items = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    // The names folded to lower case, so that the add-once rule costs one look-up per name.
    std::unordered_set<std::string> m_keys;
};

// Rows of a fixed width; a name longer than the maximum ends the process ("Illegal file name").
class CFileNameTable : public CFileVisitor {
public:
    CFileNameTable(uint32_t rowWidth, uint32_t capacity, uint32_t maxNameLength, bool withSizes);
    ~CFileNameTable() override;
    CFileNameTable(const CFileNameTable&) = delete;
    CFileNameTable& operator=(const CFileNameTable&) = delete;

    uint32_t GetCount() const override { return m_count; }
    void Add(const char* name, const CFileInfo& info) override;
    bool Contains(const char* name) const override;

    const char* GetName(uint32_t i) const { return m_names + static_cast<size_t>(i) * m_rowWidth; }
    uint32_t GetSize(uint32_t i) const { return m_sizes ? m_sizes[i] : 0; }
    void SortNoCase();

private:
    char* m_names;
    uint32_t m_rowWidth;
    uint32_t m_capacity;
    uint32_t m_count = 0;
    uint32_t m_maxNameLength;
    uint32_t* m_sizes;
    std::unordered_set<std::string> m_keys;  // the names folded to lower case
};

// Reports every file the file spec asks for once: the disk walk first, then the mounted packs. With
// flags bit 32 the file spec's folder is taken as it stands, else below the data root, and names are
// reported relative to the data root. Answers the visitor's count.
uint32_t EnumerateFiles(CFileVisitor& visitor, const CFileSpec& spec, uint32_t flags);

// The folder word of cached downloads.
const char* GetCacheFolderName();

bool FileExistsOnDisk(const char* path, uint32_t mode);
bool VfsIsWritable(const char* path, uint32_t mode);
uint64_t VfsGetFileTime(const char* path, uint32_t mode, int which);
bool VfsSetFileTime(const char* path, uint64_t time, uint32_t mode, int which);
