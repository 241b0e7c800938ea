// The way back to the game on the page in front, found by what its button does.
#include "storefront/frontend/WayBackArea.h"

#include <cstdio>

#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/actions/SessionActions.h"
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/toolkit/controls/CJButton.h"

namespace {

// Depth first, as the page lays its controls out.
const CJButton* ShownWayBack(const CFormControl* control) {
    if (!control) return nullptr;
    if (control->IsKindOf(CFormButtonControl::GetStaticClassInfo())) {
        const auto* button = static_cast<const CFormButtonControl*>(control);
        const CFormAction* action = button->GetAction();
        const CJButton* widget = button->GetWidget();
        if (action && action->IsKindOf(CFormActionReturnToGame::GetStaticClassInfo()) && widget &&
            widget->IsShownInTree())
            return widget;
    }
    for (uint32_t i = 0; i < control->GetChildCount(); ++i)
        if (const CJButton* found = ShownWayBack(control->GetChild(i))) return found;
    return nullptr;
}

}  // namespace

std::string WayBackAreaText() {
    const CFormWindow* window = GetFormWindow();
    if (!window) return {};
    const CFormFrameControl* page = window->GetModalPage() ? window->GetModalPage() : window->GetCurrentPage();
    const CJButton* button = ShownWayBack(page);
    if (!button) return {};
    // The menu's pixels lie at the session's offset in the game's window.
    const CKelvaneState& s = GetKelvaneState();
    const Rect r = button->GetVisibleScreenRect();
    if (r.IsEmpty()) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.x1 + s.GetOffsetX(), r.y1 + s.GetOffsetY(),
                  r.x2 + s.GetOffsetX(), r.y2 + s.GetOffsetY());
    return text;
}
