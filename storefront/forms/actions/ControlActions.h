// Actions on one named control: progress bars, static texts, edit boxes and check boxes.
#pragma once

#include "storefront/forms/actions/CFormAction.h"

// Each class holds only the fields its Declare registers by offset. The fields need the private
// label because OM_FORM_ACTION leaves the access public.
class CFormActionTickProgressBarForm : public CFormAction {
    OM_FORM_ACTION(CFormActionTickProgressBarForm)

private:
    // Filled from the declared name property and looked up among the form's controls each time
    // Execute runs.
    CRefString m_ControlName;
};

class CFormActionResetProgressBarForm : public CFormAction {
    OM_FORM_ACTION(CFormActionResetProgressBarForm)

private:
    CRefString m_ControlName;
};

class CFormActionSetTextInFormStaticControl : public CFormAction {
    OM_FORM_ACTION(CFormActionSetTextInFormStaticControl)

private:
    CRefString m_ControlName;
    // This text is set on the static control as it stands, and an empty value sets empty text.
    CRefString m_Text;
};

class CFormActionRestoreDefaultTextInFormStaticControl : public CFormAction {
    OM_FORM_ACTION(CFormActionRestoreDefaultTextInFormStaticControl)

private:
    CRefString m_ControlName;
};

class CFormActionClearFormEditControl : public CFormAction {
    OM_FORM_ACTION(CFormActionClearFormEditControl)

private:
    CRefString m_ControlName;
};

class CFormActionSetFormCheckBoxControlState : public CFormAction {
    OM_FORM_ACTION(CFormActionSetFormCheckBoxControlState)

private:
    CRefString m_ControlName;
    // One byte, matching the uint8_t size AddBool gives its property. Zero means unchecked.
    uint8_t m_NewState = 0;
};

class CFormActionGetFormCheckBoxControlState : public CFormAction {
    OM_FORM_ACTION(CFormActionGetFormCheckBoxControlState)

private:
    // The check box whose state becomes this action's answer.
    CRefString m_ControlName;
};
