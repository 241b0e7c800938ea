// The check-box control: a black-labelled box whose label may differ when unticked.
#include "storefront/forms/controls/CFormCheckBoxControl.h"

#include "storefront/forms/FormProperties.h"
#include "storefront/forms/actions/CFormAction.h"
#include "storefront/toolkit/controls/CJCheckBox.h"

// Default State defaults to true, matching the member's initial 1.
void CFormCheckBoxControl::Declare(CClassInfo* info) {
    AddString(info, "Default Label", OM_FIELD_OFFSET(CFormCheckBoxControl, m_DefaultLabel));
    AddString(info, "UnChecked Label", OM_FIELD_OFFSET(CFormCheckBoxControl, m_UnCheckedLabel));
    SetLastHelpText(info, "If this isn't empty, the CheckBox will display this when not checked");
    AddBool(info, "Default State", OM_FIELD_OFFSET(CFormCheckBoxControl, m_DefaultState), true);
}
OM_IMPLEMENT_CLASS(CFormCheckBoxControl, CFormControl, 1.0f, &CFormCheckBoxControl::Declare)

CFormCheckBoxControl::~CFormCheckBoxControl() {
    // The click callback calls back into this control.
    if (m_Widget) m_Widget->DetachCallbacks();
    DestroyWidget();
    DestroyProperties();
}

// Each load starts again from the default; clicks and SetState change only the current state.
void CFormCheckBoxControl::PostLoadFixup() {
    CFormControl::PostLoadFixup();
    m_CurrentState = m_DefaultState;
}

// The widget is created with the default label, and UpdateWidget then picks the label for the
// current state; the theme source is not used.
CJWindow* CFormCheckBoxControl::Create(CJWindow*, CJWindow* parent, int32_t*) {
    m_Widget = new CJCheckBox(parent, m_DefaultLabel.c_str(), nullptr);
    m_Widget->SetBoxStyle(3);
    m_Widget->SetColour1(0, 0, 0);
    parent->AddChild(m_Widget, 5, nullptr, GetX(), GetY(), kPlacePixels);
    m_Widget->SetClickCallback(new CMethodCallback<CFormCheckBoxControl>(this, &CFormCheckBoxControl::OnClicked));
    UpdateWidget();
    return m_Widget;
}

void CFormCheckBoxControl::OnClicked() {
    if (!m_Widget) return;
    // The widget's tick is stored first, so the label swap in UpdateWidget follows the click.
    m_CurrentState = m_Widget->IsChecked() ? 1 : 0;
    UpdateWidget();
}

void CFormCheckBoxControl::UpdateWidget() {
    if (!m_Widget) return;
    m_Widget->SetChecked(m_CurrentState != 0);
    // The unticked label is used only when the box is unticked and that label is not empty;
    // otherwise the default label shows in both states.
    const CRefString& label = (!m_CurrentState && m_UnCheckedLabel.HasText()) ? m_UnCheckedLabel : m_DefaultLabel;
    m_Widget->SetText(UnescapeControlText(label));
    MoveWidgetToPosition(m_Widget);
}

void CFormCheckBoxControl::SetState(bool on) {
    m_CurrentState = on ? 1 : 0;
    UpdateWidget();
}

// No read-back is needed here: OnClicked already stored the state at each click.
void CFormCheckBoxControl::DestroyWidget() {
    if (m_Widget) m_Widget->RequestClose();
    m_Widget = nullptr;
}

// Both labels are substituted; the widget shows them at the next UpdateWidget.
void CFormCheckBoxControl::ApplySubstitution(const CRefString& token, const CRefString& value) {
    m_DefaultLabel.ReplaceAll(token, value);
    m_UnCheckedLabel.ReplaceAll(token, value);
    CFormControl::ApplySubstitution(token, value);
}
