// Control actions find their control by name and class; a name of a control of another class is
// treated as a name no control has.
#include "storefront/forms/actions/ControlActions.h"

#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/FormProperties.h"
#include "storefront/forms/controls/CFormCheckBoxControl.h"
#include "storefront/forms/controls/CFormEditControl.h"
#include "storefront/forms/controls/CFormProgressBarControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"

// This declares the string property that fills m_ControlName. Every action in this file keeps its
// control's name in a member of that name, and the label is the property's name.
#define OM_NAME_FIELD(Class, label) AddString(info, label, OM_FIELD_OFFSET(Class, m_ControlName))

void CFormActionTickProgressBarForm::Declare(CClassInfo* info) {
    OM_NAME_FIELD(CFormActionTickProgressBarForm, "Name Of Progress Bar Form Control");
}
OM_IMPLEMENT_CLASS(CFormActionTickProgressBarForm, CFormAction, 1.0f, &CFormActionTickProgressBarForm::Declare)

bool CFormActionTickProgressBarForm::Execute() {
    // The control class is part of the search. A null result, from an unknown name or a control of
    // another class, makes the action answer false without touching any control.
    auto* control = FindFormControl<CFormProgressBarControl>(m_ControlName);
    if (!control) return false;
    // Tick runs only on a control that was found. The action then answers true whatever the bar
    // does.
    control->Tick();
    return true;
}

void CFormActionResetProgressBarForm::Declare(CClassInfo* info) {
    OM_NAME_FIELD(CFormActionResetProgressBarForm, "Name Of Progress Bar Form Control");
}
OM_IMPLEMENT_CLASS(CFormActionResetProgressBarForm, CFormAction, 1.0f, &CFormActionResetProgressBarForm::Declare)

bool CFormActionResetProgressBarForm::Execute() {
    auto* control = FindFormControl<CFormProgressBarControl>(m_ControlName);
    if (!control) return false;
    // Reset follows the same rule: it runs only on a control that was found, and the answer is
    // true afterwards.
    control->Reset();
    return true;
}

void CFormActionSetTextInFormStaticControl::Declare(CClassInfo* info) {
    OM_NAME_FIELD(CFormActionSetTextInFormStaticControl, "Name Of Form Static Control");
    // The text property is declared after the name, so it is the second property of this class.
    AddString(info, "Text", OM_FIELD_OFFSET(CFormActionSetTextInFormStaticControl, m_Text));
}
OM_IMPLEMENT_CLASS(CFormActionSetTextInFormStaticControl, CFormAction, 1.0f,
                   &CFormActionSetTextInFormStaticControl::Declare)

bool CFormActionSetTextInFormStaticControl::Execute() {
    auto* control = FindFormControl<CFormStaticControl>(m_ControlName);
    if (!control) return false;
    // The text is passed on exactly as stored. This class keeps the base ApplySubstitution, which
    // does nothing, so tokens in m_Text stay unreplaced.
    control->SetText(m_Text);
    return true;
}

void CFormActionRestoreDefaultTextInFormStaticControl::Declare(CClassInfo* info) {
    OM_NAME_FIELD(CFormActionRestoreDefaultTextInFormStaticControl, "Name Of Form Static Control");
}
OM_IMPLEMENT_CLASS(CFormActionRestoreDefaultTextInFormStaticControl, CFormAction, 1.0f,
                   &CFormActionRestoreDefaultTextInFormStaticControl::Declare)

bool CFormActionRestoreDefaultTextInFormStaticControl::Execute() {
    auto* control = FindFormControl<CFormStaticControl>(m_ControlName);
    if (!control) return false;
    // What counts as the default text is decided by the static control itself; this action only
    // names the control and asks.
    control->RestoreDefaultText();
    return true;
}

void CFormActionClearFormEditControl::Declare(CClassInfo* info) {
    OM_NAME_FIELD(CFormActionClearFormEditControl, "Name Of Form Edit Control");
}
OM_IMPLEMENT_CLASS(CFormActionClearFormEditControl, CFormAction, 1.0f, &CFormActionClearFormEditControl::Declare)

bool CFormActionClearFormEditControl::Execute() {
    auto* control = FindFormControl<CFormEditControl>(m_ControlName);
    if (!control) return false;
    // Clearing means setting an empty CRefString. The action answers true even when the box was
    // empty already.
    control->SetText(CRefString());
    return true;
}

void CFormActionSetFormCheckBoxControlState::Declare(CClassInfo* info) {
    OM_NAME_FIELD(CFormActionSetFormCheckBoxControlState, "Name Of Form Check Box Control");
    // New State is a one-byte field. Execute compares it with zero, so any nonzero byte checks the
    // box.
    AddBool(info, "New State", OM_FIELD_OFFSET(CFormActionSetFormCheckBoxControlState, m_NewState), false);
}
OM_IMPLEMENT_CLASS(CFormActionSetFormCheckBoxControlState, CFormAction, 1.0f,
                   &CFormActionSetFormCheckBoxControlState::Declare)

bool CFormActionSetFormCheckBoxControlState::Execute() {
    auto* control = FindFormControl<CFormCheckBoxControl>(m_ControlName);
    if (!control) return false;
    control->SetState(m_NewState != 0);
    return true;
}

void CFormActionGetFormCheckBoxControlState::Declare(CClassInfo* info) {
    OM_NAME_FIELD(CFormActionGetFormCheckBoxControlState, "Name Of Form Check Box Control");
}
OM_IMPLEMENT_CLASS(CFormActionGetFormCheckBoxControlState, CFormAction, 1.0f,
                   &CFormActionGetFormCheckBoxControlState::Declare)

bool CFormActionGetFormCheckBoxControlState::Execute() {
    auto* control = FindFormControl<CFormCheckBoxControl>(m_ControlName);
    // Unlike the other actions here, this one answers the box's state. It answers false both for
    // an unchecked box and for a missing one, so a CIfFormAction using it cannot tell the two
    // apart.
    return control && control->GetState();
}
