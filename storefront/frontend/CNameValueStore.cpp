// Building and searching the merged settings store.
#include "storefront/frontend/CNameValueStore.h"

#include "storefront/frontend/CNameValuePair.h"

CNameValueStore& CNameValueStore::Instance() {
    static CNameValueStore store;
    return store;
}

void CNameValueStore::Build(const ListLookup& lookup) {
    m_Pairs.clear();
    // Marked built even without a lookup or any lists, so an empty result is not built again at
    // the next query.
    m_Built = true;
    if (!lookup) return;
    static const char* const kPrecedence[] = {"Application", "Channel", "Kelvane"};
    for (const char* name : kPrecedence) {
        const CNameValuePairList* list = lookup(name);
        if (!list) continue;
        // Add keeps the first pair of a name, so list order sets precedence: "Price" in both
        // "Channel" and "Kelvane" yields the Channel value.
        for (uint32_t i = 0; i < list->GetCount(); ++i) Add(list->GetAt(i));
    }
}

void CNameValueStore::Clear() {
    m_Pairs.clear();
    m_Built = false;
}

void CNameValueStore::Add(const CNameValuePair* pair) {
    if (!pair) return;
    for (const CNameValuePair* held : m_Pairs)
        if (held->GetName().CompareNoCase(pair->GetName()) == 0) return;
    m_Pairs.push_back(pair);
}

bool CNameValueStore::Find(const char* name, CRefString& value) const {
    if (!name) return false;
    for (const CNameValuePair* held : m_Pairs) {
        if (held->GetName().CompareNoCase(name) == 0) {
            value = held->GetValue();
            return true;
        }
    }
    // A null or unmatched name leaves value untouched.
    return false;
}
