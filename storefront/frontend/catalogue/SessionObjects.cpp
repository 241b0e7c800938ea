// The session state's objects made for the shown menus: owned until the session ends, and never
// left wired to a control when they go.
#include <algorithm>

#include "storefront/forms/CForm.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/actions/CFormAction.h"
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormImageButtonControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/catalogue/CFormReferralApplicationListControl.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJImageButton.h"

namespace {

// A button control keeps an action given to it as its current action until its widget is next
// destroyed; one whose page is hidden would wire a deleted action when the page is next shown.
// Widgets still shown close only at the next tick; until then none may run a deleted action. The
// session is ending, so shown image buttons and game rows simply lose their clicks.
void ForgetSessionActions(CFormControl* control, const CKelvaneState& state) {
    if (!control) return;
    if (control->IsKindOf(CFormButtonControl::GetStaticClassInfo())) {
        auto* button = static_cast<CFormButtonControl*>(control);
        if (state.HoldsSessionObject(button->GetCurrentAction())) {
            if (button->GetWidget()) button->GetWidget()->DetachCallbacks();
            button->DestroyWidget();
        }
    } else if (control->IsKindOf(CFormImageButtonControl::GetStaticClassInfo())) {
        auto* button = static_cast<CFormImageButtonControl*>(control);
        if (button->GetWidget()) button->GetWidget()->DetachCallbacks();
    } else if (control->IsKindOf(CFormReferralApplicationListControl::GetStaticClassInfo())) {
        control->DestroyWidget();
    }
    for (uint32_t i = 0; i < control->GetChildCount(); ++i) ForgetSessionActions(control->GetChild(i), state);
}

}  // namespace

void CKelvaneState::AddSessionObject(CObject* object) {
    if (object) m_SessionObjects.emplace_back(object);
}

bool CKelvaneState::HoldsSessionObject(const CObject* object) const {
    return object && std::any_of(m_SessionObjects.begin(), m_SessionObjects.end(),
                                 [object](const std::unique_ptr<CObject>& held) { return held.get() == object; });
}

void CKelvaneState::DeleteSessionObjects() {
    if (CFormWindow* window = GetFormWindow(); window && window->GetForm()) {
        CForm* form = window->GetForm();
        for (uint32_t i = 0; i < form->GetControlCount(); ++i) ForgetSessionActions(form->GetControl(i), *this);
    }
    // In the order they were made.
    for (std::unique_ptr<CObject>& object : m_SessionObjects) object.reset();
    m_SessionObjects.clear();
}
