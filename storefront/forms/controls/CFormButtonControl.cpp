// The button control: a centred label sized to its text, never narrower than its design width.
#include "storefront/forms/controls/CFormButtonControl.h"

#include <algorithm>

#include "storefront/forms/FormProperties.h"
#include "storefront/forms/actions/CFormAction.h"
#include "storefront/toolkit/controls/CJButton.h"

// Click, hover and hover-off actions are owned properties; a Width of 0 means the button gets no
// minimum width.
void CFormButtonControl::Declare(CClassInfo* info) {
    CClassInfo* action = CFormAction::GetStaticClassInfo();
    AddString(info, "Button Text", OM_FIELD_OFFSET(CFormButtonControl, m_ButtonText));
    AddOwnedPointer(info, "Action", OM_FIELD_OFFSET(CFormButtonControl, m_Action), action);
    AddOwnedPointer(info, "Hover Action", OM_FIELD_OFFSET(CFormButtonControl, m_HoverAction), action);
    AddOwnedPointer(info, "Hover Off Action", OM_FIELD_OFFSET(CFormButtonControl, m_HoverOffAction), action);
    AddRangedInt(info, "Width", OM_FIELD_OFFSET(CFormButtonControl, m_Width), 0, 0, 99999);
    AddBool(info, "Use Finger Cursor", OM_FIELD_OFFSET(CFormButtonControl, m_UseFingerCursor), false);
}
OM_IMPLEMENT_CLASS(CFormButtonControl, CFormControl, 1.0f, &CFormButtonControl::Declare)

CFormButtonControl::~CFormButtonControl() {
    // The widget dies at the next tick; its callbacks must not outlive the actions they name.
    if (m_Widget) m_Widget->DetachCallbacks();
    DestroyWidget();
    DestroyProperties();
}

// The current actions start as the owned ones; SetAction may replace the click one until the next
// DestroyWidget calls this again.
void CFormButtonControl::ResetCurrentActions() {
    m_CurrentAction = m_Action;
    m_CurrentHoverAction = m_HoverAction;
    m_CurrentHoverOffAction = m_HoverOffAction;
}

// After loading, the current actions must be copied from the loaded ones, or Create would find
// them null and attach no callbacks.
void CFormButtonControl::PostLoadFixup() {
    CFormControl::PostLoadFixup();
    ResetCurrentActions();
}

// Each current action that is set gets its own new callback; the counter argument is not used.
CJWindow* CFormButtonControl::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    m_Widget = new CJButton(themeSource, m_ButtonText, nullptr);
    m_Widget->SetStyle(1);
    m_Widget->SetFingerCursor(m_UseFingerCursor != 0);
    if (m_CurrentAction) m_Widget->SetClickCallback(new CFormActionCallback(m_CurrentAction));
    if (m_CurrentHoverAction) m_Widget->SetHoverCallback(new CFormActionCallback(m_CurrentHoverAction));
    if (m_CurrentHoverOffAction) m_Widget->SetHoverOffCallback(new CFormActionCallback(m_CurrentHoverOffAction));
    // The widget is added at the design position, then UpdateWidget sets its text and width and
    // moves it.
    parent->AddChild(m_Widget, 5, nullptr, GetX(), GetY(), kPlacePixels);
    UpdateWidget();
    return m_Widget;
}

// Leaves the widget showing that text at that size, so the final text must be set afterwards, as
// UpdateWidget does.
int32_t CFormButtonControl::WidthFor(const CRefString& text) {
    m_Widget->SetText(text);
    m_Widget->SizeToText();
    return m_Widget->GetWidth();
}

CRefString CFormButtonControl::FittedText() {
    // When no substituted value sits among the words, or the record no longer matches the button
    // text, the raw text is shown uncut.
    if (!m_Substituted.HasValueAmongWords() || !m_Substituted.Matches(m_ButtonText)) return m_ButtonText;
    // The room is what the designer gave the button: its "Width", or more where the text with its
    // tokens in place already needs more; never past the parent's edge.
    int32_t room = std::max(m_Width > 0 ? Scaled(m_Width) : 0, WidthFor(m_Substituted.GetFormText()));
    // Capped by the room left in the parent from the scaled X, so the button cannot be fitted past
    // the parent's edge.
    room = std::min(room, RoomInParent(m_Widget, GetPositionMethod(), Scaled(GetX())));
    // Fit is given a test that measures each candidate text; the measuring resizes the widget,
    // which UpdateWidget corrects by setting the fitted text afterwards.
    return m_Substituted.Fit([&](const CRefString& text) { return WidthFor(text) <= room; });
}

// Order matters: text, size to text, widen to the scaled design width, then move. If the scaled
// width is 100 and the text needs 80, the button is 100 wide; if it needs 120, it stays 120.
void CFormButtonControl::UpdateWidget() {
    if (!m_Widget) return;
    m_Widget->SetText(FittedText());
    m_Widget->SizeToText();
    if (m_Width > 0) {
        const int32_t width = Scaled(m_Width);
        if (m_Widget->GetWidth() < width) m_Widget->SetWidth(width);
    }
    MoveWidgetToPosition(m_Widget);
}

void CFormButtonControl::SetButtonText(const CRefString& text) {
    m_ButtonText = text;
    UpdateWidget();
}

// Null is ignored and the current action is kept. With a widget, the new callback replaces the
// click callback at once; without one, Create attaches it later.
void CFormButtonControl::SetAction(CFormAction* action) {
    if (!action) return;
    m_CurrentAction = action;
    if (m_Widget) m_Widget->SetClickCallback(new CFormActionCallback(action));
}

// Closing is only requested; resetting the current actions drops any SetAction override.
void CFormButtonControl::DestroyWidget() {
    if (m_Widget) m_Widget->RequestClose();
    m_Widget = nullptr;
    ResetCurrentActions();
}

// The substitution record must see the text before ReplaceAll changes it; the current actions,
// possibly one set by SetAction, get the same substitution.
void CFormButtonControl::ApplySubstitution(const CRefString& token, const CRefString& value) {
    m_Substituted.Apply(m_ButtonText, token, value);
    m_ButtonText.ReplaceAll(token, value);
    for (CFormAction* action : {m_CurrentAction, m_CurrentHoverAction, m_CurrentHoverOffAction})
        if (action) action->ApplySubstitution(token, value);
    CFormControl::ApplySubstitution(token, value);
}
