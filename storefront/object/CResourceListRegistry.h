// The registry of every resource list: relocates them at start-up, releases their items at
// shut-down, and tells SaveObject which file holds an object.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/core/text/CRefString.h"
#include "storefront/object/CResourceList.h"

class CResourceListRegistry : public CNamedList {
public:
    struct Entry {
        CRefString m_Category;  // the list's title
        CRefString m_Folder;
        CResourceListBase* m_List = nullptr;
        CursorFactory m_CursorFactory = nullptr;
        uint8_t m_Flag = 0;
    };

    // Answers the new entry's index. The first call also adds the registry to SaveObject's resolvers.
    uint32_t Add(const char* category, const char* folder, CResourceListBase* list, CursorFactory factory,
                 uint8_t flag);
    // Gives every entry of the list that factory (lists registered while they were being made could
    // not name theirs yet).
    void SetCursorFactory(const CResourceListBase* list, CursorFactory factory);
    // Forgets every entry of a list that is going away.
    void Remove(const CResourceListBase* list);
    // Sets the registered folder as the location of every list registered with one.
    void RelocateAll();
    // Unloads the loaded items of every list, last registered first.
    void ReleaseAll();
    bool ResolveFileName(const CObject* object, CRefString& outFileName) const;

    uint32_t GetCount() const override { return static_cast<uint32_t>(m_Entries.size()); }
    const Entry& GetEntry(uint32_t i) const { return m_Entries[i]; }
    const char* GetItemName(uint32_t i) const override {
        return i < m_Entries.size() ? m_Entries[i].m_Category.c_str() : nullptr;
    }
    void GetItemNameString(CRefString& out, uint32_t i) const override;
    int32_t FindIndexByName(const CRefString& name, int32_t hint) const override;
    int32_t FindIndexByName(const char* name, int32_t hint) const override;

private:
    std::vector<Entry> m_Entries;
    bool m_ResolverAdded = false;
};

CResourceListRegistry& GetResourceListRegistry();
