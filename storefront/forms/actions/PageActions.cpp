// Page and form actions act on the current form window.
#include "storefront/forms/actions/PageActions.h"

#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/FormProperties.h"

void CFormActionSwitchPage::Declare(CClassInfo* info) {
    AddString(info, "Page To Switch To", OM_FIELD_OFFSET(CFormActionSwitchPage, m_PageToSwitchTo));
}
OM_IMPLEMENT_CLASS(CFormActionSwitchPage, CFormAction, 1.0f, &CFormActionSwitchPage::Declare)

bool CFormActionSwitchPage::Execute() {
    CFormWindow* window = GetFormWindow();
    if (m_PageToSwitchTo.IsEmpty() || !window) return false;
    window->SwitchToPage(m_PageToSwitchTo);
    return true;
}

void CFormActionBackToPreviousPage::Declare(CClassInfo*) {}
OM_IMPLEMENT_CLASS(CFormActionBackToPreviousPage, CFormAction, 1.0f, &CFormActionBackToPreviousPage::Declare)

bool CFormActionBackToPreviousPage::Execute() {
    if (CFormWindow* window = GetFormWindow()) window->BackToPreviousPage();
    return true;
}

void CFormActionLoadNewForm::Declare(CClassInfo* info) {
    AddString(info, "Form To Load", OM_FIELD_OFFSET(CFormActionLoadNewForm, m_FormToLoad));
}
OM_IMPLEMENT_CLASS(CFormActionLoadNewForm, CFormAction, 1.0f, &CFormActionLoadNewForm::Declare)

// The new form is found first: a load that fails leaves the shown pages as they were.
bool CFormActionLoadNewForm::Execute() {
    CFormWindow* window = GetFormWindow();
    if (m_FormToLoad.IsEmpty() || !window) return false;
    // The name is copied: this action belongs to the form being replaced.
    const CRefString name = m_FormToLoad;
    return window->LoadFormClosingPages(name, CRefString());
}
