// How a window passes mouse, wheel, key, shortcut and edit events down its tree, and its captures.
#include <cctype>

#include "storefront/object/CMessage.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/input/CursorShapes.h"
#include "storefront/toolkit/input/KeyStateTable.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/controls/CJScrollBar.h"
#include "storefront/toolkit/window/CJWindow.h"

namespace {

bool Offered(const CJWindow* child, const CJWindow* front, const JPoint& point)
{
    // A modal front child is offered the event even when the point is outside it.
    if (!child->IsVisible() || !child->IsEnabled())
        return false;
    return child->HitTest(point) || (child == front && child->IsModal());
}

enum EditCommandKind { kCut, kCopy, kPaste, kDelete };

bool RunEditCommand(CJWindow* child, int which, bool perform)
{
    switch (which) {
    case kCut: return child->Cut(perform);
    case kCopy: return child->Copy(perform);
    case kPaste: return child->Paste(perform);
    // Any value other than cut, copy or paste goes to Delete.
    default: return child->Delete(perform);
    }
}

}  // namespace

bool CJWindow::OnMouseDown(int32_t button, const JPoint& point)
{
    bool activationDone = false;
    // Children are tried front to back. Only the first one offered is brought to the front, so one
    // press activates at most one window.
    for (CJWindow* child = m_firstChild; child;) {
        // The next sibling is read before any handler runs, because activation and the handlers
        // can reorder the list.
        CJWindow* next = child->m_nextSibling;
        const bool modal = child->m_modal != 0;
        if (Offered(child, m_firstChild, point)) {
            if (!activationDone) {
                activationDone = true;
                if (child != m_firstChild) {
                    ActivateChild(child);
                    // The rotation moved the windows in front of the child behind the former last
                    // one; those were skipped already and stay skipped.
                    next = child->m_nextSibling;
                }
            }
            if (child->OnMouseDown(button, point))
                return true;
        }
        // A modal child ends the search whether or not it took the press. Windows behind it and
        // this window itself never see it.
        if (modal)
            return false;
        child = next;
    }
    return OfferPressToSelf(button, point);
}

bool CJWindow::OfferPressToSelf(int32_t button, const JPoint& point)
{
    // The press position is kept so CancelCapture can return the pointer there.
    m_capturePosition = point;
    CSequence* cursor = nullptr;
    const uint32_t bit = 1u << button;
    // The window captures the button only if its drag handler accepts a zero-delta drag carrying
    // just this button's bit. For example, button 2 gives bit 4, and the 8-bit mask holds buttons
    // 0 to 7.
    if (!OnMouseDrag(point, JPoint{}, bit, cursor))
        return false;
    m_capturedButtons = static_cast<uint8_t>(m_capturedButtons | bit);
    CMouseState& mouse = CMouseState::Instance();
    // The cursor changes only when the handler supplied one that differs from the current one.
    if (cursor && cursor != mouse.GetCursorImage())
        mouse.SetCursorImage(cursor, true, false);
    return true;
}

// Unlike a press, a double click activates nothing. pressToo is passed through to whichever child
// takes it.
bool CJWindow::OnDoubleClick(int32_t button, const JPoint& point, bool& pressToo)
{
    for (CJWindow* child = m_firstChild; child; child = child->m_nextSibling) {
        if (Offered(child, m_firstChild, point) && child->OnDoubleClick(button, point, pressToo))
            return true;
        if (child->m_modal)
            return false;
    }
    return false;
}

bool CJWindow::OnMouseUp(int32_t button, const JPoint& point)
{
    const uint32_t bit = 1u << button;
    // A captured release clears only that button's bit, so other captured buttons keep their
    // capture.
    if (m_capturedButtons & bit) {
        m_capturedButtons = static_cast<uint8_t>(m_capturedButtons & ~bit);
        OnCaptureReleased(point, bit);
        return true;
    }
    // Releases go to every child without hit or visibility tests, so a child holding a capture
    // gets its release even when the pointer has left it.
    for (CJWindow* child = m_firstChild; child;) {
        CJWindow* next = child->m_nextSibling;
        const bool modal = child->m_modal != 0;
        if (child->OnMouseUp(button, point))
            return true;
        if (modal)
            return false;
        child = next;
    }
    return false;
}

bool CJWindow::OnMouseMove(const JPoint& point, const JPoint& delta, CSequence*& cursorOut)
{
    // A captured window gets the move as a drag first and falls back to hover routing only if the
    // drag declines.
    if (m_capturedButtons && OnMouseDrag(point, delta, m_capturedButtons, cursorOut))
        return true;
    CJWindow* hover = nullptr;
    for (CJWindow* child = m_firstChild; child;) {
        CJWindow* next = child->m_nextSibling;
        const bool modal = child->m_modal != 0;
        if (child->IsVisible() && (child->IsEnabled() || child->m_hoverWhenDisabled)) {
            const bool hit = child->HitTest(point);
            if (hit && hover) {
                // Behind the hover window: it gets no move.
            } else {
                if (hit) {
                    hover = child;
                    // A window with children is hovered directly only when m_hoverAlways is set.
                    // Otherwise a childless window is hovered here by its parent.
                    if (!child->HasChildren() || child->m_hoverAlways)
                        child->OnHover(point);
                    const JPoint local{point.x - child->m_screenRect.x1, point.y - child->m_screenRect.y1};
                    // The cursor comes from the hover child at the point in that child's own
                    // coordinates.
                    cursorOut = GetCursorShapeImage(child->GetCursor(local));
                }
                if (child->OnMouseMove(point, delta, cursorOut))
                    return true;
            }
        }
        if (modal)
            return false;
        child = next;
    }
    // This window hovers itself only when it has children and none of them was hit.
    if (m_firstChild && !hover && IsVisible() && IsEnabled() && HitTest(point))
        OnHover(point);
    return false;
}

// The base window declines every drag, so it never captures a button.
bool CJWindow::OnMouseDrag(const JPoint&, const JPoint&, uint32_t, CSequence*&) { return false; }

// Hover bubbles up through the parents and ends with false at the root.
bool CJWindow::OnHover(const JPoint& point) { return m_parent ? m_parent->OnHover(point) : false; }

bool CJWindow::OnMouseWheel(int32_t delta, const JPoint& point)
{
    for (CJWindow* child = m_firstChild; child;) {
        CJWindow* next = child->m_nextSibling;
        const bool modal = child->m_modal != 0;
        // A focused child gets the wheel even when the point is outside it.
        if (child->IsVisible() && child->IsEnabled() && (child->HitTest(point) || child->m_focus) &&
            child->OnMouseWheel(delta, point))
            return true;
        if (modal)
            return false;
        child = next;
    }
    // This window's own scroll bars are tried only after the children, and only while scrolling is
    // on, vertical first.
    if (m_scroll && m_scroll->on) {
        if (m_scroll->vertical && m_scroll->vertical->OnMouseWheel(delta, point))
            return true;
        if (m_scroll->horizontal && m_scroll->horizontal->OnMouseWheel(delta, point))
            return true;
    }
    return false;
}

bool CJWindow::OnKeyDown(uint32_t key)
{
    for (CJWindow* child = m_firstChild; child;) {
        CJWindow* next = child->m_nextSibling;
        const bool modal = child->m_modal != 0;
        // Keys go only to the focused child, and each level passes them down the focus chain.
        if (child->m_focus && child->IsVisible() && child->IsEnabled() && child->OnKeyDown(key))
            return true;
        if (modal)
            return false;
        child = next;
    }
    if (key == 9) {
        // Tab cycles focus only among two or more children, and Shift reverses the direction.
        if (!m_firstChild || m_firstChild == m_lastChild)
            return false;
        KeyStateTable& keys = GetKeyStateTable();
        const bool shift = keys.IsKeyDown(kScanLeftShift) || keys.IsKeyDown(kScanRightShift);
        return shift ? FocusPrevious() : FocusNext();
    }
    // Escape cancels a capture that is in progress.
    if (key == 27 && m_capturedButtons) {
        CancelCapture();
        return true;
    }
    return false;
}

bool CJWindow::OnShortcutKey(uint32_t character)
{
    // Matching uses the upper case of the low byte, and character 0 never matches.
    const uint8_t upper = static_cast<uint8_t>(std::toupper(static_cast<int>(character & 0xFF)));
    CJWindow* target = nullptr;
    bool matched = false;
    for (CJWindow* child = m_firstChild; child; child = child->m_nextSibling) {
        // Nested windows are searched depth-first before the child's own shortcut is tested.
        if (child->HasChildren() && child->OnShortcutKey(character))
            return true;
        if (upper != 0 && child->m_shortcutChar == upper) {
            CJWindow* candidate = child;
            // A label's shortcut selects the control after it.
            if (!child->m_focusable && !child->m_takesOwnShortcut)
                if (CJWindow* after = child->NextFocusable())
                    candidate = after;
            matched = true;
            // The first enabled match wins. A disabled match is only noted and the search goes on.
            if (candidate->IsEnabled()) {
                target = candidate;
                break;
            }
        }
        // A modal child is still tested, but nothing behind it is.
        if (child->m_modal)
            break;
    }
    if (target) {
        // The target is brought to the front only when this window is shown, but it is activated
        // in either case.
        if (IsShownInTree())
            ActivateChild(target);
        target->Activate();
        return true;
    }
    if (matched) {
        // The shortcut matched only disabled windows, so an error sound plays and the key counts
        // as handled.
        BroadcastMessage(GetMessageListeners(), CPlaySoundMessage(CRefString("Player Error.wav")));
        return true;
    }
    return false;
}

bool CJWindow::EditCommand(int which, bool perform)
{
    for (CJWindow* child = m_firstChild; child;) {
        CJWindow* next = child->m_nextSibling;
        const bool modal = child->m_modal != 0;
        // Visible children are tried front to back, and a modal child ends the search.
        if (child->IsVisible() && RunEditCommand(child, which, perform))
            return true;
        if (modal)
            return false;
        child = next;
    }
    return false;
}

// Each base edit command forwards to the children, and the children's own Cut, Copy, Paste and
// Delete forward again. The command therefore reaches the deepest visible window that handles it.
bool CJWindow::Cut(bool perform) { return EditCommand(kCut, perform); }
bool CJWindow::Copy(bool perform) { return EditCommand(kCopy, perform); }
bool CJWindow::Paste(bool perform) { return EditCommand(kPaste, perform); }
bool CJWindow::Delete(bool perform) { return EditCommand(kDelete, perform); }

void CJWindow::CancelCapture()
{
    // The pointer goes back to the press position and any auto-repeat stops.
    CMouseState::Instance().MoveMouseTo(m_capturePosition.x, m_capturePosition.y);
    if (CScreenWindow* screen = GetScreen())
        screen->StopAutoRepeat();
    // The handler is told which buttons were captured before the mask is cleared.
    OnCaptureCancelled(m_capturedButtons);
    m_capturedButtons = 0;
}
