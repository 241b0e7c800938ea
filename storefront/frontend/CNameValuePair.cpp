// The setting record's properties, in file order.
#include "storefront/frontend/CNameValuePair.h"

#include "storefront/object/CStringProperty.h"

CNameValuePair::CNameValuePair(const char* name, const char* value) {
    InitPropertyDefaults();
    m_Name.Set(name);
    m_Value.Set(value);
}

void CNameValuePair::Declare(CClassInfo* info) {
    info->AddProperty(new CStringProperty("Name", OM_FIELD(CNameValuePair, m_Name), 0, 1, "", nullptr));
    info->AddProperty(new CStringProperty("Value", OM_FIELD(CNameValuePair, m_Value), 0, 1, "", nullptr));
}
OM_IMPLEMENT_CLASS(CNameValuePair, CObject, 0.0f, &CNameValuePair::Declare)

CNameValuePairList::~CNameValuePairList() {
    for (CNameValuePair* pair : m_List) delete pair;
}

void CNameValuePairList::Append(CNameValuePair* pair) {
    if (pair) m_List.push_back(pair);
}
