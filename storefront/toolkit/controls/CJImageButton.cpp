// The image button: its state from the mouse and its frames, drawn centred.
#include "storefront/toolkit/controls/CJImageButton.h"

#include <algorithm>

#include "storefront/graphics/CFrameInterface.h"
#include "storefront/toolkit/BlitTypes.h"

CJImageButton::CJImageButton(CJWindow* themeSource, const char* name, CJButton* groupMember)
    : CJButton(themeSource, name, groupMember)
{
    // Starts at 0 by 0 so that FitToImages grows it to the largest frame.
    SetSize(0, 0);
    m_state = kDefault;
}

void CJImageButton::FitToImages()
{
    // Only grows: with a 0 by 0 button and frames of 32x20 and 40x16, the size becomes 40x20. Null
    // slots are skipped.
    int32_t w = GetWidth();
    int32_t h = GetHeight();
    for (CFrameInterface* frame : m_frames) {
        if (!frame)
            continue;
        w = std::max(w, static_cast<int32_t>(frame->GetWidth()));
        h = std::max(h, static_cast<int32_t>(frame->GetHeight()));
    }
    SetSize(w, h);
    m_state = kDefault;
}

void CJImageButton::SetPressedImage(CFrameInterface* frame)
{
    // Frames are held, not deleted here. Each setter refits the size and resets the state.
    m_frames[kPressed] = frame;
    FitToImages();
}

void CJImageButton::SetHoverImage(CFrameInterface* frame)
{
    m_frames[kHover] = frame;
    FitToImages();
}

void CJImageButton::SetDisabledImage(CFrameInterface* frame)
{
    m_frames[kDisabled] = frame;
    FitToImages();
}

void CJImageButton::SetDefaultImage(CFrameInterface* frame)
{
    m_frames[kDefault] = frame;
    FitToImages();
}

void CJImageButton::DrawImage(CFrameInterface& target, CFrameInterface* frame, int32_t x, int32_t y)
{
    target.DrawFrame(frame, x, y, FindBlitType("Normal"));
}

void CJImageButton::Draw(CFrameInterface& target)
{
    // In order of precedence: disabled, then the clicked look, then a checked button shows
    // pressed, then hover while the button is not held, then pressed.
    uint32_t state;
    if (!IsEnabledHere())
        state = kDisabled;
    else if (m_clickedLook)
        state = kPressed;
    else if (!m_mouseInside)
        state = m_checked ? kPressed : kDefault;
    else if (!m_pressed)
        state = m_checked ? kPressed : kHover;
    else
        state = kPressed;
    SetState(state);
    // A missing frame for the state falls back to the default frame; with neither, the plain
    // button drawing is used.
    CFrameInterface* frame = m_frames[m_state] ? m_frames[m_state] : m_frames[kDefault];
    if (!frame) {
        CJButton::Draw(target);
        return;
    }
    ClearClickedLook();
    // Centred: a 40 pixel frame in a 48 pixel button draws at x 4.
    const int32_t x = (GetWidth() - static_cast<int32_t>(frame->GetWidth())) / 2;
    const int32_t y = (GetHeight() - static_cast<int32_t>(frame->GetHeight())) / 2;
    DrawImage(target, frame, x, y);
    CJWindow::Draw(target);
}
