// The resource-list registry.
#include "storefront/object/CResourceListRegistry.h"

#include "storefront/object/ObjectSaving.h"

namespace {

// Adapts the registry to the free-function form that AddFileNameResolver takes.
bool ResolveThroughRegistry(const CObject* object, CRefString& outFileName) {
    return GetResourceListRegistry().ResolveFileName(object, outFileName);
}

}  // namespace

CResourceListRegistry& GetResourceListRegistry() {
    // A function-local static is made on first call, so lists that are static objects elsewhere
    // can register during static initialization whatever the order.
    static CResourceListRegistry registry;
    return registry;
}

uint32_t CResourceListRegistry::Add(const char* category, const char* folder, CResourceListBase* list,
                                    CursorFactory factory, uint8_t flag) {
    // Only the first Add installs the resolver. Entries are appended without a duplicate check, so
    // one list may own several.
    if (!m_ResolverAdded) {
        m_ResolverAdded = true;
        AddFileNameResolver(&ResolveThroughRegistry);
    }
    Entry entry;
    entry.m_Category = category ? category : "";
    entry.m_Folder = folder ? folder : "";
    entry.m_List = list;
    entry.m_CursorFactory = factory;
    entry.m_Flag = flag;
    m_Entries.push_back(entry);
    return static_cast<uint32_t>(m_Entries.size() - 1);
}

void CResourceListRegistry::SetCursorFactory(const CResourceListBase* list, CursorFactory factory) {
    for (Entry& entry : m_Entries)
        if (entry.m_List == list) entry.m_CursorFactory = factory;
}

void CResourceListRegistry::Remove(const CResourceListBase* list) {
    // Walks backward so that erasing does not skip the entry after each removed one.
    for (size_t i = m_Entries.size(); i-- > 0;)
        if (m_Entries[i].m_List == list) m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
}

void CResourceListRegistry::RelocateAll() {
    // Entries with empty folder text are skipped; SetLocation with a null title adds no entries,
    // so m_Entries does not grow during this loop.
    for (const Entry& entry : m_Entries)
        if (entry.m_List && entry.m_Folder.HasText()) entry.m_List->SetLocation(nullptr, entry.m_Folder.c_str(), 0);
}

void CResourceListRegistry::ReleaseAll() {
    for (size_t i = m_Entries.size(); i-- > 0;)
        if (m_Entries[i].m_List) UnloadLoadedItems(*m_Entries[i].m_List);
}

bool CResourceListRegistry::ResolveFileName(const CObject* object, CRefString& outFileName) const {
    // The first list that claims the object wins.
    for (const Entry& entry : m_Entries)
        if (entry.m_List && entry.m_List->GetFileOfObject(object, outFileName)) return true;
    return false;
}

void CResourceListRegistry::GetItemNameString(CRefString& out, uint32_t i) const {
    if (i < m_Entries.size()) out = m_Entries[i].m_Category;
    else out.Empty();
}

int32_t CResourceListRegistry::FindIndexByName(const CRefString& name, int32_t) const {
    // The hint is ignored; the first category equal without case wins.
    for (uint32_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].m_Category.CompareNoCase(name) == 0) return static_cast<int32_t>(i);
    return -1;
}

int32_t CResourceListRegistry::FindIndexByName(const char* name, int32_t hint) const {
    return FindIndexByName(CRefString(name ? name : ""), hint);
}
