// A window's scrolling state and the scroll bars it keeps for content larger than itself.
#include <algorithm>

#include "storefront/toolkit/controls/CJScrollBar.h"
#include "storefront/toolkit/window/CJWindow.h"

// Creates the scroll state on first use, so callers never see it null; DropScrollIfIdle deletes it
// again once every field is back to zero.
WindowScroll& CJWindow::Scroll()
{
    if (!m_scroll)
        m_scroll = new WindowScroll;
    return *m_scroll;
}

// Frees the scroll state only when it carries nothing: zero offsets, zero content size, scrolling
// off and no bar of either axis. Any nonzero field keeps it alive.
void CJWindow::DropScrollIfIdle()
{
    const WindowScroll* s = m_scroll;
    if (s && !s->x && !s->y && !s->contentWidth && !s->contentHeight && !s->on && !s->vertical && !s->horizontal) {
        delete m_scroll;
        m_scroll = nullptr;
    }
}

void CJWindow::SetContentSize(int32_t w, int32_t h)
{
    WindowScroll& s = Scroll();
    // Each dimension is held within ±kCoordinateLimit. The following idle check can drop the state
    // again when both sizes come out zero and nothing else is set.
    s.contentWidth = std::clamp(w, -kCoordinateLimit, kCoordinateLimit);
    s.contentHeight = std::clamp(h, -kCoordinateLimit, kCoordinateLimit);
    DropScrollIfIdle();
    // Setting the window's rectangle to itself lays it out again with the new size.
    SetRect(m_rect);
}

void CJWindow::SetScrollPosition(int32_t x, int32_t y)
{
    if (x == GetScrollX() && y == GetScrollY())
        return;
    WindowScroll& s = Scroll();
    // The offsets are clamped like the content size, so a far position such as INT32_MAX is stored
    // as kCoordinateLimit.
    s.x = std::clamp(x, -kCoordinateLimit, kCoordinateLimit);
    s.y = std::clamp(y, -kCoordinateLimit, kCoordinateLimit);
    DropScrollIfIdle();
    SetRect(m_rect);
}

void CJWindow::SetScrolling(bool on)
{
    // Turning scrolling off removes no bars here; the state is dropped only if it is otherwise
    // idle.
    Scroll().on = on ? 1 : 0;
    DropScrollIfIdle();
    if (on)
        UpdateScrollBars();
}

int32_t CJWindow::GetClientWidth() const
{
    const int32_t bar = m_scroll && m_scroll->vertical ? m_scroll->vertical->GetWidth() : 0;
    // Window width less the vertical bar, when there is one, and the left inset. With a width of
    // 300, a bar of 16 and an inset of 4, the result is 280.
    return m_rect.Width() - bar - GetLeftInset();
}

int32_t CJWindow::GetClientHeight() const
{
    const int32_t bar = m_scroll && m_scroll->horizontal ? m_scroll->horizontal->GetHeight() : 0;
    return m_rect.Height() - bar - GetTopInset();
}

void CJWindow::UpdateScrollBars()
{
    if (!m_scroll)
        return;
    WindowScroll& s = *m_scroll;
    const int32_t b = GetScrollBarThickness();
    const int32_t w = m_rect.Width();
    const int32_t h = m_rect.Height();
    const int32_t cw = m_contentWidth;
    const int32_t ch = m_contentHeight;
    // A horizontal bar is due whenever the content is wider, and its thickness takes height. With
    // h 200, b 16, ch 190, cw 400 and w 300, 190 fits but 206 does not, so the vertical bar is
    // wanted.
    bool wantV = ch > h || (ch + b > h && cw > w);
    bool wantH = cw + (wantV ? b : 0) > w;
    // A bar stays only where the window has room for it. With b 16 and both bars wanted, the
    // vertical one needs w over 32 and h over 64. Otherwise it is dropped, and the other axis is
    // not reconsidered.
    const bool keepV = wantV && w > b * (1 + (wantH ? 1 : 0)) && h > b * (3 + (wantH ? 1 : 0));
    const bool keepH = wantH && h > b * (1 + (wantV ? 1 : 0)) && w > b * (3 + (wantV ? 1 : 0));
    wantV = keepV;
    wantH = keepH;
    // Changing bars moves the scroll offset, which lays this window out again; guard re-entry.
    if (m_updatingBars)
        return;
    // Cleared at the end, before the final layout, so a later layout can update the bars again.
    m_updatingBars = 1;
    // Kept to detect a reset offset after a bar is removed.
    const int32_t formerX = s.x;
    const int32_t formerY = s.y;
    if (wantV && !s.vertical) {
        s.vertical = new CJScrollBar(this, 1);
        // No growth and no gap: adding a bar must not enlarge the window.
        AddChild(s.vertical, 0, nullptr, 0, 0, kPlaceNoGrow | kPlaceNoGap);
        s.vertical->AttachTo(this);
    } else if (!wantV && s.vertical) {
        CJScrollBar* bar = s.vertical;
        s.vertical = nullptr;
        delete bar;
        // Without a vertical bar the content cannot stay scrolled vertically.
        s.y = 0;
    }
    if (wantH && !s.horizontal) {
        s.horizontal = new CJScrollBar(this, 0);
        AddChild(s.horizontal, 0, nullptr, 0, 0, kPlaceNoGrow | kPlaceNoGap);
        s.horizontal->AttachTo(this);
    } else if (!wantH && s.horizontal) {
        CJScrollBar* bar = s.horizontal;
        s.horizontal = nullptr;
        delete bar;
        s.x = 0;
    }
    if (s.vertical) {
        Rect r{w - b, GetTopInset(), w, h - (s.horizontal ? b : 0)};
        r.Offset(s.x, s.y);
        // The rectangle, range and position are each set only when they differ, so an unchanged
        // bar is left alone.
        if (!(r == s.vertical->GetRect()))
            s.vertical->SetRect(r);
        // The bar runs over the hidden part of the content. With ch 500 and a client height of
        // 180, the range is 0 to 320.
        const float range = static_cast<float>(ch - GetClientHeight());
        if (s.vertical->GetMinimum() != 0.0f || s.vertical->GetMaximum() != range)
            s.vertical->SetRange(0.0f, range);
        if (s.vertical->GetPosition() != static_cast<float>(s.y))
            s.vertical->SetPosition(static_cast<float>(s.y), true);
    }
    if (s.horizontal) {
        Rect r{GetLeftInset(), h - b, w - (s.vertical ? b : 0), h};
        r.Offset(s.x, s.y);
        if (!(r == s.horizontal->GetRect()))
            s.horizontal->SetRect(r);
        const float range = static_cast<float>(cw - GetClientWidth());
        if (s.horizontal->GetMinimum() != 0.0f || s.horizontal->GetMaximum() != range)
            s.horizontal->SetRange(0.0f, range);
        if (s.horizontal->GetPosition() != static_cast<float>(s.x))
            s.horizontal->SetPosition(static_cast<float>(s.x), true);
    }
    m_updatingBars = 0;
    // A removed bar scrolled its axis back to 0: the children follow.
    if (s.x != formerX || s.y != formerY)
        SetRect(m_rect);
}
