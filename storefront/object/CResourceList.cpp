// Resource lists: location, scan, lazy loading, new items and the file of an item.
#include "storefront/object/CResourceList.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_set>

#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/CFileSpec.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CItemTreeSource.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CResourceListRegistry.h"
#include "storefront/object/ObjectFatal.h"
#include "storefront/object/ObjectSaving.h"
#include "storefront/object/ResourceFolders.h"

namespace {

// Collects the reported names; a name already reported (without case) is not reported again.
class CEntryCollector : public CFileVisitor {
public:
    // Appends to the list's own entry vector, so whatever the enumeration reports becomes the
    // list's items directly.
    explicit CEntryCollector(std::vector<std::unique_ptr<CResourceListEntry>>& entries) : m_entries(entries) {}
    uint32_t GetCount() const override { return static_cast<uint32_t>(m_entries.size()); }
    void Add(const char* name, const CFileInfo&) override {
        auto entry = std::make_unique<CResourceListEntry>();
        entry->m_Name = name;
        m_entries.push_back(std::move(entry));
        // The folded key lets Contains answer without regard to case; Add itself stores every name
        // it is given.
        m_keys.insert(Folded(name));
    }
    bool Contains(const char* name) const override { return m_keys.count(Folded(name)) != 0; }

private:
    // Lower-cases byte by byte through unsigned char, as tolower requires; a null name folds to
    // the empty key, e.g. "Forms/Main" becomes "forms/main".
    static std::string Folded(const char* name) {
        std::string key(name ? name : "");
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    }
    std::vector<std::unique_ptr<CResourceListEntry>>& m_entries;
    std::unordered_set<std::string> m_keys;
};

// A folder text with one "/" at its end, unless it is empty.
CRefString WithSeparator(const CRefString& folder) {
    CRefString out;
    out.AssignConcat(folder.c_str(), "");
    return out;
}

// Deletes one '-' at the start of the file-name part only, so "ui/-main" becomes "ui/main" while
// "ui-x/main" is left alone.
void RemoveLeadingDashOfFileName(CRefString& name) {
    const char* text = name.c_str();
    const char* file = GetFileNamePart(text);
    if (*file != '-') return;
    name.Delete(static_cast<uint32_t>(file - text), 1);
}

}  // namespace

CResourceListBase::CResourceListBase(CClassInfo* (*recordClass)(), const char* suffixWord, const char* title)
    : CResourceListBase(recordClass, suffixWord, title, true) {}

CResourceListBase::CResourceListBase(CClassInfo* (*recordClass)(), const char* suffixWord, const char* title,
                                     bool registerNow)
    : m_RecordClass(recordClass), m_SuffixWord(suffixWord ? suffixWord : ""), m_Title(title) {
    // The registry entry gets the folder "Resources" and no cursor factory; lists built with
    // registerNow false register later through SetLocation.
    if (registerNow) GetResourceListRegistry().Add(title, "Resources", this, nullptr, 0);
}

CRefString CResourceListBase::SuffixText() const {
    CRefString text;
    // For the suffix word "guiform.txt" this answers ".guiform.txt"; an empty word answers empty
    // text.
    if (*m_SuffixWord) {
        text = ".";
        text += m_SuffixWord;
    }
    return text;
}

CResourceListBase::~CResourceListBase() {
    // Leaves the registry before the items are freed, so ResolveFileName and RelocateAll stop
    // reaching this list.
    GetResourceListRegistry().Remove(this);
    ClearEntries();
}

void CResourceListBase::RunPendingScan() const {
    if (!m_Pending) return;
    auto* self = const_cast<CResourceListBase*>(this);
    // Cleared before Scan runs, so a read made during the scan does not start another one; the
    // const_cast lets const readers trigger the scan.
    self->m_Pending = 0;
    self->Scan();
}

uint32_t CResourceListBase::GetCount() const {
    RunPendingScan();
    return static_cast<uint32_t>(m_Entries.size());
}

const char* CResourceListBase::GetItemName(uint32_t i) const {
    RunPendingScan();
    return i < m_Entries.size() ? m_Entries[i]->m_Name.c_str() : nullptr;
}

void CResourceListBase::GetItemNameString(CRefString& out, uint32_t i) const {
    RunPendingScan();
    if (i < m_Entries.size()) out = m_Entries[i]->m_Name;
    else out.Empty();
}

int32_t CResourceListBase::FindIndexByName(const CRefString& name, int32_t hint) const {
    RunPendingScan();
    // The base class's search runs first; only when it fails are the aliases tried, without case,
    // answering the index each alias names.
    const int32_t found = CSortableNamedList::FindIndexByName(name, hint);
    if (found >= 0) return found;
    for (uint32_t i = 0; i < m_Aliases.GetCount(); ++i)
        if (m_Aliases.Get(i).m_name.CompareNoCase(name) == 0) return m_Aliases.Get(i).m_index;
    return -1;
}

CClassInfo* CResourceListBase::GetObjectClassInfo(uint32_t i) {
    CObject* object = GetAt(i);
    return object ? object->GetClassInfo() : nullptr;
}

CNamedListFolderTree* CResourceListBase::GetFolderTree() {
    RunPendingScan();
    return m_FolderTree.get();
}

void CResourceListBase::SetLocation(const char* title, const char* location, uint32_t flags) {
    // Only marks the scan; the folders are read on the next read of the list. A null title, as
    // RelocateAll passes, changes the location without touching the registration.
    m_Pending = 1;
    m_Location = location ? location : "";
    m_EnumerationFlags = flags;
    if (!title) return;
    // A menu session sets the location again each time; the list is registered under its title once.
    m_Title = title;
    if (m_RegisteredByTitle) return;
    if (IsRegisteredAs(title)) {
        // Registered while it was being made, when its own factory could not be asked for yet.
        m_RegisteredByTitle = 1;
        GetResourceListRegistry().SetCursorFactory(this, GetCursorFactory());
        return;
    }
    m_RegisteredByTitle = 1;
    // Registers with no folder text, so RelocateAll never relocates this entry.
    GetResourceListRegistry().Add(title, nullptr, this, GetCursorFactory(), 0);
}

bool CResourceListBase::IsRegisteredAs(const char* title) const {
    const CResourceListRegistry& registry = GetResourceListRegistry();
    for (uint32_t i = 0; i < registry.GetCount(); ++i) {
        const CResourceListRegistry::Entry& entry = registry.GetEntry(i);
        // Both the list pointer and the title must match, the title without case.
        if (entry.m_List == this && entry.m_Category.CompareNoCase(title) == 0) return true;
    }
    return false;
}

void CResourceListBase::SetTitle(const char* title, const char* folder) {
    m_Title = title;
    // Adds a new registry entry on every call, even when the list is registered already.
    GetResourceListRegistry().Add(title, folder, this, GetCursorFactory(), 0);
}

bool CResourceListBase::Enumerate(const CRefString& searchFolder, const char* extension) {
    CFileSpec spec;
    spec.SetNameAndExtension(searchFolder.c_str(), extension);
    spec.SetFlags(1);
    CEntryCollector collector(m_Entries);
    EnumerateFiles(collector, spec, m_EnumerationFlags);
    // Scan calls this on an emptied list, so the answer tells whether this enumeration found
    // anything.
    return !m_Entries.empty();
}

void CResourceListBase::Scan() {
    m_Scanned = 1;
    // The generation rises before the old entries are dropped, so holders of old indices can see
    // that they went stale.
    ++m_Generation;
    CRefString suffixText = SuffixText();
    ClearEntries();
    m_BaseFolder = m_Location;
    m_ScanFolder = m_Location;
    // A "|" splits the location: for "data|forms" the scan folder is "data/forms", while the base
    // folder, which is stripped from names and from which items load, is "data".
    const int32_t bar = m_Location.Find(u'|');
    if (bar >= 0) {
        m_Location.Mid(0, static_cast<uint32_t>(bar), m_BaseFolder);
        m_ScanFolder.ReplaceChar('|', '/');
    }
    CRefString searchFolder = WithSeparator(m_ScanFolder);
    CRefString namePrefix = WithSeparator(m_BaseFolder);
    // Cached copies are tried only when the list's own suffix found nothing; then the stripped
    // prefix and suffix follow the cache folder and the fallback word.
    if (!Enumerate(searchFolder, m_SuffixWord)) {
        // Compiled copies of the files, kept under the cache folder.
        searchFolder = WithSeparator(CacheFolderFor(m_ScanFolder.c_str()));
        namePrefix = WithSeparator(CacheFolderFor(m_BaseFolder.c_str()));
        suffixText = ".";
        suffixText += m_FallbackWord;
        Enumerate(searchFolder, m_FallbackWord);
    }
    // Each reported name loses its folder prefix and suffix text (both without case) and a leading
    // dash of its file part.
    for (auto& entry : m_Entries) {
        entry->m_Name.RemovePrefixNoCase(namePrefix);
        entry->m_Name.RemoveSuffixNoCase(suffixText);
        RemoveLeadingDashOfFileName(entry->m_Name);
    }
    // Stable sort without case; with fewer than two entries SetSorted is not called.
    if (m_Entries.size() >= 2) {
        std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const auto& a, const auto& b) {
            return a->m_Name.CompareNoCase(b->m_Name) < 0;
        });
        SetSorted(true);
    }
    // Walks backward so erasing leaves unvisited entries in place; of names equal without case
    // only the first in enumeration order stays.
    for (size_t i = m_Entries.size(); i-- > 1;) {
        if (m_Entries[i]->m_Name.CompareNoCase(m_Entries[i - 1]->m_Name) != 0) continue;
        delete m_Entries[i]->m_Object;
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_FolderTree = std::make_unique<CNamedListFolderTree>(this);
}

CObject* CResourceListBase::GetAt(uint32_t i) {
    RunPendingScan();
    // An empty list answers null; any index past the end falls back to item 0.
    if (m_Entries.empty()) return nullptr;
    if (i >= m_Entries.size()) i = 0;
    CResourceListEntry& entry = *m_Entries[i];
    // m_Loading is still set here only when this item's own load asked for itself, as when its
    // file refers to itself; that is made fatal instead of recursing.
    if (entry.m_Loading) {
        CRefString text("Got stuck in an infinite loop while trying to load \"");
        text += entry.m_Name;
        text += "\".  This is usually caused by that file refering to itself.  The actions in this file need to be "
                "re-scripted to go through a canned object or relay or some other indirect method";
        FatalObjectError("Fatal Error", text.c_str());
        return nullptr;
    }
    // A null object (never loaded, unloaded, or a failed read) is loaded now, so a failed file is
    // tried again on each call.
    if (!entry.m_Object) LoadEntry(i);
    entry.m_Stamp.Touch();
    return entry.m_Object;
}

void CResourceListBase::LoadEntry(uint32_t i) {
    if (i >= m_Entries.size()) return;
    CResourceListEntry& entry = *m_Entries[i];
    // Guards against reloading a present object and against re-entry during its own load.
    if (entry.m_Object || entry.m_Loading) return;
    entry.m_Loading = 1;
    CRefString path;
    MakePath(path, m_BaseFolder.c_str(), entry.m_Name.c_str());
    const char* text = path.c_str();
    const char* file = GetFileNamePart(text);
    // The folder part ends one character before the file name; a path with no folder loads with an
    // empty folder.
    if (file != text) {
        const CRefString folder(text, static_cast<uint32_t>(file - text - 1));
        entry.m_Object = LoadFile(folder.c_str(), file, &entry.m_Object);
    } else {
        entry.m_Object = LoadFile("", file, &entry.m_Object);
    }
    // Cleared even when the read failed, so a later GetAt can try again.
    entry.m_Loading = 0;
    entry.m_Stamp.ResetRecent();
}

CObject* CResourceListBase::LoadFile(const char* folderPart, const char* fileName, CObject** outObject) {
    CRefString path;
    path.AssignConcat3(folderPart, fileName, SuffixText().c_str());
    // m_RecordClass is called to give the class the file is read as.
    return CreateObjectFromFile(path.c_str(), 0, true, outObject, m_RecordClass());
}

void CResourceListBase::GetFileOfEntry(uint32_t i, CRefString& outPath) const {
    RunPendingScan();
    // An index out of range still yields a path, with an empty item name.
    outPath.AssignConcat3(m_BaseFolder.c_str(), i < m_Entries.size() ? m_Entries[i]->m_Name.c_str() : "",
                          SuffixText().c_str());
}

void CResourceListBase::PrepareItem(uint32_t i) {
    RunPendingScan();
    // An index out of range does nothing here, unlike GetAt's fall-back to item 0.
    if (i < m_Entries.size()) GetAtAndFixUp(i);
}

CObject* CResourceListBase::GetAtAndFixUp(uint32_t i) {
    RunPendingScan();
    if (m_Entries.empty()) return nullptr;
    // Same clamping as GetAt, done first so StateB lands on the item GetAt returns.
    if (i >= m_Entries.size()) i = 0;
    m_Entries[i]->m_Stamp.m_StateB = 1;
    CObject* object = GetAt(i);
    CResourceListEntry& entry = *m_Entries[i];
    // StateC stays clear when no object came back, so a later call that does load it runs the
    // fix-up; ClearStates clears it to allow another.
    if (entry.m_Stamp.m_StateC || !object) return object;
    entry.m_Stamp.m_StateC = 1;
    object->PostLoadFixup();
    return object;
}

int32_t CResourceListBase::CreateNew(const CRefString& name) {
    RunPendingScan();
    CRefString itemName(name);
    // E.g. "main.guiform.txt" in a list with suffix word "guiform.txt" is named "main".
    itemName.RemoveSuffixNoCase(SuffixText());
    CClassInfo* record = m_RecordClass();
    CObject* object = record ? record->CreateInstance(0, 0xFFFFFFFFu) : nullptr;
    // Nothing is added when the record class is missing or makes no object.
    if (!object) return -1;
    object->ResetToDefaults();
    auto entry = std::make_unique<CResourceListEntry>();
    entry->m_Name = itemName;
    entry->m_Object = object;
    m_Entries.push_back(std::move(entry));
    // Appended at the end, so the list is no longer known to be sorted, and the generation rises
    // as after a scan.
    SetSorted(false);
    ++m_Generation;
    m_FolderTree = std::make_unique<CNamedListFolderTree>(this);
    // The entry exists before SaveObject, so GetFileOfObject can already find the object's file.
    SaveObject(object);
    return static_cast<int32_t>(m_Entries.size() - 1);
}

bool CResourceListBase::GetFileOfObject(const CObject* object, CRefString& outPath) const {
    // No answer while a scan is pending, or for an object not of the list's record class.
    if (m_Pending || !object || !object->IsKindOf(m_RecordClass())) return false;
    const int32_t index = IndexOfObject(object);
    if (index < 0) return false;
    GetFileOfEntry(static_cast<uint32_t>(index), outPath);
    return true;
}

int32_t CResourceListBase::IndexOfObject(const CObject* object) const {
    if (m_Pending) return -1;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i]->m_Object == object) return static_cast<int32_t>(i);
    return -1;
}

void CResourceListBase::Unload(uint32_t i) {
    RunPendingScan();
    if (i >= m_Entries.size() || !m_Entries[i]->m_Object) return;
    CResourceListEntry& entry = *m_Entries[i];
    delete entry.m_Object;
    entry.m_Object = nullptr;
    // The stamp and m_Loading are reset, so a later GetAt reloads the file and GetAtAndFixUp fixes
    // the new object up anew.
    entry.m_Stamp.ClearFlags();
    entry.m_Loading = 0;
}

void CResourceListBase::ClearStates() {
    // Clears only StateB and StateC; StateA and loaded objects stay.
    for (auto& entry : m_Entries) entry->m_Stamp.m_StateB = entry->m_Stamp.m_StateC = 0;
}

void CResourceListBase::ClearEntries() {
    // Each entry's object is owned and deleted here; the unique_ptr frees the entry itself.
    while (!m_Entries.empty()) {
        delete m_Entries.back()->m_Object;
        m_Entries.pop_back();
    }
}
