// The object fuzz targets' record class, fatal hook and message-box stand-ins.
#include "tests/fuzz/ObjectFuzzSupport.h"

#include "platform/MessageBox.h"
#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CArrayProperty.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CListItemProperty.h"
#include "storefront/object/CObjectArrayProperty.h"
#include "storefront/object/CObjectPointerProperty.h"
#include "storefront/object/CStringProperty.h"
#include "storefront/object/ObjectFatal.h"

// Declare registers the record's properties with its class info; the array and object-array
// properties take the record's own count, capacity and pointer fields, so the reader sizes and
// fills them from the input.
void CFuzzRecord::Declare(CClassInfo* info) {
    auto* id = new CNamedIntProperty("Id", OM_FIELD(CFuzzRecord, m_Id), 0, 1, 0, nullptr, 0, 0);
    id->AddName(1, "One");
    info->AddProperty(id);
    info->AddProperty(new CIntProperty("Width", OM_FIELD(CFuzzRecord, m_Width), 0, 1, 64, nullptr, 0, 99999));
    info->AddProperty(new CFloatProperty("Scale", OM_FIELD(CFuzzRecord, m_Scale), 0, 1, 1.0f, nullptr, 0, 10, 1));
    info->AddProperty(new CBoolProperty("On", OM_FIELD(CFuzzRecord, m_On), 0, 1, 1, nullptr));
    info->AddProperty(new CFlagBitProperty("Bits", OM_FIELD(CFuzzRecord, m_Bits), 0, 6, 1, 0, nullptr));
    info->AddProperty(new CPointProperty("At", OM_FIELD(CFuzzRecord, m_At), 0, 1, 0, 0, nullptr));
    info->AddProperty(new CStringProperty("Text", OM_FIELD(CFuzzRecord, m_Text), 0, 1, "", nullptr));
    info->AddProperty(new CCharPointerProperty("Name", OM_FIELD(CFuzzRecord, m_Name), 0, 1, nullptr, nullptr));
    info->AddProperty(new CArrayProperty(
        "Ids", OM_FIELD(CFuzzRecord, m_IdCount), 0, OM_FIELD(CFuzzRecord, m_IdCapacity), 0,
        OM_FIELD(CFuzzRecord, m_Ids), 0, OM_FIELD_OFFSET(CFuzzRecord, m_Ids), 16, 0, "m_Ids", false,
        new CIntProperty("Id", 0, 4, 0, 1, 0, nullptr, 0, 0), 1, nullptr));
    // The element property is sized sizeof(CRefString), which matches the CRefString elements that
    // m_Lines points to.
    info->AddProperty(new CArrayProperty(
        "Lines", OM_FIELD(CFuzzRecord, m_LineCount), 0, 0, 0, 0, OM_FIELD(CFuzzRecord, m_Lines), 0,
        OM_FIELD_OFFSET(CFuzzRecord, m_Lines), 12, 0, "m_Lines", true,
        new CStringProperty("Line", 0, sizeof(CRefString), 0, 1, "", nullptr), 1, nullptr));
    // Unknown names join the list instead of ending the process, as the list's own report would.
    auto* blitType = new CListItemProperty("Blit Type", OM_FIELD(CFuzzRecord, m_BlitType), 0, &BlitTypes(), 1, nullptr,
                                           nullptr, 0);
    // Each unknown name the reader finds is added to the shared static list, so the list grows
    // from one input to the next until BeginFuzzInput trims it again.
    blitType->SetUseSecondaryFind(true);
    info->AddProperty(blitType);
    info->AddProperty(new CObjectPointerProperty("Leaf", OM_FIELD(CFuzzRecord, m_Leaf), 0,
                                                 CFuzzLeaf::GetStaticClassInfo(), 1, nullptr, nullptr));
    // Both "Leaf" and "Leaves" use CFuzzLeaf's class info, so the leaf class must be declared and
    // its info available before records are read.
    info->AddProperty(new CObjectArrayProperty(
        "Leaves", OM_FIELD(CFuzzRecord, m_LeafCount), 0, 0, 0, 0, OM_FIELD(CFuzzRecord, m_Leaves), 0,
        OM_FIELD_OFFSET(CFuzzRecord, m_Leaves), 12, 0, "m_Leaves", 0, CFuzzLeaf::GetStaticClassInfo(), 1, nullptr));
}

void CFuzzLeaf::Declare(CClassInfo* info) {
    info->AddProperty(new CIntProperty("Value", OM_FIELD(CFuzzLeaf, m_Value), 0, 1, 0, nullptr, -8, 7));
    info->AddProperty(new CStringProperty("Label", OM_FIELD(CFuzzLeaf, m_Label), 0, 1, "", nullptr));
}
OM_IMPLEMENT_CLASS(CFuzzLeaf, CObject, 0.0f, &CFuzzLeaf::Declare)
OM_IMPLEMENT_CLASS(CFuzzRecord, CObject, 1.0f, &CFuzzRecord::Declare)

CNamedValueList& CFuzzRecord::BlitTypes() {
    // The list is shared by every record and every input.
    static CNamedValueList list;
    // The list is filled only when it is empty, so it is filled on the first call, and a list
    // trimmed back to three is never filled twice.
    if (!list.GetCount()) {
        list.Add("Normal", 0);
        list.Add("Transparent Mask", 1);
        list.Add("Blend Black Bias", 2);
    }
    return list;
}

namespace {
// Discards both texts so that the fatal hook returns and the reader goes on to report its own
// failure.
void IgnoreFatal(const char*, const char*) {}
}  // namespace

void BeginFuzzInput() {
    SetObjectFatalHook(&IgnoreFatal);
    // Removes entries from the end until three are left. For example, if earlier inputs added two
    // unknown names, the count of 5 drops to 4 and then 3, leaving the original names in their
    // original order.
    CNamedValueList& list = CFuzzRecord::BlitTypes();
    while (list.GetCount() > 3) list.RemoveAt(list.GetCount() - 1);
}

// The harness has no window and no platform backend: message boxes go nowhere.
void ShowMessageBox(const char*, const char*) {}
// Gives the caller the fixed answer 1 whatever buttons were asked for, so code that waits on a
// choice carries on.
int MessageBoxA(HWND, const char*, const char*, UINT) { return 1; }
