// Ordered lists of named items found by name without case: the abstract named list with its
// lookup rules and fatal not-found report, the sortable list, the constant-table list, the
// growable named-value list and the owned string array.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storefront/core/text/CRefString.h"

class CObject;
class CClassInfo;
class CNamedListFolderTree;

class CNamedList {
public:
    CNamedList() = default;
    virtual ~CNamedList();
    CNamedList(const CNamedList&) = delete;
    CNamedList& operator=(const CNamedList&) = delete;

    virtual const char* GetItemName(uint32_t i) const = 0;
    virtual void GetItemNameString(CRefString& out, uint32_t i) const = 0;
    virtual const CRefString& GetItemText(uint32_t i) const;
    virtual void GetItemDisplayName(CRefString& out, uint32_t i) const { GetItemNameString(out, i); }
    virtual void SetItemText(uint32_t, const CRefString&) {}
    virtual int32_t FindIndexByName(const CRefString& name, int32_t hint) const = 0;
    virtual int32_t FindIndexByName(const char* name, int32_t hint) const = 0;
    // The index of the item; when it is absent the process ends with a report naming the list.
    virtual int32_t FindIndexOrFail(const CRefString& name, int32_t hint) const;
    virtual int32_t FindIndexOrFail(const char* name, int32_t hint) const;
    virtual void GetTitle(CRefString& out) const { out.Empty(); }
    virtual const char* GetFolder() const { return nullptr; }
    virtual bool HasObjects() const { return false; }
    virtual CObject* GetObject(uint32_t) { return nullptr; }
    virtual CClassInfo* GetObjectClassInfo(uint32_t) { return nullptr; }
    virtual bool IsItemLoaded(uint32_t) const { return false; }
    virtual bool IsItemLoading(uint32_t) const { return false; }
    virtual CNamedListFolderTree* GetFolderTree() { return nullptr; }
    virtual void PrepareItem(uint32_t) {}
    virtual void Clear() {}
    virtual int32_t AddItem(const CRefString&) { return -1; }
    virtual int32_t AddItem(const char*) { return -1; }
    virtual void RemoveAt(uint32_t) {}
    virtual void SwapItems(uint32_t, uint32_t) {}
    virtual uint32_t GetCount() const = 0;
    virtual bool IsItemEnabled(uint32_t) const { return true; }
    virtual void SetItemEnabled(uint32_t, bool) {}
    virtual bool IsItemAvailable(uint32_t) const { return true; }
    // Over a list sorted by name; hint is -1 or an index below the count.
    virtual int32_t BinarySearch(const CRefString& key, int32_t hint) const;
    virtual int32_t BinarySearch(const char* key, int32_t hint) const;
    virtual int32_t FindSorted(const CRefString& key, int32_t hint) const;
    virtual int32_t FindSorted(const char* key, int32_t hint) const;
    // The first item whose file-name part equals the key's file-name part.
    virtual int32_t FindByFileName(const CRefString& key) const;
    virtual int32_t FindByFileName(const char* key) const;

    // Assigned on first request from a process-wide counter starting at 0.
    int32_t GetUniqueId();
    // Two items with the same file-name part end the process with a report.
    void CheckDuplicateNames() const;

    // The object file being read, named in not-found reports ("Program.EXE" until one is read).
    static CRefString& CurrentObjectFileName();

private:
    [[noreturn]] void ReportMissing(const char* key) const;

    int32_t m_uniqueId = -1;
};

// A list that may be kept sorted by name; sorted lists are searched by bisection.
class CSortableNamedList : public CNamedList {
public:
    using CNamedList::FindIndexByName;
    int32_t FindIndexByName(const CRefString& name, int32_t hint) const override;
    int32_t FindIndexByName(const char* name, int32_t hint) const override;
    // The hinted item, then every item from 0, then the file-name part match.
    int32_t FindIndexLinear(const CRefString& key, int32_t hint) const;

    void SetSorted(bool sorted) { m_sorted = sorted ? 1 : 0; }
    bool IsSorted() const { return m_sorted != 0; }

private:
    uint8_t m_sorted = 0;
};

// One row of a constant name table; a table ends with a row whose name is null.
struct CStaticNameRow {
    int32_t value;
    const char* name;
    const char* altName;
};

// A view of a constant table; it neither copies nor frees the table.
class CStaticNameList : public CNamedList {
public:
    explicit CStaticNameList(const CStaticNameRow* table);

    const char* GetItemName(uint32_t i) const override { return m_table[i].name; }
    void GetItemNameString(CRefString& out, uint32_t i) const override;
    // The string form finds nothing: static lists are searched with text keys.
    int32_t FindIndexByName(const CRefString&, int32_t) const override { return -1; }
    int32_t FindIndexByName(const char* name, int32_t hint) const override;
    uint32_t GetCount() const override { return m_count; }
    int32_t GetValue(uint32_t i) const { return m_table[i].value; }

private:
    const CStaticNameRow* m_table;
    uint32_t m_count = 0;
};

// An entry of a named-value list, from the block allocator.
struct CNamedValueEntry {
    CRefString m_name;
    CRefString m_text;
    uint8_t m_enabled = 1;
    int32_t m_value = 0;

    static void* operator new(size_t n);
    static void operator delete(void* p, size_t n);
};

class CNamedValueList : public CNamedList {
public:
    CNamedValueList() = default;
    ~CNamedValueList() override;

    const char* GetItemName(uint32_t i) const override;  // null past the end
    void GetItemNameString(CRefString& out, uint32_t i) const override { out = m_items[i]->m_name; }
    const CRefString& GetItemText(uint32_t i) const override { return m_items[i]->m_text; }
    void SetItemText(uint32_t i, const CRefString& text) override { m_items[i]->m_text = text; }
    int32_t FindIndexByName(const CRefString& name, int32_t hint) const override;
    int32_t FindIndexByName(const char* name, int32_t hint) const override;
    void Clear() override;
    int32_t AddItem(const CRefString& name) override;
    int32_t AddItem(const char* name) override;
    void RemoveAt(uint32_t i) override;
    void SwapItems(uint32_t i, uint32_t j) override;
    uint32_t GetCount() const override { return m_count; }
    bool IsItemEnabled(uint32_t i) const override { return m_items[i]->m_enabled != 0; }
    void SetItemEnabled(uint32_t i, bool on) override { m_items[i]->m_enabled = on ? 1 : 0; }
    virtual CNamedValueEntry* GetEntry(uint32_t i) const { return m_items[i]; }
    virtual int32_t FindByValue(int32_t value) const;

    int32_t Add(const char* name, int32_t value);
    int32_t GetValue(uint32_t i) const { return m_items[i]->m_value; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    int32_t Append(CNamedValueEntry* entry);

    CNamedValueEntry** m_items = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

// Owned {name, index} records: the alias table of resource lists.
class CStringArray {
public:
    struct Record {
        CRefString m_name;
        int32_t m_index = 0;
        static void* operator new(size_t n);
        static void operator delete(void* p, size_t n);
    };

    CStringArray() = default;
    ~CStringArray();
    CStringArray(const CStringArray&) = delete;
    CStringArray& operator=(const CStringArray&) = delete;

    int32_t Add(const CRefString& name, int32_t index);
    void RemoveAt(uint32_t i);
    void Clear();
    uint32_t GetCount() const { return m_count; }
    const Record& Get(uint32_t i) const { return *m_items[i]; }

private:
    Record** m_items = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

// The growth rule of the library's growable lists: the larger of count + 1 and capacity x 1.2.
uint32_t GrownCapacity(uint32_t count, uint32_t capacity);
