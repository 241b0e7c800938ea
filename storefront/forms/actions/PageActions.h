// Actions that move between pages and forms.
#pragma once

#include "storefront/forms/actions/CFormAction.h"

// Execute answers false and does nothing when no page name is set or there is no form window;
// otherwise it switches pages and answers true.
class CFormActionSwitchPage : public CFormAction {
    OM_FORM_ACTION(CFormActionSwitchPage)

private:
    CRefString m_PageToSwitchTo;
};

class CFormActionBackToPreviousPage : public CFormAction {
    OM_FORM_ACTION(CFormActionBackToPreviousPage)
};

// Execute answers false when no form name is set or there is no window, otherwise whatever the
// window's load answers.
class CFormActionLoadNewForm : public CFormAction {
    OM_FORM_ACTION(CFormActionLoadNewForm)

private:
    CRefString m_FormToLoad;
};
