// The mouse state: polling answers, the cursor animation and the cursor drawing.
#include "storefront/toolkit/input/CMouseState.h"

#include <cmath>

#include "storefront/blit/ConverterRegistry.h"
#include "storefront/core/os/MouseCursor.h"
#include "storefront/graphics/CFrameInterface.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/ToolkitGraphics.h"

namespace {

// Default applier; it passes the request straight to the system calls that show or hide the
// pointer.
void SystemApplier(bool show)
{
    if (show)
        ShowMouseCursor();
    else
        HideMouseCursor();
}

// Defined before g_mouseState, whose constructor already calls through it; SetCursorApplier never
// leaves it null.
CMouseState::CursorApplier g_applier = &SystemApplier;

// Built with the library, so the system cursor is hidden as soon as it is loaded.
CMouseState g_mouseState;

}  // namespace

// Both m_visible and m_systemCursor start at 0, so ApplyVisibility passes false here and the
// system pointer is hidden.
CMouseState::CMouseState() { ApplyVisibility(); }

CMouseState& CMouseState::Instance() { return g_mouseState; }

void CMouseState::SetCursorApplier(CursorApplier applier) { g_applier = applier ? applier : &SystemApplier; }

// The warp flag lets the next TakeWarp report this position; the system pointer is then moved to
// match.
void CMouseState::MoveMouseTo(int32_t x, int32_t y)
{
    m_x = x;
    m_y = y;
    m_warped = 1;
    SetMousePosition(x, y);
}

// One-shot: the flag is cleared, so a second call returns false until the next MoveMouseTo; on
// false, x and y are left untouched.
bool CMouseState::TakeWarp(int32_t& x, int32_t& y)
{
    if (!m_warped)
        return false;
    m_warped = 0;
    x = m_x;
    y = m_y;
    return true;
}

void CMouseState::SetButtons(uint32_t buttons)
{
    // XOR keeps the bits that differ: old 0b01, new 0b10 gives 0b11, so both buttons count one
    // change. Bits from kTrackedButtons upward are stored but never counted.
    const uint32_t changed = buttons ^ m_buttons;
    for (int32_t button = 0; button < kTrackedButtons; ++button) {
        // Past the cap a further pair of changes would only repeat a click already counted; the
        // cap keeps the count's parity, so the last state still follows from it.
        if ((changed >> button) & 1u)
            m_changes[button] = m_changes[button] < kMaxChanges ? m_changes[button] + 1 : kMaxChanges - 1;
    }
    m_buttons = buttons;
}

// Out-of-range buttons answer 0 and change nothing.
uint32_t CMouseState::TakeButtonChanges(int32_t button)
{
    if (button < 0 || button >= kTrackedButtons)
        return 0;
    const uint32_t n = m_changes[button];
    m_changes[button] = 0;
    return n;
}

// Clearing the button bit and its change count stops the presses and releases that the double
// click stands for from being played again. Only a button whose single bit equals bit exactly has
// its count zeroed.
bool CMouseState::ConsumeDoubleClick(uint32_t bit)
{
    if (!(m_doubleClicks & bit))
        return false;
    m_doubleClicks &= ~bit;
    m_buttons &= ~bit;
    for (int32_t button = 0; button < kTrackedButtons; ++button)
        if (bit == (1u << button))
            m_changes[button] = 0;
    return true;
}

int32_t CMouseState::TakeWheelDelta()
{
    // trunc rounds toward zero and the signed fraction stays for later calls: 2.7 returns 2 and
    // keeps 0.7; -1.5 returns -1 and keeps -0.5.
    const float whole = std::trunc(m_wheel);
    m_wheel -= whole;
    return static_cast<int32_t>(whole);
}

// Returns the image it replaced. Reverse always restarts at the last frame. Forward keeps the
// current position while it still names a frame of the new image: 2.5 stays on a 3-frame image,
// but on a 2-frame image it drops to 0. A NaN position also fails the comparison and resets.
CSequence* CMouseState::SetCursorImage(CSequence* image, bool loop, bool reverse)
{
    CSequence* previous = m_cursorImage;
    m_cursorImage = image;
    m_loop = loop ? 1 : 0;
    m_reverse = reverse ? 1 : 0;
    if (m_reverse) {
        ResetCursorAnimation();
    } else {
        const float count = static_cast<float>(GetToolkitGraphics().SequenceFrameCount(image));
        if (!(m_framePosition < count))
            m_framePosition = 0.0f;
    }
    return previous;
}

void CMouseState::ResetCursorAnimation()
{
    const uint32_t count = GetToolkitGraphics().SequenceFrameCount(m_cursorImage);
    // Reverse playback starts on the last frame and forward playback on the first.
    m_framePosition = m_reverse ? static_cast<float>(count) - 1.0f : 0.0f;
}

bool CMouseState::ShowCursor()
{
    // Unlike SetCursorVisible, this re-applies the system cursor state even when the cursor was
    // already visible.
    const bool previous = m_visible != 0;
    m_visible = 1;
    ApplyVisibility();
    return previous;
}

bool CMouseState::SetCursorVisible(bool on)
{
    const bool previous = m_visible != 0;
    if (previous != on) {
        m_visible = on ? 1 : 0;
        ApplyVisibility();
    }
    return previous;
}

// When the toolkit cursor is hidden, the system pointer still shows in system-cursor mode.
void CMouseState::ApplyVisibility()
{
    // With its own cursor the toolkit draws the pointer; the system one shows only otherwise.
    if (m_visible)
        g_applier(!(m_cursorImage && !m_systemCursor));
    else
        g_applier(m_systemCursor != 0);
}

void CMouseState::Update(float elapsed)
{
    ToolkitGraphics& graphics = GetToolkitGraphics();
    const uint32_t count = graphics.SequenceFrameCount(m_cursorImage);
    if (!m_cursorImage || count <= 1) {
        m_finished = 1;
        return;
    }
    const float fps = graphics.SequenceFramesPerSecond(m_cursorImage);
    const float frames = static_cast<float>(count);
    if (!m_reverse) {
        m_framePosition += fps * elapsed;
        if (m_framePosition >= frames) {
            m_finished = 1;
            m_framePosition = m_loop ? 0.0f : frames - 1.0f;
        }
    } else {
        m_framePosition -= fps * elapsed;
        if (m_framePosition < 0.0f || std::isnan(m_framePosition)) {
            m_finished = 1;
            m_framePosition = m_loop ? frames - 1.0f : 0.0f;
        }
    }
}

uint32_t CMouseState::CurrentFrame() const
{
    // An image without frames leaves a reversed position at -1; such a position names no frame.
    if (!(m_framePosition >= 0.0f) || !std::isfinite(m_framePosition))
        return 0;
    // Truncation picks the frame, so position 2.9 shows frame 2.
    return static_cast<uint32_t>(m_framePosition);
}

// The shadow goes down first, at the same position, so the cursor frame covers it. The alpha
// applies only within the scope of the ScopedBlitAlpha.
void CMouseState::DrawCursor(CFrameInterface& target)
{
    if (!m_cursorImage || !m_visible)
        return;
    ToolkitGraphics& graphics = GetToolkitGraphics();
    if (m_shadowFrame) {
        ScopedBlitAlpha shadow("Normal", m_shadowAlpha);
        target.DrawFrame(m_shadowFrame, m_x, m_y, FindBlitType("Normal"));
    }
    CFrameInterface* frame = graphics.SequenceFrame(m_cursorImage, CurrentFrame());
    if (frame)
        target.DrawFrame(frame, m_x, m_y, graphics.SequenceRegistry(m_cursorImage));
}

// Answers false when hidden or when the current frame is missing; otherwise the frame's rect moved
// to the mouse position.
bool CMouseState::GetCursorRect(Rect& rect) const
{
    if (!m_cursorImage || !m_visible)
        return false;
    CFrameInterface* frame = GetToolkitGraphics().SequenceFrame(m_cursorImage, CurrentFrame());
    if (!frame)
        return false;
    frame->GetRect(rect);
    rect.Offset(m_x, m_y);
    return true;
}
