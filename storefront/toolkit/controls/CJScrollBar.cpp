// The scroll bar: part layout, thumb maths, stepping and dragging, drawing, and attachment.
#include "storefront/toolkit/controls/CJScrollBar.h"

#include <algorithm>
#include <cmath>

#include "storefront/graphics/CFrame.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/input/CursorShapes.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

float g_scrollBarScale = 1.0f;

bool Inside(const Rect& r, int32_t x, int32_t y) { return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2; }

}  // namespace

void SetScrollBarScale(float scale) { g_scrollBarScale = scale; }

int32_t GetScrollBarThickness() { return static_cast<int32_t>(15.0f * g_scrollBarScale); }

CJScrollBar::CJScrollBar(CJWindow* themeSource, uint32_t orientation)
    : CJWindow(themeSource, "~CJScrollBar"), m_orientation(orientation)
{
    const int32_t t = GetScrollBarThickness();
    // The default length is 415 along the bar's axis, with the thickness across it.
    if (IsVertical())
        CJScrollBar::SetSize(t, 415);
    else
        CJScrollBar::SetSize(415, t);
}

void CJScrollBar::LayoutParts()
{
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t t = IsVertical() ? w : h;
    // Each arrow is a square of the bar's thickness at one end, and the trough fills the space
    // between them.
    m_firstArrow = Rect{0, 0, t, t};
    m_secondArrow = Rect{w - t, h - t, w, h};
    m_trough = IsVertical() ? Rect{0, t, w, h - t} : Rect{t, 0, w - t, h};
    LayoutThumb();
}

void CJScrollBar::LayoutThumb()
{
    const float range = m_maximum - m_minimum;
    // With auto-hide on, the bar is hidden whenever its range is under one unit.
    if (m_autoHide)
        Show(range >= 1.0f, false);
    const int32_t length = IsVertical() ? m_trough.Height() : m_trough.Width();
    const float l = static_cast<float>(std::max(length, 0));
    // An empty range (or an empty trough) leaves nothing to divide by: the thumb fills the trough
    // and does not move.
    const float denominator = range + l;
    // Thumb length is trough times trough over range plus trough, with a floor of 4. For a
    // 200-pixel trough and range 600 this gives 50, then (200 - 50) / 600 = 0.25 pixels per unit,
    // and position 300 sits 75 pixels down.
    int32_t thumb = denominator > 0.0f ? static_cast<int32_t>(l / denominator * l) : static_cast<int32_t>(l);
    thumb = std::max(thumb, 4);
    m_pixelsPerUnit = range > 0.0f ? (l - static_cast<float>(thumb)) / range : 0.0f;
    const int32_t offset = static_cast<int32_t>((m_position - m_minimum) * m_pixelsPerUnit);
    if (IsVertical())
        m_thumb = Rect{m_trough.x1, m_trough.y1 + offset, m_trough.x2, m_trough.y1 + offset + thumb};
    else
        m_thumb = Rect{m_trough.x1 + offset, m_trough.y1, m_trough.x1 + offset + thumb, m_trough.y2};
}

void CJScrollBar::SetPosition(float value, bool quiet)
{
    // Setting the current value again does nothing, not even notify. This check comes before
    // clamping.
    if (value == m_position)
        return;
    value = std::min(value, m_maximum);
    value = std::max(value, m_minimum);
    m_position = value;
    LayoutThumb();
    // A quiet call only moves the thumb. Otherwise the parent gets code 1 and any attached window
    // is scrolled to the truncated position.
    if (quiet)
        return;
    NotifyParent(1);
    if (m_attached) {
        if (IsVertical())
            m_attached->SetScrollY(static_cast<int32_t>(m_position));
        else
            m_attached->SetScrollX(static_cast<int32_t>(m_position));
    }
}

void CJScrollBar::SetRange(float minimum, float maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    LayoutThumb();
    // The old position is clamped into the new range, and the thumb is laid out again only if the
    // position changed.
    const float kept = std::max(std::min(m_position, m_maximum), m_minimum);
    if (kept != m_position) {
        m_position = kept;
        LayoutThumb();
    }
}

void CJScrollBar::AttachTo(CJWindow* window)
{
    m_attached = window;
    if (!window)
        return;
    // Attaching resets the arrow step to 10. A horizontal bar takes content width minus window
    // width as its range.
    m_arrowStep = 10.0f;
    const int32_t cw = window->GetContentWidth();
    const int32_t ch = window->GetContentHeight();
    if (!IsVertical()) {
        SetRange(0.0f, static_cast<float>(cw - window->GetWidth()));
        SetPosition(static_cast<float>(window->GetScrollX()), true);
        m_pageStep = static_cast<float>(window->GetWidth());
        return;
    }
    const int32_t h = window->GetHeight();
    // Pulled back no further than the top, so short content never leaves a negative offset.
    if (window->GetScrollY() + h > ch)
        window->SetScrollY(std::max(ch - h, 0));
    // When content fits, the range is empty and the position is 0. The page step keeps its earlier
    // value.
    if (ch <= h) {
        SetRange(0.0f, 0.0f);
        SetPosition(0.0f, true);
    } else {
        SetRange(0.0f, static_cast<float>(ch - h));
        SetPosition(static_cast<float>(window->GetScrollY()), true);
        m_pageStep = static_cast<float>(h);
    }
}

void CJScrollBar::SetRect(const Rect& rect)
{
    CJWindow::SetRect(rect);
    LayoutParts();
    // Re-attaching after a resize refreshes the range and page step when the bar scrolls its own
    // parent.
    if (m_attached && m_attached == GetParent())
        AttachTo(m_attached);
}

void CJScrollBar::SetSize(int32_t width, int32_t height) { SetRect(Rect{m_rect.x1, m_rect.y1, m_rect.x1 + width, m_rect.y1 + height}); }

CJScrollBar::Part CJScrollBar::PartAt(int32_t x, int32_t y) const
{
    if (Inside(m_firstArrow, x, y))
        return kFirstArrow;
    if (Inside(m_secondArrow, x, y))
        return kSecondArrow;
    if (Inside(m_thumb, x, y))
        return kThumb;
    if (!Inside(m_trough, x, y))
        return kNone;
    // In the trough, the side of the thumb that was hit decides the paging direction.
    const bool before = IsVertical() ? y < m_thumb.y1 : x < m_thumb.x1;
    return before ? kPageBefore : kPageAfter;
}

bool CJScrollBar::OnMouseDown(int32_t button, const JPoint& point)
{
    // Other buttons are consumed but do nothing.
    if (button != 0)
        return true;
    const Part part = PartAt(point.x - m_screenRect.x1, point.y - m_screenRect.y1);
    float target = m_position;
    switch (part) {
    case kFirstArrow: target -= m_arrowStep; break;
    case kSecondArrow: target += m_arrowStep; break;
    case kPageBefore: target -= m_pageStep; break;
    case kPageAfter: target += m_pageStep; break;
    // A thumb press only starts a drag. The position does not change until the mouse moves.
    case kThumb: m_pressedPart = kThumb; return true;
    default: return true;
    }
    m_pressedPart = part;
    SetPosition(target, false);
    StartAutoRepeat(0.0f, 0.0f);
    return true;
}

bool CJScrollBar::OnMouseUp(int32_t button, const JPoint&)
{
    if (button != 0 || m_pressedPart == kNone)
        return false;
    m_pressedPart = kNone;
    return true;
}

bool CJScrollBar::OnMouseMove(const JPoint& point, const JPoint& delta, CSequence*& cursorOut)
{
    if (m_pressedPart != kThumb)
        return CJWindow::OnMouseMove(point, delta, cursorOut);
    // A bar with nothing to scroll has no pixels per unit; the drag then moves nothing.
    if (m_pixelsPerUnit > 0.0f) {
        const float along = static_cast<float>(IsVertical() ? delta.y : delta.x);
        // Pixels dragged divided by pixels per unit give units. At 0.25, a 10-pixel drag moves 40.
        SetPosition(m_position + along / m_pixelsPerUnit, false);
    }
    cursorOut = GetCursorShapeImage(IsVertical() ? 10 : 8);
    return true;
}

bool CJScrollBar::OnMouseWheel(int32_t delta, const JPoint&)
{
    // One notch moves 12 arrow steps, and a positive delta moves toward the minimum.
    SetPosition(m_position - static_cast<float>(delta) * m_arrowStep * 12.0f, false);
    return true;
}

uint32_t CJScrollBar::GetCursor(const JPoint& p)
{
    const bool v = IsVertical();
    switch (PartAt(p.x, p.y)) {
    case kThumb: return v ? 9 : 7;
    case kFirstArrow: return v ? 15 : 19;
    case kSecondArrow: return v ? 17 : 21;
    case kPageBefore: return v ? 16 : 20;
    case kPageAfter: return v ? 18 : 22;
    default: return 0;
    }
}

void CJScrollBar::DrawPart(CFrameInterface& target, const Rect& rect, bool alignTexture, const CRefString* glyph,
                           int32_t style)
{
    if (!IsTransparent()) {
        Rect source = rect;
        // Without alignTexture, the texture source is shifted by the bar's screen position, so
        // tiles line up with the screen rather than with the part.
        if (!alignTexture)
            source.Offset(m_screenRect.x1, m_screenRect.y1);
        GetToolkitGraphics().TileTexture(target, GetWindowTexture(), rect, source);
    }
    DrawBevel(m_font, target, rect, style, 15, 0);
    if (glyph) {
        // A pressed part (style 0) has its glyph shifted one pixel right and down.
        const int32_t shift = style == 0 ? 1 : 0;
        FontDrawText(m_font, target, rect.x1 + rect.Width() / 2 + shift, rect.y1 + 2 + shift, *glyph, 1);
    }
}

void CJScrollBar::DrawTrough(CFrameInterface& target, const Rect& rect, int32_t style)
{
    // The trough's texture is aligned locally only when the bar is attached to a window other than
    // its parent. The trough is then darkened, through a shade table at 8-bit depth or a fill
    // otherwise, and bevelled again over the darkening.
    DrawPart(target, rect, m_attached && m_attached != GetParent(), nullptr, style);
    if (GetDisplayBitDepth() == 8) {
        if (const uint8_t* table = GetShadeTable(kShadeBlack128))
            target.ApplyTableToRect(rect, table);
    } else {
        CColour dark = GetShadeColour(kShadeBlack128);
        target.FillRect(rect, dark);
    }
    DrawBevel(m_font, target, rect, style, 15, 0);
}

void CJScrollBar::DrawFirstArrow(CFrameInterface& target, const Rect& rect, const CRefString& glyph, bool raised)
{
    DrawPart(target, rect, false, &glyph, raised ? 1 : 0);
}

void CJScrollBar::DrawSecondArrow(CFrameInterface& target, const Rect& rect, const CRefString& glyph, bool raised)
{
    DrawPart(target, rect, false, &glyph, raised ? 1 : 0);
}

void CJScrollBar::DrawThumb(CFrameInterface& target, const Rect& rect) { DrawPart(target, rect, false, nullptr, 1); }

void CJScrollBar::Draw(CFrameInterface& target)
{
    static const char16_t up[] = {0x25B2};
    static const char16_t down[] = {0x25BC};
    // Vertical bars use triangle characters. Horizontal bars use single-byte glyph codes from the
    // bar's font.
    const CRefString first = IsVertical() ? CRefString(up, 1) : CRefString("\x1F");
    const CRefString second = IsVertical() ? CRefString(down, 1) : CRefString("\x1E");
    DrawTrough(target, m_trough, 0);
    // Each arrow is drawn raised unless it is the part being pressed. The thumb is always raised.
    DrawFirstArrow(target, m_firstArrow, first, m_pressedPart != kFirstArrow);
    DrawSecondArrow(target, m_secondArrow, second, m_pressedPart != kSecondArrow);
    DrawThumb(target, m_thumb);
    CJWindow::Draw(target);
}
