// Resource lists: the catalogue of the objects of one record class that live in text object files
// below a folder, one item per file, each read on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/core/text/CRefString.h"
#include "storefront/object/CUsageStamp.h"

class CClassInfo;
class CItemTreeSource;
class CLoadableInterface;
class CNamedListFolderTree;
class CObject;

// Makes a cursor that plays one item of a list (lists of playable items offer one).
using CursorFactory = CLoadableInterface* (*)(CItemTreeSource* source, uint32_t index);

struct CResourceListEntry {
    CRefString m_Name;
    CObject* m_Object = nullptr;  // owned; null while not loaded
    uint8_t m_Loading = 0;
    CUsageStamp m_Stamp;
};

// All of a resource list but its record class, which the template below supplies.
class CResourceListBase : public CSortableNamedList, public CUnloadableList {
public:
    // The title is not copied. The list registers itself with the resource-list registry under its
    // title and the folder "Resources".
    CResourceListBase(CClassInfo* (*recordClass)(), const char* suffixWord, const char* title);
    ~CResourceListBase() override;

    // Named list. Operations that read items run a pending scan first.
    const char* GetItemName(uint32_t i) const override;
    void GetItemNameString(CRefString& out, uint32_t i) const override;
    using CSortableNamedList::FindIndexByName;
    int32_t FindIndexByName(const CRefString& name, int32_t hint) const override;
    void GetTitle(CRefString& out) const override { out = m_Title ? m_Title : ""; }
    const char* GetFolder() const override { return m_BaseFolder.c_str(); }
    bool HasObjects() const override { return true; }
    CObject* GetObject(uint32_t i) override { return GetAt(i); }
    CClassInfo* GetObjectClassInfo(uint32_t i) override;
    bool IsItemLoaded(uint32_t i) const override { return i < m_Entries.size() && m_Entries[i]->m_Object; }
    bool IsItemLoading(uint32_t i) const override { return i < m_Entries.size() && m_Entries[i]->m_Loading; }
    CNamedListFolderTree* GetFolderTree() override;
    // The named-list hook for "this item is in use": GetAtAndFixUp for an index inside the list.
    void PrepareItem(uint32_t i) override;
    void Clear() override { ClearEntries(); }
    int32_t AddItem(const CRefString& name) override { return CreateNew(name); }
    int32_t AddItem(const char*) override { return -1; }
    uint32_t GetCount() const override;

    // Items.
    CUsageStamp* GetUsageStamp(uint32_t i) { return i < m_Entries.size() ? &m_Entries[i]->m_Stamp : nullptr; }
    // The item's object, loaded on demand; an index past the end stands for the first item; null for
    // an empty list or a file that did not read (the next call tries again).
    CObject* GetAt(uint32_t i);
    // GetAt that also marks the item used and, the first time after it was loaded, runs the object's
    // post-load fix-up (once, however often it is asked for).
    CObject* GetAtAndFixUp(uint32_t i);
    void Unload(uint32_t i) override;
    void ClearStates();
    bool GetStateB(uint32_t i) const { return i < m_Entries.size() && m_Entries[i]->m_Stamp.m_StateB; }
    bool GetStateA(uint32_t i) const { return i < m_Entries.size() && m_Entries[i]->m_Stamp.m_StateA; }
    void SetStateA(uint32_t i, bool on) {
        if (i < m_Entries.size()) m_Entries[i]->m_Stamp.m_StateA = on ? 1 : 0;
    }
    CClassInfo* GetItemClassInfo() const { return m_RecordClass(); }
    bool GetFileOfObject(const CObject* object, CRefString& outPath) const;
    // -1 while a scan is pending (the entries are about to be replaced).
    int32_t IndexOfObject(const CObject* object) const;
    bool IsScanned() const override { return !m_Pending; }
    // Marks the list for a scan of the location on next use; with a title, registers it (once).
    void SetLocation(const char* title, const char* location, uint32_t flags);
    void SetTitle(const char* title, const char* folder);
    void LoadEntry(uint32_t i);
    virtual CObject* LoadFile(const char* folderPart, const char* fileName, CObject** outObject);
    virtual CursorFactory GetCursorFactory() const { return nullptr; }
    virtual void GetFileOfEntry(uint32_t i, CRefString& outPath) const;
    void ClearEntries();
    // Appends an item of the record class at its defaults, named without the list's suffix, and
    // saves it to its file; answers the new index (-1 when the class makes no object).
    int32_t CreateNew(const CRefString& name);

    const CRefString& GetBaseFolder() const { return m_BaseFolder; }
    const char* GetSuffixWord() const { return m_SuffixWord; }
    // Rises at each scan: holders of item indices or cursors compare it to see that they went stale.
    uint32_t GetGeneration() const { return m_Generation; }

protected:
    // For lists that register themselves later, with their title, through SetLocation (a list that
    // hands out cursors registers its cursor factory only once it is fully made).
    CResourceListBase(CClassInfo* (*recordClass)(), const char* suffixWord, const char* title, bool registerNow);
    void RunPendingScan() const;
    // The suffix word of the compiled copies looked for under "Cache" when the folder holds no
    // file of the list's own suffix ("property" unless changed). Not copied.
    void SetFallbackSuffix(const char* word) { m_FallbackWord = word ? word : ""; }
    // "." and the suffix word; empty for an empty word (such a list takes every file).
    CRefString SuffixText() const;

private:
    // Whether the registry holds this list under that title already (lists registered at
    // construction are not registered again by a SetLocation with the same title).
    bool IsRegisteredAs(const char* title) const;
    void Scan();
    bool Enumerate(const CRefString& searchFolder, const char* extension);

    CClassInfo* (*m_RecordClass)();
    const char* m_SuffixWord;
    const char* m_FallbackWord = "property";
    CStringArray m_Aliases;
    std::vector<std::unique_ptr<CResourceListEntry>> m_Entries;
    CRefString m_BaseFolder;
    CRefString m_ScanFolder;
    const char* m_Title;
    std::unique_ptr<CNamedListFolderTree> m_FolderTree;
    uint8_t m_Scanned = 0;
    uint8_t m_Pending = 0;
    uint8_t m_RegisteredByTitle = 0;
    CRefString m_Location;
    uint32_t m_EnumerationFlags = 0;
    uint32_t m_Generation = 0;
};

// One list per record class, a process-wide static object:
//   CResourceList<CForm> g_GuiForms("guiform.txt", "GUI Forms");
template <class TRecord>
class CResourceList : public CResourceListBase {
public:
    CResourceList(const char* suffixWord, const char* title)
        : CResourceListBase(&TRecord::GetStaticClassInfo, suffixWord, title) {}

    TRecord* GetRecord(uint32_t i) { return static_cast<TRecord*>(GetAt(i)); }
};
