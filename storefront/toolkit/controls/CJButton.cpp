// The push button: clicks, presses and hover, radio rings, keys, callbacks and drawing.
#include "storefront/toolkit/controls/CJButton.h"

#include "storefront/graphics/CFrameInterface.h"
#include "storefront/object/CMessage.h"
#include "storefront/toolkit/input/CursorShapes.h"
#include "storefront/toolkit/input/KeyStateTable.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/theme/CSkinTheme.h"

namespace {

// Takes ownership of callback and deletes the one it replaces; installing the one already held
// does nothing, so it is not deleted while still in use, and null simply deletes.
void Replace(CJButtonCallback*& slot, CJButtonCallback* callback)
{
    if (slot == callback)
        return;
    delete slot;
    slot = callback;
}

}  // namespace

CJButton::CJButton(CJWindow* themeSource, const char* name, CJButton* groupMember) : CJWindow(themeSource, name)
{
    Construct(groupMember);
}

CJButton::CJButton(CJWindow* themeSource, const CRefString& name, CJButton* groupMember)
    : CJWindow(themeSource, name)
{
    Construct(groupMember);
}

// Shared by both constructors; the painter is created before SizeToText, which only forwards to
// the painter and does nothing while it is null.
void CJButton::Construct(CJButton* groupMember)
{
    m_hoverAlways = 1;
    m_outlined = 1;
    m_takesOwnShortcut = 1;
    // A button joining a group starts unfocusable, and so does the member it joins;
    // SetChecked(true) later makes the checked one focusable.
    m_focusable = groupMember ? 0 : 1;
    m_painter = m_theme->CreateButtonPainter(this);
    SizeToText();
    if (groupMember) {
        // Joins the member's ring right after it; a lone member makes a ring of two.
        m_groupNext = groupMember->m_groupNext ? groupMember->m_groupNext : groupMember;
        groupMember->m_groupNext = this;
        groupMember->m_focusable = 0;
    }
}

CJButton::~CJButton()
{
    LeaveGroup();
    DetachCallbacks();
    delete m_painter;
    m_painter = nullptr;
}

void CJButton::LeaveGroup()
{
    // A deleted member must not stay in its ring, or the others would reach freed memory.
    if (!m_groupNext)
        return;
    // Found by walking the ring, since links only point forward.
    CJButton* previous = GetGroupPrevious();
    if (previous) {
        // In a ring of two, the previous member's next would point at itself, so it is set to null
        // and the ring ends; otherwise it is linked past this button, e.g. removing C from A→C→B
        // gives A→B.
        previous->m_groupNext = m_groupNext == previous ? nullptr : m_groupNext;
    }
    m_groupNext = nullptr;
}

CJButton* CJButton::GetGroupPrevious() const
{
    if (!m_groupNext)
        return nullptr;
    const CJButton* b = this;
    // Bounded by the ring: each step moves to another member until it comes back.
    for (CJButton* m = m_groupNext; m; m = m->m_groupNext) {
        if (m->m_groupNext == b)
            return m;
        if (m == b)
            break;
    }
    return nullptr;
}

void CJButton::DetachCallbacks()
{
    Replace(m_clickCallback, nullptr);
    Replace(m_doubleClickCallback, nullptr);
    Replace(m_rightClickCallback, nullptr);
    Replace(m_hoverCallback, nullptr);
    Replace(m_hoverOffCallback, nullptr);
}

void CJButton::SetClickCallback(CJButtonCallback* callback) { Replace(m_clickCallback, callback); }
void CJButton::SetHoverCallback(CJButtonCallback* callback) { Replace(m_hoverCallback, callback); }
void CJButton::SetHoverOffCallback(CJButtonCallback* callback) { Replace(m_hoverOffCallback, callback); }
void CJButton::SetDoubleClickCallback(CJButtonCallback* callback) { Replace(m_doubleClickCallback, callback); }
void CJButton::SetRightClickCallback(CJButtonCallback* callback) { Replace(m_rightClickCallback, callback); }

bool CJButton::OnMessage(const CMessage& message) { return m_painter && m_painter->OnMessage(message); }

void CJButton::SizeToText()
{
    if (m_painter)
        m_painter->SizeToText();
}

// Unchecking leaves the other members alone; checking makes this the group's only focusable member
// and unchecks each other checked one (the recursive call returns early because on is false).
void CJButton::SetChecked(bool on)
{
    m_checked = on ? 1 : 0;
    if (!on || !m_groupNext)
        return;
    m_focusable = 1;
    for (CJButton* m = m_groupNext; m && m != this; m = m->m_groupNext) {
        m->m_focusable = 0;
        if (m->m_checked)
            m->SetChecked(false);
    }
}

// Reads and clears the flag set by OnClicked, so a poller sees each click once; the combo box
// reads its drop button this way at release.
bool CJButton::TakeClicked()
{
    const bool was = m_clicked != 0;
    m_clicked = 0;
    return was;
}

void CJButton::PlayClickSound()
{
    BroadcastMessage(GetMessageListeners(), CPlaySoundMessage(CRefString("UI/Button Action.wav")));
}

void CJButton::Click()
{
    PlayClickSound();
    OnClicked();
}

// The clicked look is only set while shown and is cleared by the next PaintBase, so it lasts one
// paint; a click callback takes the place of notifying the parent.
void CJButton::OnClicked()
{
    m_clicked = 1;
    if (IsShownInTree())
        m_clickedLook = 1;
    if (m_clickCallback)
        m_clickCallback->Invoke(this);
    else
        NotifyParent(0);
}

bool CJButton::HitMask(const JPoint& local, const CFrameInterface* frame) const
{
    // The local point is offset by the scroll position; a null frame or a transparent pixel counts
    // as off the button.
    return frame && frame->IsPixelOpaque(local.x + GetScrollX(), local.y + GetScrollY());
}

bool CJButton::OnShape(const JPoint& point) const
{
    // Screen point to button-local point; anything outside the content size is off the shape, and
    // only when both pressed and hover images exist do the pressed image's opaque pixels decide.
    const JPoint local{point.x - m_screenRect.x1, point.y - m_screenRect.y1};
    if (local.x < 0 || local.y < 0 || local.x >= m_contentWidth || local.y >= m_contentHeight)
        return false;
    if (m_pressedImage && m_hoverImage)
        return HitMask(local, m_pressedImage);
    return true;
}

bool CJButton::OnMouseDown(int32_t button, const JPoint& point)
{
    if (CJWindow::OnMouseDown(button, point))
        return true;
    // Button 1 is taken only when a right-click callback is set; otherwise it is reported as not
    // handled.
    if (button == 1) {
        if (!m_rightClickCallback)
            return false;
        m_rightClickCallback->Invoke(this);
        return true;
    }
    if (button != 0 || !OnShape(point))
        return false;
    // Stored relative to the button so OnMouseMove can measure drag distance even if the button
    // moves.
    m_pressPosition = JPoint{point.x - m_screenRect.x1, point.y - m_screenRect.y1};
    m_pressed = 1;
    m_mouseInside = 1;
    if (m_autoRepeat)
        StartAutoRepeat(0.0f, 0.0f);
    return true;
}

bool CJButton::OnMouseMove(const JPoint& point, const JPoint& delta, CSequence*& cursorOut)
{
    const bool taken = CJWindow::OnMouseMove(point, delta, cursorOut);
    // Inside needs both the window's hit test and the shape test.
    const bool inside = HitTest(point) && OnShape(point);
    // Hover callbacks fire only when inside changes and only while enabled, but m_mouseInside is
    // updated either way.
    if (IsEnabledHere() && inside != (m_mouseInside != 0)) {
        if (!inside) {
            if (m_hoverOffCallback)
                m_hoverOffCallback->Invoke(this);
        } else {
            OnHoverStart();
            if (m_hoverCallback)
                m_hoverCallback->Invoke(this);
        }
    }
    m_mouseInside = inside ? 1 : 0;
    if (m_dragEnabled && m_pressed && !(m_capturedButtons & 1)) {
        const int32_t dx = point.x - m_screenRect.x1 - m_pressPosition.x;
        const int32_t dy = point.y - m_screenRect.y1 - m_pressPosition.y;
        // Squared distance of at least 17 starts a drag: a move of (4,1) gives 17 and drags, (4,0)
        // gives 16 and does not; once the drag is accepted the press is dropped, so release will
        // not click.
        if (dx * dx + dy * dy >= 17) {
            m_capturePosition = point;
            if (OnMouseDrag(point, JPoint{}, 1, cursorOut)) {
                m_pressed = 0;
                m_capturedButtons = static_cast<uint8_t>(m_capturedButtons | 1);
                return true;
            }
        }
    }
    return taken;
}

bool CJButton::OnMouseUp(int32_t button, const JPoint& point)
{
    if (CJWindow::OnMouseUp(button, point))
        return true;
    if (button != 0 || !m_pressed)
        return false;
    m_pressed = 0;
    CScreenWindow* screen = GetScreen();
    // No click while the screen reports an auto-repeat tick; repeated clicks arrive through
    // OnMouseRepeat instead. Releasing outside the shape also cancels.
    const bool repeated = screen && screen->IsAutoRepeatTick();
    if (m_mouseInside && !repeated)
        Click();
    return true;
}

bool CJButton::OnMouseRepeat(int32_t, const JPoint&)
{
    Click();
    return true;
}

bool CJButton::OnDoubleClick(int32_t button, const JPoint& point, bool& pressToo)
{
    if (CJWindow::OnDoubleClick(button, point, pressToo))
        return true;
    if (!m_doubleClickCallback)
        return false;
    m_doubleClickCallback->Invoke(this);
    return true;
}

bool CJButton::OnHover(const JPoint& point)
{
    // Outside the shape the hover goes to the parent, so transparent parts behave as if the button
    // were not there.
    if (!OnShape(point))
        return m_parent ? m_parent->OnHover(point) : false;
    // A non-empty tooltip is handed to the screen with the stored drawn flag and underline index;
    // it counts as handled even without a screen.
    if (!m_tooltipText.IsEmpty()) {
        if (CScreenWindow* screen = GetScreen())
            screen->SetTooltip(m_tooltipDrawn, this, static_cast<int32_t>(m_tooltipUnderline), m_tooltipText, -1, -1,
                               1);
        return true;
    }
    return CJWindow::OnHover(point);
}

uint32_t CJButton::GetCursor(const JPoint&) { return IsEnabledHere() && m_fingerCursor ? 23 : 0; }

bool CJButton::Activate()
{
    // Disabled buttons refuse activation and do not click.
    if (!IsEnabled())
        return false;
    Click();
    return true;
}

bool CJButton::OnKeyDown(uint32_t key)
{
    if (key == kKeySpace) {
        Click();
        return true;
    }
    // In a ring, Right moves to the next member and Left to the previous one, activating it in the
    // parent and clicking it; a ring of one is ignored.
    if (m_groupNext && m_parent && (key == kKeyRight || key == kKeyLeft)) {
        CJButton* other = key == kKeyRight ? m_groupNext : GetGroupPrevious();
        if (other && other != this) {
            m_parent->ActivateChild(other);
            other->Click();
            return true;
        }
    }
    return CJWindow::OnKeyDown(key);
}

void CJButton::NotifyTree()
{
    bool enabled = true;
    // The button's enabled state follows the click callback when the callback can tell, before the
    // base class notifies further; a callback that cannot tell leaves it unchanged.
    if (m_clickCallback && m_clickCallback->GetEnabledState(enabled))
        SetEnabled(enabled);
    CJWindow::NotifyTree();
}

void CJButton::PaintBase(CFrameInterface& target)
{
    if (m_painter)
        m_painter->Paint(target);
    // Cleared after every paint so the clicked look shows for one frame.
    m_clickedLook = 0;
}

void CJButton::Draw(CFrameInterface& target)
{
    PaintBase(target);
    CJWindow::Draw(target);
}
