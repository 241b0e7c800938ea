// The active identifiers.
#include "storefront/object/CActiveIds.h"

#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObject.h"
#include "storefront/object/CProperty.h"

namespace {

// The slot starts as changed, so the first Instance call fills the ids even when no list was ever
// set; all references are then null.
struct VersionListSlot {
    CNamedList* m_List = nullptr;
    bool m_Changed = true;  // the records held were taken from another list, or none yet
};

// A function-local static makes the slot exist whichever of SetVersionList or Instance runs first.
VersionListSlot& VersionList() {
    static VersionListSlot slot;
    return slot;
}

// A null list or an absent name gives null, which NumberOf turns into 0.
CObject* RecordNamed(CNamedList* versions, const char* name) {
    if (!versions) return nullptr;
    const int32_t index = versions->FindIndexByName(name, -1);
    return index >= 0 ? versions->GetObject(static_cast<uint32_t>(index)) : nullptr;
}

}  // namespace

// The refill is lazy: a list given to SetVersionList is read on the next Instance call, not when
// it is set.
CActiveIds& CActiveIds::Instance() {
    static CActiveIds ids;
    VersionListSlot& slot = VersionList();
    if (slot.m_Changed) {
        slot.m_Changed = false;
        ids.Fill(slot.m_List);
    }
    return ids;
}

void CActiveIds::SetVersionList(CNamedList* versions) {
    VersionListSlot& slot = VersionList();
    slot.m_List = versions;
    slot.m_Changed = true;
}

void CActiveIds::Fill(CNamedList* versions) {
    m_Kelvane = RecordNamed(versions, "Kelvane");
    m_Application = RecordNamed(versions, "Application");
    m_Channel = RecordNamed(versions, "Channel");
}

// Finds the record's "Version Number" property, renders it as text and converts the text to an
// integer. A null record or a missing property gives 0.
uint32_t CActiveIds::NumberOf(const CObject* record) {
    if (!record) return 0;
    const CProperty* number = record->GetClassInfo()->FindProperty(CRefString("Version Number"), nullptr);
    if (!number) return 0;
    CRefString text;
    number->ValueToText(record, text);
    return static_cast<uint32_t>(text.ToInt());
}

CRefString CActiveIds::GetKelvaneIdText() const {
    CRefString text;
    text.Format("%u", GetKelvaneId());
    return text;
}

CRefString CActiveIds::GetApplicationIdText() const {
    CRefString text;
    text.Format("%u", GetApplicationId());
    return text;
}

CRefString CActiveIds::GetChannelIdText() const {
    CRefString text;
    text.Format("%u", GetChannelId());
    return text;
}
