// The form class: its "Fields" array of top-level controls and the widgets of one of them.
#include "storefront/forms/CForm.h"

#include "storefront/forms/CFormControl.h"
#include "storefront/forms/FormProperties.h"

// Registers the top-level controls as the owned pointer array named "Fields", whose items are
// CFormControl objects tracked through the count and capacity fields. It then calls
// RegisterFormClasses, so building the form's class record also makes the other forms-layer
// classes known.
void CForm::Declare(CClassInfo* info) {
    AddOwnedPointerArray(info, "Fields", OM_FIELD_OFFSET(CForm, m_Controls), OM_FIELD_OFFSET(CForm, m_ControlCount),
                         OM_FIELD_OFFSET(CForm, m_ControlCapacity), "m_Controls", "Field",
                         CFormControl::GetStaticClassInfo());
    RegisterFormClasses();
}
OM_IMPLEMENT_CLASS(CForm, CObject, 1.0f, &CForm::Declare)

CFormControl* CForm::GetControl(uint32_t i) const {
    // An index at or past the count gives null instead of reading outside the array; the cast
    // relies on the array holding CFormControl items, as Declare states.
    return i < m_ControlCount ? static_cast<CFormControl*>(m_Controls[i]) : nullptr;
}

int32_t CForm::IndexOf(const CFormControl* control) const {
    // A null control is rejected before the scan, so it never matches an empty slot.
    if (!control) return -1;
    for (uint32_t i = 0; i < m_ControlCount; ++i)
        if (m_Controls[i] == control) return static_cast<int32_t>(i);
    return -1;
}

void CForm::CreateControl(uint32_t index, CJWindow* themeSource, CJWindow* parent, float scale) {
    // An index outside the array does nothing, so callers need not check it first.
    if (CFormControl* control = GetControl(index)) control->CreateTree(themeSource, parent, scale);
}

void CForm::DestroyControl(uint32_t index) {
    if (CFormControl* control = GetControl(index)) control->DestroyTree();
}

CFormControl* CForm::FindControl(const CRefString& name) const {
    for (uint32_t i = 0; i < m_ControlCount; ++i) {
        CFormControl* control = GetControl(i);
        // Null entries are skipped, and the first top-level control whose subtree holds the name
        // wins, even if a later one also matches.
        if (CFormControl* found = control ? control->FindByName(name) : nullptr) return found;
    }
    return nullptr;
}
