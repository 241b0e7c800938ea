// One named setting that the distributor ships, and a named list of them.
#pragma once

#include <cstdint>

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

// The pairs of one list ("Application", "Channel" or "Kelvane"), read from a "nameval.txt" file;
// the list owns them.
class CNameValuePairList : public CObject {
    OM_DECLARE_CLASS(CNameValuePairList)
public:
    CNameValuePairList() { InitPropertyDefaults(); }
    ~CNameValuePairList() override { DestroyProperties(); }
    CNameValuePairList(const CNameValuePairList&) = delete;
    CNameValuePairList& operator=(const CNameValuePairList&) = delete;
    static void Declare(CClassInfo* info);

    // Takes ownership of the pair.
    void Append(CNameValuePair* pair);
    uint32_t GetCount() const { return m_ListCount; }
    // Null past the end, and for an entry of the file that named no pair.
    const CNameValuePair* GetAt(uint32_t i) const;

private:
    CObject** m_List = nullptr;
    uint32_t m_ListCount = 0;
    uint32_t m_ListCapacity = 0;
};
