// The frame window: frame drawing order, clicks that never fall through, moving and resizing by
// the border, and its close and transparency buttons.
#include "storefront/toolkit/frames/CJFrameWindow.h"

#include <algorithm>

#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/input/CursorShapes.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/theme/CSkinTheme.h"
#include "storefront/toolkit/window/WindowLook.h"

// The title, if any, can only grow the window: it must be at least the title's measured width plus
// 3 and one font height tall. The minimum size is the size at the end of construction, but never
// below 10; a window 6 wide and 40 high gets a 10 by 40 minimum.
CJFrameWindow::CJFrameWindow(CJWindow* themeSource, const char* name) : CJWindow(themeSource, name)
{
    m_movable = 1;
    m_frameFirst = 1;
    m_painter = m_theme->CreateWindowPainter(this);
    if (!m_text.IsEmpty()) {
        const int32_t w = std::max(GetWidth(), FontMeasureTextWidth(m_font, m_text) + 3);
        const int32_t h = std::max(GetHeight(), FontHeight(m_font));
        SetSize(w, h);
    }
    SetSpacing(2);
    m_minimumWidth = std::max(GetWidth(), 10);
    m_minimumHeight = std::max(GetHeight(), 10);
}

// The frame owns its painter. The screen's tooltip is hidden on the way out, except when this
// frame is the screen itself.
CJFrameWindow::~CJFrameWindow()
{
    delete m_painter;
    m_painter = nullptr;
    if (CScreenWindow* screen = GetScreen(); screen && screen != static_cast<CJWindow*>(this))
        screen->HideTooltip();
}

// The frame's own pointers are cleared before the base unlinks the child, so the frame keeps no
// pointer to a window it no longer holds.
void CJFrameWindow::RemoveChild(CJWindow* child)
{
    if (child == m_closeButton)
        m_closeButton = nullptr;
    if (child == m_sizeGrip)
        m_sizeGrip = nullptr;
    if (child == m_transparencyButton)
        m_transparencyButton = nullptr;
    CJWindow::RemoveChild(child);
}

// No title gives no inset. Otherwise the inset is the font height plus four fifths of it in whole
// units, plus 2; a 15-pixel font gives 15 + 4*3 + 2 = 29, and a 12-pixel font gives 12 + 4*2 + 2 =
// 22.
int32_t CJFrameWindow::GetTopInset() const
{
    if (m_text.IsEmpty())
        return 0;
    const int32_t h = FontHeight(m_font);
    return h + 4 * (h / 5) + 2;
}

void CJFrameWindow::DrawFrame(CFrameInterface& target)
{
    if (m_painter)
        m_painter->Paint(target);
}

CFont* CJFrameWindow::GetTitleFont() { return m_painter ? m_painter->GetTitleFont() : m_font; }

// With m_frameFirst cleared, no frame is drawn at all. Otherwise IsFrameUnder decides whether the
// frame goes under the children or is painted over them.
void CJFrameWindow::Draw(CFrameInterface& target)
{
    if (!m_frameFirst) {
        CJWindow::Draw(target);
        return;
    }
    if (IsFrameUnder()) {
        DrawFrame(target);
        CJWindow::Draw(target);
    } else {
        CJWindow::Draw(target);
        DrawFrame(target);
    }
}

// Children get the click first. The screen rect is half-open, so with r = (10,10,110,60) the point
// (110,30) is outside and is not claimed.
bool CJFrameWindow::OnMouseDown(int32_t button, const JPoint& point)
{
    if (CJWindow::OnMouseDown(button, point))
        return true;
    // Clicks never fall through a frame.
    const Rect& r = m_screenRect;
    return point.x >= r.x1 && point.x < r.x2 && point.y >= r.y1 && point.y < r.y2;
}

// A double click inside the frame is always consumed. It also counts as a press, with pressToo
// set, only when OnMouseDown takes it; otherwise pressToo is left as it was.
bool CJFrameWindow::OnDoubleClick(int32_t button, const JPoint& point, bool& pressToo)
{
    if (CJWindow::OnDoubleClick(button, point, pressToo))
        return true;
    const Rect& r = m_screenRect;
    if (!(point.x >= r.x1 && point.x < r.x2 && point.y >= r.y1 && point.y < r.y2))
        return false;
    if (OnMouseDown(button, point))
        pressToo = true;
    return true;
}

bool CJFrameWindow::OnMouseUp(int32_t button, const JPoint& point) { return CJWindow::OnMouseUp(button, point); }

// u is a fifth of the font height. The border band is 2u wide, and near a corner the adjacent edge
// joins within 6u. With a font 15 high, u is 3; in a 200 by 100 frame, (2,10) gives 1|2 = 3
// (top-left) and (2,50) gives 1. A font under 5 pixels gives u = 0, and no point inside the window
// is on the border.
uint32_t CJFrameWindow::BorderAt(int32_t x, int32_t y) const
{
    const int32_t u = FontHeight(m_font) / 5;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    uint32_t edges = 0;
    if (x < 2 * u)
        edges |= 1;
    if (y < 2 * u)
        edges |= 2;
    if (x >= w - 2 * u)
        edges |= 4;
    if (y >= h - 2 * u)
        edges |= 8;
    // Corners are easier to grab: the neighbouring edge joins near them.
    if (edges & (1 | 4)) {
        if (y < 6 * u)
            edges |= 2;
        if (y >= h - 6 * u)
            edges |= 8;
    }
    if (edges & (2 | 8)) {
        if (x < 6 * u)
            edges |= 1;
        if (x >= w - 6 * u)
            edges |= 4;
    }
    return edges;
}

namespace {

// Left or right alone gives base, top or bottom alone gives base+2, and the top-left or
// bottom-right corner gives base+4. The other two corners give base+6, and no edge gives 0.
uint32_t SizingShape(uint32_t edges, uint32_t base)
{
    const bool horizontal = (edges & (1 | 4)) != 0;
    const bool vertical = (edges & (2 | 8)) != 0;
    if (horizontal && vertical) {
        const bool mainDiagonal = (edges & 1 && edges & 2) || (edges & 4 && edges & 8);
        return mainDiagonal ? base + 4 : base + 6;
    }
    if (horizontal)
        return base;
    if (vertical)
        return base + 2;
    return 0;
}

}  // namespace

// Without a size grip the border never changes the cursor.
uint32_t CJFrameWindow::GetCursor(const JPoint& p)
{
    if (!m_sizeGrip)
        return 0;
    return SizingShape(BorderAt(p.x, p.y), 7);
}

bool CJFrameWindow::OnMouseDrag(const JPoint& point, const JPoint& delta, uint32_t buttons, CSequence*& cursorOut)
{
    if (!(buttons & 1))
        return CJWindow::OnMouseDrag(point, delta, buttons, cursorOut);
    // Edges are chosen only while the left button is not yet captured. They stay fixed for the
    // rest of the drag even when the pointer leaves the border band. A start outside the frame is
    // refused.
    if (!(m_capturedButtons & 1)) {
        const Rect& r = m_screenRect;
        if (!(point.x >= r.x1 && point.x < r.x2 && point.y >= r.y1 && point.y < r.y2))
            return false;
        // The point is converted to frame coordinates for BorderAt. Without a grip no edge is
        // taken, so a drag anywhere moves the frame.
        m_draggedEdges = m_sizeGrip ? BorderAt(point.x - r.x1, point.y - r.y1) : 0;
    }
    if (m_draggedEdges) {
        cursorOut = GetCursorShapeImage(SizingShape(m_draggedEdges, 8));
        ResizeBy(delta);
        return true;
    }
    // A frame that is not movable passes the drag to the base.
    if (m_movable) {
        MoveTo(m_rect.x1 + delta.x, m_rect.y1 + delta.y);
        return true;
    }
    return CJWindow::OnMouseDrag(point, delta, buttons, cursorOut);
}

// Only the dragged edges move by the delta. If that makes the frame too small, the dragged edge is
// pinned at the minimum size.
void CJFrameWindow::ResizeBy(const JPoint& delta)
{
    Rect want = m_rect;
    if (m_draggedEdges & 1)
        want.x1 += delta.x;
    if (m_draggedEdges & 4)
        want.x2 += delta.x;
    if (m_draggedEdges & 2)
        want.y1 += delta.y;
    if (m_draggedEdges & 8)
        want.y2 += delta.y;
    Rect got = want;
    // The dragged edge stops where the minimum size holds.
    if (got.Width() < m_minimumWidth) {
        if (m_draggedEdges & 1)
            got.x1 = got.x2 - m_minimumWidth;
        else
            got.x2 = got.x1 + m_minimumWidth;
    }
    if (got.Height() < m_minimumHeight) {
        if (m_draggedEdges & 2)
            got.y1 = got.y2 - m_minimumHeight;
        else
            got.y2 = got.y1 + m_minimumHeight;
    }
    // SetRect may still change the rect. The pointer is then shifted by the gap between the wanted
    // and the resulting dragged edge, so it stays on the edge. With a minimum width of 100, x1 = 0
    // and x2 = 120, dragging the right edge by -40 wants 80, gets 100, and moves the mouse 20 to
    // the right.
    SetRect(got);
    const Rect& now = m_rect;
    int32_t dx = 0;
    int32_t dy = 0;
    if (m_draggedEdges & 1)
        dx = now.x1 - want.x1;
    if (m_draggedEdges & 4)
        dx = now.x2 - want.x2;
    if (m_draggedEdges & 2)
        dy = now.y1 - want.y1;
    if (m_draggedEdges & 8)
        dy = now.y2 - want.y2;
    if (dx || dy) {
        CMouseState& mouse = CMouseState::Instance();
        mouse.MoveMouseTo(mouse.GetX() + dx, mouse.GetY() + dy);
    }
}

void CJFrameWindow::SetRect(const Rect& rect)
{
    Rect r = rect;
    // With a grip, only the right and bottom edges grow to meet the minimum size; the left and top
    // stay put.
    if (m_sizeGrip) {
        r.x2 = std::max(r.x2, r.x1 + m_minimumWidth);
        r.y2 = std::max(r.y2, r.y1 + m_minimumHeight);
    }
    CJWindow::SetRect(r);
    // The buttons and grip are placed after the base call, so they follow the new size. The
    // transparency button is placed like the close button and then set 5 pixels to its left, and
    // its check mark is synced with the current transparency.
    if (m_closeButton)
        m_closeButton->Place(3, nullptr, 2, 2, kPlaceNoGrow);
    if (m_transparencyButton) {
        m_transparencyButton->Place(3, nullptr, 2, 2, kPlaceNoGrow);
        if (m_closeButton)
            m_transparencyButton->MoveTo(m_closeButton->GetRect().x1 - 5 - m_transparencyButton->GetWidth(),
                                         m_transparencyButton->GetRect().y1);
        if (auto* toggle = dynamic_cast<CJButton*>(m_transparencyButton))
            toggle->SetChecked(IsTransparent());
    }
    if (m_sizeGrip)
        m_sizeGrip->Place(4, nullptr, 1, 0, kPlaceNoGrow);
}

void CJFrameWindow::OnChildNotify(CJWindow* child, int32_t code)
{
    // Code 0 from the close button closes the frame. Code 0 from the transparency button flips
    // transparency and updates its check mark. Everything else goes to the base.
    if (code == 0 && child && child == m_closeButton) {
        OnClose();
        return;
    }
    if (code == 0 && child && child == m_transparencyButton) {
        SetTransparent(!IsTransparent());
        if (auto* toggle = dynamic_cast<CJButton*>(m_transparencyButton))
            toggle->SetChecked(IsTransparent());
        return;
    }
    CJWindow::OnChildNotify(child, code);
}

// Hovering over the frame itself hides any tooltip and stops the hover there.
bool CJFrameWindow::OnHover(const JPoint&)
{
    if (CScreenWindow* screen = GetScreen())
        screen->HideTooltip();
    return true;
}

// The four edit commands are passed, with perform unchanged, to the first child only. A frame with
// no children answers false.
bool CJFrameWindow::Cut(bool perform) { return m_firstChild && m_firstChild->Cut(perform); }
bool CJFrameWindow::Copy(bool perform) { return m_firstChild && m_firstChild->Copy(perform); }
bool CJFrameWindow::Paste(bool perform) { return m_firstChild && m_firstChild->Paste(perform); }
bool CJFrameWindow::Delete(bool perform) { return m_firstChild && m_firstChild->Delete(perform); }
