// The child list of a window: adding, removing, activation by rotation, and focus movement.
#include "storefront/toolkit/window/CJWindow.h"
#include "storefront/toolkit/window/WindowLook.h"

// Appends at the back and adopts the child. The child must not be linked into any list, since its
// former neighbours are not updated.
void CJWindow::LinkBack(CJWindow* child)
{
    child->m_previousSibling = m_lastChild;
    child->m_nextSibling = nullptr;
    if (m_lastChild)
        m_lastChild->m_nextSibling = child;
    else
        m_firstChild = child;
    m_lastChild = child;
    child->m_parent = this;
}

// The same as LinkBack but at the front, which is where focus lives.
void CJWindow::LinkFront(CJWindow* child)
{
    child->m_nextSibling = m_firstChild;
    child->m_previousSibling = nullptr;
    if (m_firstChild)
        m_firstChild->m_previousSibling = child;
    else
        m_lastChild = child;
    m_firstChild = child;
    child->m_parent = this;
}

// The child must be in this window's list. All three of its links are cleared afterwards.
void CJWindow::Unlink(CJWindow* child)
{
    if (child->m_previousSibling)
        child->m_previousSibling->m_nextSibling = child->m_nextSibling;
    else
        m_firstChild = child->m_nextSibling;
    if (child->m_nextSibling)
        child->m_nextSibling->m_previousSibling = child->m_previousSibling;
    else
        m_lastChild = child->m_previousSibling;
    child->m_nextSibling = nullptr;
    child->m_previousSibling = nullptr;
    child->m_parent = nullptr;
}

// FocusNext turns focus outlines on, so the flag is saved and restored around it.
void CJWindow::PrepareFocusOf(CJWindow* child)
{
    // A focusable child of the newcomer comes to its front, without showing focus outlines.
    if (child->m_firstChild && !(child->m_firstChild->m_focusable && child->m_firstChild->IsVisible())) {
        const bool wasVisible = IsFocusVisible();
        child->FocusNext();
        SetFocusVisible(wasVisible);
    }
}

void CJWindow::AddChild(CJWindow* child, int32_t mode, CJWindow* reference, int32_t x, int32_t y, uint32_t flags)
{
    if (!child)
        return;
    // The parent's default flags always apply on top of the caller's.
    flags |= m_defaultPlacementFlags;
    PrepareFocusOf(child);
    const bool wasEmpty = m_firstChild == nullptr;
    LinkBack(child);
    // With mode 0, x, y and reference are ignored, and the child keeps its own rectangle.
    if (mode != 0)
        child->Place(mode, reference, x, y, flags);
    else
        child->SetRect(child->m_rect);
    // The gap is 0 with kPlaceNoGap and the default spacing otherwise.
    if (!(flags & kPlaceNoGrow))
        GrowRectToFit(child, (flags & kPlaceNoGap) ? 0 : kDefaultSpacing);
    // Focus follows the front child. A first child becomes the front and takes focus when this
    // window has it.
    if (wasEmpty && m_focus)
        child->SetFocus(true);
}

// Placement never grows this window, and GrowRectToFit is not called for a child added in front.
void CJWindow::AddChildInFront(CJWindow* child, int32_t mode, CJWindow* reference, int32_t x, int32_t y,
                               uint32_t flags)
{
    if (!child)
        return;
    flags |= m_defaultPlacementFlags;
    PrepareFocusOf(child);
    CJWindow* formerFront = m_firstChild;
    LinkFront(child);
    if (mode != 0)
        child->Place(mode, reference, x, y, flags | kPlaceNoGrow);
    else
        child->SetRect(child->m_rect);
    // The newcomer takes the front, so focus passes from the former front to it.
    if (m_focus) {
        if (formerFront)
            formerFront->SetFocus(false);
        child->SetFocus(true);
    }
}

// The child is only unlinked, never deleted. A child of another window is ignored.
void CJWindow::RemoveChild(CJWindow* child)
{
    if (!child || child->m_parent != this)
        return;
    const bool hadFocus = child->m_focus != 0;
    Unlink(child);
    // The new front child takes over focus before the removed child's own focus chain is cleared.
    if (hadFocus) {
        if (m_firstChild)
            m_firstChild->SetFocus(true);
        child->SetFocus(false);
    }
}

void CJWindow::ActivateChild(CJWindow* child)
{
    // An already focused child means nothing is to do.
    if (!child || child->m_parent != this || child->m_focus)
        return;
    // Activates this window in its parent first, all the way to the root, so focus can reach the
    // child.
    if (!m_focus && m_parent)
        m_parent->ActivateChild(this);
    if (child != m_firstChild) {
        if (m_focus && m_firstChild)
            m_firstChild->SetFocus(false);
        // Rotate: the windows in front of the child move, in order, behind the former last one.
        while (m_firstChild != child) {
            CJWindow* front = m_firstChild;
            Unlink(front);
            LinkBack(front);
        }
    }
    if (m_focus)
        child->SetFocus(true);
}

void CJWindow::SendChildToBack(CJWindow* child)
{
    // With one or no children there is nothing behind to move to.
    if (!child || child->m_parent != this || m_firstChild == m_lastChild)
        return;
    RemoveChild(child);
    // Mode 0 keeps the child's rectangle and ignores x and y. kPlaceNoGrow stops the parent
    // growing. If the child was the focused front, RemoveChild has already handed focus to the
    // next one.
    AddChild(child, 0, nullptr, kDefaultSpacing, kDefaultSpacing, kPlaceNoGrow);
}

// Searches the later siblings, then wraps from the front up to, but not including, this window.
// From C in A B C D it tries D, then A and B. Null means no other sibling is visible and
// focusable.
CJWindow* CJWindow::NextFocusable() const
{
    if (!m_parent)
        return nullptr;
    for (CJWindow* w = m_nextSibling; w; w = w->m_nextSibling)
        if (w->m_focusable && w->IsVisible())
            return w;
    for (CJWindow* w = m_parent->m_firstChild; w && w != this; w = w->m_nextSibling)
        if (w->m_focusable && w->IsVisible())
            return w;
    return nullptr;
}

// The mirror of NextFocusable, searching backwards and wrapping from the last child.
CJWindow* CJWindow::PreviousFocusable() const
{
    if (!m_parent)
        return nullptr;
    for (CJWindow* w = m_previousSibling; w; w = w->m_previousSibling)
        if (w->m_focusable && w->IsVisible())
            return w;
    for (CJWindow* w = m_parent->m_lastChild; w && w != this; w = w->m_previousSibling)
        if (w->m_focusable && w->IsVisible())
            return w;
    return nullptr;
}

bool CJWindow::FocusNext()
{
    SetFocusVisible(true);
    // The search starts at the front child. With A in front, B not focusable and C focusable, C is
    // activated and rotated to the front.
    CJWindow* target = m_firstChild ? m_firstChild->NextFocusable() : nullptr;
    if (!target)
        return false;
    ActivateChild(target);
    return true;
}

bool CJWindow::FocusPrevious()
{
    SetFocusVisible(true);
    // The front child has no earlier sibling, so the search wraps to the back. With A B C D all
    // focusable, D is activated, giving D A B C, and a second call picks C.
    CJWindow* target = m_firstChild ? m_firstChild->PreviousFocusable() : nullptr;
    if (!target)
        return false;
    ActivateChild(target);
    return true;
}

void CJWindow::SetFocus(bool on)
{
    // Only the chain of front children is changed; the other children keep their flags.
    m_focus = on ? 1 : 0;
    if (m_firstChild)
        m_firstChild->SetFocus(on);
}
