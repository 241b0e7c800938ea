// The setting record and the list record, with their properties in file order.
#include "storefront/frontend/CNameValuePair.h"

#include "storefront/object/CArrayProperty.h"
#include "storefront/object/CStringProperty.h"
#include "storefront/object/OwnedPointerArray.h"

CNameValuePair::CNameValuePair(const char* name, const char* value) {
    // Defaults are set first so that the given name and value are what the pair keeps.
    InitPropertyDefaults();
    m_Name.Set(name);
    m_Value.Set(value);
}

void CNameValuePair::Declare(CClassInfo* info) {
    info->AddProperty(new CStringProperty("Name", OM_FIELD(CNameValuePair, m_Name), 0, 1, "", nullptr));
    info->AddProperty(new CStringProperty("Value", OM_FIELD(CNameValuePair, m_Value), 0, 1, "", nullptr));
}
OM_IMPLEMENT_CLASS(CNameValuePair, CObject, 0.0f, &CNameValuePair::Declare)

namespace {

// Finds the array property that Declare registers under the same name, so the two spellings must
// match.
const CArrayProperty* PairArray() {
    return static_cast<const CArrayProperty*>(
        CNameValuePairList::GetStaticClassInfo()->FindProperty(CRefString("Name Value Pair List"), nullptr));
}

}  // namespace

void CNameValuePairList::Declare(CClassInfo* info) {
    AddOwnedPointerArray(info, "Name Value Pair List", OM_FIELD_OFFSET(CNameValuePairList, m_List),
                         OM_FIELD_OFFSET(CNameValuePairList, m_ListCount),
                         OM_FIELD_OFFSET(CNameValuePairList, m_ListCapacity), "m_List", "Name Value Pair",
                         CNameValuePair::GetStaticClassInfo());
}
OM_IMPLEMENT_CLASS(CNameValuePairList, CObject, 0.0f, &CNameValuePairList::Declare)

void CNameValuePairList::Append(CNameValuePair* pair) {
    if (!pair) return;
    const uint32_t at = m_ListCount;
    // SetCount may move m_List, so the slot is written only after growing: a list of 3 grows to 4
    // and the pair goes into slot 3. On failure the pair is deleted, since ownership was taken.
    if (!PairArray()->SetCount(this, at + 1)) {
        delete pair;
        return;
    }
    m_List[at] = pair;
}

const CNameValuePair* CNameValuePairList::GetAt(uint32_t i) const {
    // The class check keeps an entry of another type from being handed out as a pair.
    if (i >= m_ListCount || !m_List[i] || !m_List[i]->IsKindOf(CNameValuePair::GetStaticClassInfo())) return nullptr;
    return static_cast<const CNameValuePair*>(m_List[i]);
}
