// The embedded-form control: the other form's controls land in this control's parent.
#include "storefront/forms/controls/CFormEmbeddedForm.h"

#include "storefront/forms/CForm.h"
#include "storefront/forms/FormLookup.h"
#include "storefront/forms/FormProperties.h"

void CFormEmbeddedForm::Declare(CClassInfo* info) {
    AddString(info, "Embedded Form File Name", OM_FIELD_OFFSET(CFormEmbeddedForm, m_EmbeddedFormFileName));
}
OM_IMPLEMENT_CLASS(CFormEmbeddedForm, CFormControl, 1.0f, &CFormEmbeddedForm::Declare)

CJWindow* CFormEmbeddedForm::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    // A form that embeds itself calls back in here while its controls are being built, and
    // returning the parent at that point adds nothing more.
    if (m_Building) return parent;
    m_EmbeddedForm = nullptr;
    // With no name, or a form that is missing or has no controls, m_EmbeddedForm stays null, so a
    // later DestroyWidget does nothing.
    if (m_EmbeddedFormFileName.IsEmpty()) return parent;
    CForm* form = FindListForm(m_EmbeddedFormFileName);
    if (!form || !form->GetControlCount()) return parent;
    m_EmbeddedForm = form;
    m_Building = 1;
    // The other form's controls go straight into parent, at this control's scale.
    for (uint32_t i = 0; i < form->GetControlCount(); ++i) form->CreateControl(i, themeSource, parent, GetScale());
    m_Building = 0;
    return parent;
}

void CFormEmbeddedForm::DestroyWidget() {
    if (!m_EmbeddedForm || m_Building) return;
    CForm* form = m_EmbeddedForm;
    // It is cleared before the loop, so a nested call on this control returns at once.
    m_EmbeddedForm = nullptr;
    m_Building = 1;
    for (uint32_t i = 0; i < form->GetControlCount(); ++i) form->DestroyControl(i);
    m_Building = 0;
}
