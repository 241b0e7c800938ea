// The merged view of the distributor's settings: "Application" over "Channel" over "Kelvane".
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "storefront/core/text/CRefString.h"

class CNameValuePair;
class CNameValuePairList;

class CNameValueStore {
public:
    // Finds a list by its name; null when there is none.
    using ListLookup = std::function<const CNameValuePairList*(const char* listName)>;

    CNameValueStore() = default;
    CNameValueStore(const CNameValueStore&) = delete;
    CNameValueStore& operator=(const CNameValueStore&) = delete;

    // The process's store, filled from the name-value list files at the first query after
    // omdll_Initialize and emptied by omdll_ShutDown (which releases the lists it points into).
    static CNameValueStore& Instance();

    // Takes the pairs of "Application", then "Channel", then "Kelvane".
    void Build(const ListLookup& lookup);
    bool IsBuilt() const { return m_Built; }
    // Forgets every pair; the next query builds again.
    void Clear();

    // Appends the pair unless one of the same name (without regard to case) is held.
    void Add(const CNameValuePair* pair);
    // The value of the first pair whose name equals the name without regard to case.
    bool Find(const char* name, CRefString& value) const;
    uint32_t GetCount() const { return static_cast<uint32_t>(m_Pairs.size()); }

private:
    std::vector<const CNameValuePair*> m_Pairs;  // not owned: the lists own them
    bool m_Built = false;
};
