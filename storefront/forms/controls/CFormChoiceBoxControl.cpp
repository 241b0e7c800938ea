// The choice-box control: one item per "Choice List" entry, valued by its index.
#include "storefront/forms/controls/CFormChoiceBoxControl.h"

#include "storefront/forms/FormProperties.h"
#include "storefront/object/CObjectArrayProperty.h"
#include "storefront/object/CStringProperty.h"
#include "storefront/toolkit/controls/CJComboBox.h"

void CFormChoiceBoxSelection::Declare(CClassInfo* info) {
    AddString(info, "Selection", OM_FIELD_OFFSET(CFormChoiceBoxSelection, m_Selection));
}
OM_IMPLEMENT_CLASS(CFormChoiceBoxSelection, CObject, 1.0f, &CFormChoiceBoxSelection::Declare)

void CFormChoiceBoxControl::Declare(CClassInfo* info) {
    AddRangedInt(info, "Control Width", OM_FIELD_OFFSET(CFormChoiceBoxControl, m_ControlWidth), 30, 0, 99999);
    // The list's pointer, count and capacity are bound to the three members declared for them, and
    // each element is a CFormChoiceBoxSelection.
    info->AddProperty(new CObjectArrayProperty(
        "Choice List", OM_FIELD(CFormChoiceBoxControl, m_ChoiceCount), 0, OM_FIELD(CFormChoiceBoxControl, m_ChoiceCapacity),
        0, OM_FIELD(CFormChoiceBoxControl, m_ChoiceList), 0, OM_FIELD_OFFSET(CFormChoiceBoxControl, m_ChoiceList),
        sizeof(void*) + 2 * sizeof(uint32_t), 0, "m_ChoiceList", 0, CFormChoiceBoxSelection::GetStaticClassInfo(), 1,
        nullptr));
    AddRangedInt(info, "Default Selection", OM_FIELD_OFFSET(CFormChoiceBoxControl, m_DefaultSelection), 0, 0, 99999);
}
OM_IMPLEMENT_CLASS(CFormChoiceBoxControl, CFormControl, 1.0f, &CFormChoiceBoxControl::Declare)

CFormChoiceBoxControl::~CFormChoiceBoxControl() {
    DestroyWidget();
    DestroyProperties();
}

void CFormChoiceBoxControl::PostLoadFixup() {
    CFormControl::PostLoadFixup();
    m_CurrentSelection = m_DefaultSelection;
}

// An index past the count answers a shared empty string instead of reading outside the list.
const CRefString& CFormChoiceBoxControl::GetChoice(uint32_t i) const {
    static const CRefString kNone;
    return i < m_ChoiceCount ? m_ChoiceList[i].GetSelection() : kNone;
}

CJWindow* CFormChoiceBoxControl::Create(CJWindow*, CJWindow* parent, int32_t*) {
    // Items are rebuilt at each Create so substituted texts appear; each item's value is its index
    // in the list.
    m_Items.Clear();
    for (uint32_t i = 0; i < m_ChoiceCount; ++i) m_Items.Add(m_ChoiceList[i].GetSelection().c_str(), static_cast<int32_t>(i));
    m_Widget = new CJChoiceBox(parent, m_ControlWidth);
    m_Widget->SetPartStyles(4, 5);
    m_Widget->SetPartFlag(0);
    m_Widget->SetItems(&m_Items, nullptr);
    parent->AddChild(m_Widget, 5, nullptr, GetX(), GetY(), kPlacePixels);
    UpdateWidget();
    return m_Widget;
}

void CFormChoiceBoxControl::UpdateWidget() {
    if (!m_Widget) return;
    MoveWidgetToPosition(m_Widget);
    // The selection is restored from m_CurrentSelection each time the widget is created or
    // updated.
    m_Widget->SetSelection(m_CurrentSelection, true);
}

void CFormChoiceBoxControl::ReadBack() {
    if (!m_Widget) return;
    const ItemHandle item = m_Widget->GetCurrentItem();
    // Only an item in [0, count) is taken; a negative handle or one past the list keeps the
    // previous selection, e.g. with 3 choices an item of 5 is ignored.
    if (item >= 0 && static_cast<uint64_t>(item) < m_ChoiceCount) m_CurrentSelection = static_cast<int32_t>(item);
}

// Gives the live selection while a widget exists, otherwise the one saved last.
int32_t CFormChoiceBoxControl::GetSelection() {
    ReadBack();
    return m_CurrentSelection;
}

void CFormChoiceBoxControl::DestroyWidget() {
    if (m_Widget) {
        // Read back before closing so the selection survives the page switch.
        ReadBack();
        m_Widget->RequestClose();
    }
    m_Widget = nullptr;
}

void CFormChoiceBoxControl::ApplySubstitution(const CRefString& token, const CRefString& value) {
    // Only the stored texts change; the widget shows them once Create rebuilds the items.
    for (uint32_t i = 0; i < m_ChoiceCount; ++i) m_ChoiceList[i].Selection().ReplaceAll(token, value);
    CFormControl::ApplySubstitution(token, value);
}
