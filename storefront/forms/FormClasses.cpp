// Touches the record of every class of the forms layer, so that each is registered (and linked
// into programs that meet the classes only by name in form files).
#include "storefront/forms/CForm.h"
#include "storefront/forms/actions/CFormActionLaunchWebBrowser.h"
#include "storefront/forms/actions/CompositeActions.h"
#include "storefront/forms/actions/ControlActions.h"
#include "storefront/forms/actions/FormStringActions.h"
#include "storefront/forms/actions/PageActions.h"
#include "storefront/forms/actions/SessionActions.h"
#include "storefront/forms/actions/ValidationActions.h"
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormCheckBoxControl.h"
#include "storefront/forms/controls/CFormChoiceBoxControl.h"
#include "storefront/forms/controls/CFormEditControl.h"
#include "storefront/forms/controls/CFormEmbeddedForm.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/forms/controls/CFormImageButtonControl.h"
#include "storefront/forms/controls/CFormPictureControl.h"
#include "storefront/forms/controls/CFormPictureSequenceControl.h"
#include "storefront/forms/controls/CFormProgressBarControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"

// Calling each class's static record getter makes that record exist, which is what registers the
// class. CForm::Declare calls this, so preparing the form class also prepares every control and
// action class that form files may name.
void RegisterFormClasses() {
    using Getter = CClassInfo* (*)();
    // The table lists the base classes CForm, CFormControl and CFormAction alongside every
    // concrete control, selection and action class. A new forms-layer class that form files should
    // be able to name needs its getter added here; otherwise nothing in this function touches its
    // record.
    static const Getter kClasses[] = {
        &CForm::GetStaticClassInfo,
        &CFormControl::GetStaticClassInfo,
        &CFormFrameControl::GetStaticClassInfo,
        &CFormPictureControl::GetStaticClassInfo,
        &CFormPictureSequenceControl::GetStaticClassInfo,
        &CFormEmbeddedForm::GetStaticClassInfo,
        &CFormStaticControl::GetStaticClassInfo,
        &CFormButtonControl::GetStaticClassInfo,
        &CFormImageButtonControl::GetStaticClassInfo,
        &CFormEditControl::GetStaticClassInfo,
        &CFormCheckBoxControl::GetStaticClassInfo,
        &CFormChoiceBoxControl::GetStaticClassInfo,
        &CFormChoiceBoxSelection::GetStaticClassInfo,
        &CFormProgressBarControl::GetStaticClassInfo,
        &CFormAction::GetStaticClassInfo,
        &CMultipleActionsFormAction::GetStaticClassInfo,
        &CIfFormAction::GetStaticClassInfo,
        &CFormActionReturnToGame::GetStaticClassInfo,
        &CFormActionSetAlwaysConnectedToInternetFlagState::GetStaticClassInfo,
        &CFormActionGetAlwaysConnectedToInternetFlagState::GetStaticClassInfo,
        &CFormActionSetLastWebAccessSuccessFlagState::GetStaticClassInfo,
        &CFormActionGetLastWebAccessSuccessFlagState::GetStaticClassInfo,
        &CFormActionMinimizeApplication::GetStaticClassInfo,
        &CFormActionTickProgressBarForm::GetStaticClassInfo,
        &CFormActionResetProgressBarForm::GetStaticClassInfo,
        &CFormActionSwitchPage::GetStaticClassInfo,
        &CFormActionBackToPreviousPage::GetStaticClassInfo,
        &CFormActionLoadNewForm::GetStaticClassInfo,
        &CFormActionSetTextInFormStaticControl::GetStaticClassInfo,
        &CFormActionRestoreDefaultTextInFormStaticControl::GetStaticClassInfo,
        &CFormActionClearFormEditControl::GetStaticClassInfo,
        &CFormActionSetFormCheckBoxControlState::GetStaticClassInfo,
        &CFormActionGetFormCheckBoxControlState::GetStaticClassInfo,
        &CFormActionLaunchWebBrowser::GetStaticClassInfo,
        &CFormActionValidateFormEditControlGeneral::GetStaticClassInfo,
        &CFormActionValidateFormChoiceBoxControlGeneral::GetStaticClassInfo,
        &CFormSelectionString::GetStaticClassInfo,
        &CFormActionClearFormString::GetStaticClassInfo,
        &CFormActionAppendFormString::GetStaticClassInfo,
        &CFormActionAppendFormStringFromEditControl::GetStaticClassInfo,
        &CFormActionAppendFormStringFromEditControlAsWebForm::GetStaticClassInfo,
        &CFormActionAppendFormStringFromChoiceBoxControlAsWebForm::GetStaticClassInfo,
        &CFormActionAppendFormStringFromCheckBoxControlAsWebForm::GetStaticClassInfo,
        &CFormActionAppendFormStringNameValuePairAsWebForm::GetStaticClassInfo,
    };
    // Only the side effect of each call matters; the returned record pointer is discarded, and the
    // loop runs through the table in its listed order.
    for (Getter getter : kClasses) (void)getter();
}
