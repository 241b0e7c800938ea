// The frame control: a frame window sized from the design or filling its parent.
#include "storefront/forms/controls/CFormFrameControl.h"

#include "storefront/forms/FormProperties.h"
#include "storefront/forms/actions/CFormAction.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"

void CFormFrameControl::Declare(CClassInfo* info) {
    AddString(info, "Text", OM_FIELD_OFFSET(CFormFrameControl, m_Text));
    AddBool(info, "Full Screen", OM_FIELD_OFFSET(CFormFrameControl, m_FullScreen), false);
    // Width and Height default to 64 and are held to 0..99999; they are used only when Full Screen
    // is off.
    AddRangedInt(info, "Width", OM_FIELD_OFFSET(CFormFrameControl, m_Width), 64, 0, 99999);
    AddRangedInt(info, "Height", OM_FIELD_OFFSET(CFormFrameControl, m_Height), 64, 0, 99999);
    CClassInfo* action = CFormAction::GetStaticClassInfo();
    // All three actions are declared as owned pointers of the action class, each optional.
    AddOwnedPointer(info, "Enter Action", OM_FIELD_OFFSET(CFormFrameControl, m_EnterAction), action);
    AddOwnedPointer(info, "Exit Action", OM_FIELD_OFFSET(CFormFrameControl, m_ExitAction), action);
    AddOwnedPointer(info, "Escape Key Action", OM_FIELD_OFFSET(CFormFrameControl, m_EscapeKeyAction), action);
    AddBool(info, "Is Modal Window", OM_FIELD_OFFSET(CFormFrameControl, m_IsModalWindow), false);
}
OM_IMPLEMENT_CLASS(CFormFrameControl, CFormControl, 1.0f, &CFormFrameControl::Declare)

CFormFrameControl::~CFormFrameControl() {
    DestroyWidget();
    DestroyProperties();
}

CJWindow* CFormFrameControl::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    const bool fullScreen = m_FullScreen != 0;
    // A full-screen frame gets empty title text.
    auto* frame = new CJFrameWindow(themeSource, fullScreen ? "" : m_Text.c_str());
    m_Widget = frame;
    frame->SetDefaultPlacementFlags(frame->GetDefaultPlacementFlags() | kPlaceNoGrow);
    frame->SetMovable(false);
    if (m_IsModalWindow) frame->SetModal(true);
    // This is the unscaled design position; the MoveTo at the end sets the position that is used.
    parent->AddChild(frame, 5, nullptr, GetX(), GetY(), kPlacePixels);
    int32_t x = 0, y = 0, w, h;
    if (fullScreen) {
        w = parent->GetWidth();
        h = parent->GetHeight();
        // In full screen the frame fills its parent from 0,0, and the position method is skipped.
        frame->SetFrameFirst(false);
    } else {
        x = Scaled(GetX());
        y = Scaled(GetY());
        w = Scaled(m_Width);
        h = Scaled(m_Height);
    }
    frame->SetHeight(h);
    frame->SetWidth(w);
    // This runs after the size is set, so the frame it is given already has its final width and
    // height, and it may change x and y from the scaled design position.
    if (!fullScreen) ApplyPositionMethod(frame, GetPositionMethod(), x, y);
    frame->MoveTo(x, y);
    return frame;
}

void CFormFrameControl::DestroyWidget() {
    // RequestClose only asks for the close, and the pointer is dropped either way, so a second
    // call does nothing.
    if (m_Widget) m_Widget->RequestClose();
    m_Widget = nullptr;
}

void CFormFrameControl::ApplySubstitution(const CRefString& token, const CRefString& value) {
    m_Text.ReplaceAll(token, value);
    // The token reaches the title and each of the three actions that is set, then the base class.
    for (CFormAction* action : {m_EnterAction, m_ExitAction, m_EscapeKeyAction})
        if (action) action->ApplySubstitution(token, value);
    CFormControl::ApplySubstitution(token, value);
}
