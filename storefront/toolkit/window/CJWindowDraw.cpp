// Drawing of a window and its children, labels with shortcut marks, outlines and bevels.
#include <algorithm>
#include <cmath>
#include <optional>

#include "storefront/blit/ConverterRegistry.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/controls/CJScrollBar.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/window/CJWindow.h"
#include "storefront/toolkit/window/WindowDrawFrame.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

// Sets one pixel in the mark colour. DrawLabel builds its small arrow glyphs from these single
// pixels.
void PutGlyphPixel(CFrameInterface& target, int32_t x, int32_t y, CColour& colour) { target.SetPixel(x, y, colour); }

// The two shades of a bevel: A for the top and left edges, B for the right and bottom ones.
void ChooseShades(int32_t style, int32_t strong, Shade& a, Shade& b)
{
    // Only a strong value of exactly 1 picks the darker black and brighter white; any other value
    // gives the lighter pair. Style 0 puts black on the top and left and white on the right and
    // bottom, style 1 swaps them, style 2 uses black on all sides, and any other style uses opaque
    // black on both.
    const bool hard = strong == 1;
    switch (style) {
    case 0:
        a = hard ? kShadeBlack160 : kShadeBlack128;
        b = hard ? kShadeWhite48 : kShadeWhite24;
        break;
    case 1:
        a = hard ? kShadeWhite48 : kShadeWhite24;
        b = hard ? kShadeBlack160 : kShadeBlack128;
        break;
    case 2:
        a = b = hard ? kShadeBlack160 : kShadeBlack128;
        break;
    default:
        a = b = kShadeOpaqueBlack;
        break;
    }
}

void PaintStrip(CFrameInterface& target, const Rect& strip, Shade shade, bool eightBit)
{
    if (strip.IsEmpty())
        return;
    // On an 8-bit display the strip is not filled. Its existing pixels are remapped through the
    // shade's lookup table, and a shade with no table leaves the strip untouched.
    if (eightBit) {
        if (const uint8_t* table = GetShadeTable(shade))
            target.ApplyTableToRect(strip, table);
        return;
    }
    CColour colour = GetShadeColour(shade);
    target.FillRect(strip, colour);
}

}  // namespace

void CJWindow::Draw(CFrameInterface& target)
{
    // When a parent's DrawChild calls in, the target is already a WindowDrawFrame with the right
    // origin and clip, so it is reused. Only a plain target gets the local wrapper.
    WindowDrawFrame* frame = dynamic_cast<WindowDrawFrame*>(&target);
    WindowDrawFrame wrapper;
    if (!frame) {
        // A plain frame: this window's own coordinates are the frame's.
        wrapper.SetTarget(&target);
        wrapper.SetOrigin(m_screenRect.x1 - GetScrollX(), m_screenRect.y1 - GetScrollY());
        frame = &wrapper;
    }
    // Pass 0 draws children that are not topmost and pass 1 draws the topmost ones, so topmost
    // children paint over the rest. Within a pass the walk runs from m_lastChild back to
    // m_firstChild, so the first child, the one mouse routing tries first, is painted last and
    // sits on top.
    for (int pass = 0; pass < 2; ++pass) {
        for (CJWindow* child = m_lastChild; child; child = child->m_previousSibling)
            if ((child->m_topmost != 0) == (pass == 1))
                DrawChild(*frame, child);
    }
    if (m_scroll && m_scroll->vertical && m_scroll->horizontal) {
        const Rect& v = m_scroll->vertical->GetRect();
        const Rect& h = m_scroll->horizontal->GetRect();
        // The corner is the square where the two scroll bars meet. For example, a vertical bar at
        // {190,0,200,180} and a horizontal bar at {0,180,190,190} give the corner
        // {190,180,200,190}, which is tiled with the window texture.
        const Rect corner{v.x1, h.y1, v.x2, h.y2};
        GetToolkitGraphics().TileTexture(*frame, GetWindowTexture(), corner, corner);
    }
    // Only the root clears the tree-changed flag, and only after the whole tree has been drawn.
    if (!m_parent)
        SetTreeChanged(false);
}

void CJWindow::DrawChild(CFrameInterface& target, CJWindow* child)
{
    // Draw always hands its WindowDrawFrame to this method, which is what this cast relies on.
    WindowDrawFrame& frame = static_cast<WindowDrawFrame&>(target);
    // The one-time notification runs before the visibility test, so a hidden child also gets it
    // the first time it is reached.
    if (!child->m_shownOnce) {
        child->m_shownOnce = 1;
        child->OnChildNotify(nullptr, 2);
    }
    // A visible rect whose right or bottom edge is at or before 0 lies wholly left of or above the
    // screen origin.
    if (!child->IsVisible() || child->m_visibleScreenRect.x2 <= 0 || child->m_visibleScreenRect.y2 <= 0)
        return;
    const int32_t savedX = frame.GetOriginX();
    const int32_t savedY = frame.GetOriginY();
    const Rect savedClip = frame.GetClip();
    // Surface coordinates are screen coordinates less the origin the tree's root was drawn at.
    const int32_t rootX = savedX - (m_screenRect.x1 - GetScrollX());
    const int32_t rootY = savedY - (m_screenRect.y1 - GetScrollY());
    // Worked example: the parent is at screen x 100 with no scroll, so the wrapper origin is 100
    // and rootX is 0. A child at screen x 130 scrolled by 5 then gets origin 125.
    frame.SetOrigin(rootX + child->m_screenRect.x1 - child->GetScrollX(),
                    rootY + child->m_screenRect.y1 - child->GetScrollY());
    Rect clip = child->m_visibleScreenRect;
    clip.Offset(rootX, rootY);
    // The child draws only when ClipRect accepts its visible rect against the parent's clip. The
    // origin and clip are restored whether it draws or not.
    if (ClipRect(savedClip, clip)) {
        frame.SetClip(clip);
        child->Draw(frame);
    }
    // The origin and clip are restored first so the outline is drawn in this window's space, where
    // the child's m_rect applies, and outside the child's own clip.
    frame.SetOrigin(savedX, savedY);
    frame.SetClip(savedClip);
    // Focus wins: a focused child shows m_colours[3] while focus is visible, and otherwise an
    // outlined child shows m_colours[5]. A focusable child that is neither focused nor outlined
    // gets no outline.
    if (child->m_focusable || child->m_outlined) {
        if (child->m_focus && IsFocusVisible())
            child->DrawOutline(frame, m_colours[3]);
        else if (child->m_outlined)
            child->DrawOutline(frame, m_colours[5]);
    }
}

void CJWindow::DrawOutline(CFrameInterface& target, const CColour& colour)
{
    CColour c = colour;
    // The rect is grown by one pixel on every side so the outline sits just outside the window.
    target.DrawRectOutline(Rect{m_rect.x1 - 1, m_rect.y1 - 1, m_rect.x2 + 1, m_rect.y2 + 1}, c);
}

void CJWindow::DrawLabel(CFrameInterface& target, int32_t x, int32_t y, int32_t align)
{
    const bool enabledLook = IsEnabledHere() && !IsDimmed();
    // These optionals are set only for the disabled look. They live until the method returns, so
    // they cover every drawing path below, glyphs included.
    std::optional<ScopedBlitAlpha> mask;
    std::optional<ScopedBlitAlpha> bias;
    if (!enabledLook) {
        mask.emplace("Transparent Mask", 0.4f);
        bias.emplace("Blend Black Bias", 0.6f);
    }
    CColour mark = m_colours[2];
    // Three exact texts are drawn as small figures instead of text. "/\\" is a four-pixel stem
    // with side pixels one row above centre, "\\/" has its side pixels at the centre row, and "><"
    // is two crossing diagonals spanning x-3..x+1 and y-2..y+2.
    if (m_text.Compare("/\\") == 0) {
        const int32_t pts[6][2] = {{x, y - 2}, {x, y - 1}, {x, y}, {x, y + 1}, {x - 1, y - 1}, {x + 1, y - 1}};
        for (const auto& p : pts)
            PutGlyphPixel(target, p[0], p[1], mark);
        return;
    }
    if (m_text.Compare("\\/") == 0) {
        const int32_t pts[6][2] = {{x, y - 2}, {x, y - 1}, {x, y}, {x, y + 1}, {x - 1, y}, {x + 1, y}};
        for (const auto& p : pts)
            PutGlyphPixel(target, p[0], p[1], mark);
        return;
    }
    if (m_text.Compare("><") == 0) {
        target.DrawLine(x - 3, y - 2, x + 1, y + 2, mark);
        target.DrawLine(x + 1, y - 2, x - 3, y + 2, mark);
        return;
    }
    // Align 1 centres the text on x, align 2 ends it at x, and any other value starts it at x.
    const int32_t justification = (align == 1 || align == 2) ? align : 0;
    FontDrawMultiLineText(m_font, target, x, y, m_text, 0, justification);
    // No shortcut underline is drawn for the disabled look, for index 255, or for an empty run.
    if (!enabledLook || m_shortcutIndex == 255 || m_shortcutLength == 0)
        return;
    const int32_t lineWidth = FontMeasureTextWidth(m_font, m_text);
    const int32_t start = x - (justification == 1 ? lineWidth / 2 : justification == 2 ? lineWidth : 0);
    CRefString run;
    m_text.Mid(m_shortcutIndex, m_shortcutLength, run);
    // The underline spans the shortcut run, trimmed one pixel at the left and one at the right.
    // For example, with start 10, a prefix width of 20 and a run width of 8, it covers x 31 to 37.
    const int32_t ux1 = start + FontTextWidth(m_font, m_text, m_shortcutIndex) + 1;
    const int32_t ux2 = ux1 + FontTextWidth(m_font, run, -1) - 2;
    int32_t uy = y + FontLineHeight(m_font) + m_controlSpacing / 2;
    // The underline sits half the control spacing below the line and is clamped to the last
    // content row. For example, y 4, line height 12 and spacing 6 give 19, and a content height of
    // 18 clamps it to 17.
    uy = std::min(uy, m_contentHeight - 1);
    float alpha = 1.0f;
    if (ConverterRegistry* r = FindBlitType("Transparent Mask"))
        alpha = r->GetAlpha();
    // The alpha is whatever the registered "Transparent Mask" type reports, or 1 when none is
    // registered. For example, 0.4 gives 102.
    mark.SetRgba(mark.red, mark.green, mark.blue, static_cast<uint32_t>(std::lround(alpha * 255.0f)));
    target.FillRect(Rect{ux1, uy, ux2, uy + 1}, mark);
}

void CJWindow::DrawBevel(CFont* font, CFrameInterface& target, const Rect& rect, int32_t style, uint32_t edges,
                         int32_t strong)
{
    if (style == 5)
        return;
    // Styles 0 to 2 draw one ring per five pixels of font height, so a height of 12 gives 2 rings
    // and a height under 5 draws nothing. Other styles draw one ring.
    const int32_t rings = style <= 2 ? FontHeight(font) / 5 : 1;
    if (rings <= 0)
        return;
    Shade a, b;
    ChooseShades(style, strong, a, b);
    // Edge bits: 2 is top, 1 is left, 4 is right and 8 is bottom. Styles 4 and up keep only the
    // right edge.
    if (style >= 4)
        edges = 4;
    const bool eightBit = GetDisplayBitDepth() == 8;
    Rect r = rect;
    for (int32_t ring = 0; ring < rings; ++ring) {
        if (r.IsEmpty())
            break;
        if (edges & 2)
            PaintStrip(target, Rect{r.x1, r.y1, r.x2, r.y1 + 1}, a, eightBit);
        if (edges & 1)
            PaintStrip(target, Rect{r.x1, r.y1, r.x1 + 1, r.y2}, a, eightBit);
        // The right strip skips the top and bottom rows and the bottom strip skips the left
        // column, so the corners take shade A.
        if (edges & 4)
            PaintStrip(target, Rect{r.x2 - 1, r.y1 + 1, r.x2, r.y2 - 1}, b, eightBit);
        if (edges & 8)
            PaintStrip(target, Rect{r.x1 + 1, r.y2 - 1, r.x2, r.y2}, b, eightBit);
        // Each ring steps one pixel inward, and the loop stops early once the rect empties.
        r = Rect{r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1};
    }
}
