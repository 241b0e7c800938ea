// One named setting that the distributor ships, and a named list of them.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/text/CRefString.h"
#include "storefront/object/CObject.h"
#include "storefront/object/ClassDeclare.h"

class CNameValuePair : public CObject {
    OM_DECLARE_CLASS(CNameValuePair)
public:
    CNameValuePair() { InitPropertyDefaults(); }
    CNameValuePair(const char* name, const char* value);
    ~CNameValuePair() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    const CRefString& GetName() const { return m_Name; }
    const CRefString& GetValue() const { return m_Value; }

private:
    CRefString m_Name;
    CRefString m_Value;
};

// The pairs of one list ("Application", "Channel" or "Kelvane"); the list owns them.
class CNameValuePairList {
public:
    CNameValuePairList() = default;
    ~CNameValuePairList();
    CNameValuePairList(const CNameValuePairList&) = delete;
    CNameValuePairList& operator=(const CNameValuePairList&) = delete;

    // Takes ownership of the pair.
    void Append(CNameValuePair* pair);
    uint32_t GetCount() const { return static_cast<uint32_t>(m_List.size()); }
    const CNameValuePair* GetAt(uint32_t i) const { return i < m_List.size() ? m_List[i] : nullptr; }

private:
    std::vector<CNameValuePair*> m_List;
};
