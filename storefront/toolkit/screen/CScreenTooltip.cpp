// The screen's one tooltip: text, place, underline and drawing.
#include <algorithm>

#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/screen/CScreenWindow.h"

// When a tooltip window exists and drawn is 0 (or always is set), the text goes to that window and
// the screen's own tooltip is cleared. Otherwise, the same text as now returns early without
// re-measuring. Empty text or a null window only clears the tooltip.
void CScreenWindow::SetTooltip(uint32_t drawn, CJWindow* window, int32_t underlineIndex, const CRefString& text,
                               int32_t x, int32_t y, int32_t underlineLength)
{
    const bool hasText = !text.IsEmpty();
    if (m_tooltipWindow && (drawn == 0 || m_tooltipWindowAlways)) {
        m_tooltipWindow->SetText(hasText ? text : CRefString());
        m_tooltipText.Empty();
        m_wrappedTooltip.Empty();
        return;
    }
    if (hasText ? m_tooltipText.Compare(text) == 0 : m_tooltipText.IsEmpty())
        return;
    m_tooltipUnderline = 0;
    m_tooltipText.Empty();
    m_wrappedTooltip.Empty();
    if (!hasText || !window)
        return;
    m_tooltipText = text;
    m_tooltipFont = window->GetFont();
    m_tooltipBackground = window->GetColour0();
    // A fully transparent window colour is made opaque so the tooltip fill shows.
    if (m_tooltipBackground.alpha == 0)
        m_tooltipBackground.SetRgba(m_tooltipBackground.red, m_tooltipBackground.green, m_tooltipBackground.blue, 255);
    m_tooltipBorder = window->GetColour2();
    CMouseState& mouse = CMouseState::Instance();
    // x == -1 asks for a place under the pointer: the height of the cursor's first frame, or 20
    // when there is no image or frame.
    if (x == -1) {
        int32_t below = 20;
        if (CSequence* image = mouse.GetCursorImage())
            if (CFrameInterface* frame = GetToolkitGraphics().SequenceFrame(image, 0)) {
                Rect bounds;
                frame->GetRect(bounds);
                below = bounds.Height();
            }
        x = mouse.GetX();
        y = mouse.GetY() + below;
    }
    // Text wraps at 80% of the screen width, e.g. 640 pixels on an 800-wide screen.
    const int32_t wrapWidth = static_cast<int32_t>(static_cast<float>(GetWidth()) * 0.8f);
    m_wrappedTooltip = GetToolkitGraphics().WrapText(m_tooltipFont, text, wrapWidth);
    const int32_t width = FontMeasureTextWidth(m_tooltipFont, m_wrappedTooltip);
    int32_t height = FontTextBlockHeight(m_tooltipFont, m_wrappedTooltip, 2);
    // The underline is measured on the unwrapped text, from the width up to underlineIndex to the
    // width up to its end. It sits one pixel below the font height, and the box grows to at least
    // fontHeight + 3 to fit it.
    if (underlineIndex != -1) {
        m_tooltipUnderline = 1;
        const int32_t fontHeight = FontHeight(m_tooltipFont);
        m_underlineY = fontHeight + 1;
        m_underlineStart = FontTextWidth(m_tooltipFont, text, underlineIndex);
        m_underlineEnd = FontTextWidth(m_tooltipFont, text, underlineIndex + underlineLength);
        height = std::max(height, fontHeight + 3);
    }
    Rect r{x, y, x + width, y + height};
    const int32_t sw = GetWidth();
    const int32_t sh = GetHeight();
    // The right edge is kept 3 pixels inside the screen, e.g. width 800 and x2 820 shifts left by
    // 23. The left edge is then kept at 2 or more. The bottom is pulled up only when the left edge
    // needed no push.
    if (r.x2 > sw - 3)
        r.Offset(sw - 3 - r.x2, 0);
    if (r.x1 < 2)
        r.Offset(2 - r.x1, 0);
    else if (r.y2 > sh - 3)
        r.Offset(0, sh - 3 - r.y2);
    m_tooltipRect = r;
}

bool CScreenWindow::GetTooltipRect(Rect& rect) const
{
    if (m_tooltipText.IsEmpty())
        return false;
    // One pixel larger on each side, matching the area that DrawTooltip fills.
    rect = Rect{m_tooltipRect.x1 - 1, m_tooltipRect.y1 - 1, m_tooltipRect.x2 + 1, m_tooltipRect.y2 + 1};
    return true;
}

// Drawing order is fill, then outline two pixels out, then wrapped text, then the underline in the
// screen's colour2.
void CScreenWindow::DrawTooltip()
{
    if (m_tooltipText.IsEmpty())
        return;
    const Rect& r = m_tooltipRect;
    m_drawing.FillRect(Rect{r.x1 - 1, r.y1 - 1, r.x2 + 1, r.y2 + 1}, m_tooltipBackground);
    m_drawing.DrawRectOutline(Rect{r.x1 - 2, r.y1 - 2, r.x2 + 2, r.y2 + 2}, m_tooltipBorder);
    FontDrawMultiLineText(m_tooltipFont, m_drawing, r.x1, r.y1, m_wrappedTooltip, 2, 0);
    if (m_tooltipUnderline) {
        CColour mark = GetColour2();
        m_drawing.DrawLine(r.x1 + m_underlineStart, r.y1 + m_underlineY, r.x1 + m_underlineEnd, r.y1 + m_underlineY,
                           mark);
    }
}
