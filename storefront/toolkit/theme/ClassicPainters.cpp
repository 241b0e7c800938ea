// The classic theme's painters.
#include "storefront/toolkit/theme/ClassicPainters.h"

#include <algorithm>
#include <optional>

#include "storefront/graphics/CFrame.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJStaticText.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"
#include "storefront/toolkit/window/WindowLook.h"

CClassicButtonPainter::CClassicButtonPainter(CJButton* button, CJWindowClassicTheme* theme)
    : CButtonPainter(button), m_button(button), m_theme(theme)
{
}

// Empty text is measured as "XXX" so an empty button still gets a width. Height is one font line,
// and both sizes add twice the spacing plus 2.
void CClassicButtonPainter::SizeToText()
{
    CJButton* b = m_button;
    const CRefString& text = b->GetTextString();
    const int32_t s = b->GetControlSpacing();
    const int32_t width = FontMeasureTextWidth(b->GetFont(), text.IsEmpty() ? CRefString("XXX") : text);
    b->SetSize(width + 2 * s + 2, FontLineHeight(b->GetFont()) + 2 * s + 2);
}

void CClassicButtonPainter::Paint(CFrameInterface& target)
{
    CJButton* b = m_button;
    const int32_t p = b->LooksPressed() ? 1 : 0;
    const int32_t s = b->GetControlSpacing();
    const int32_t w = b->GetWidth();
    const int32_t h = b->GetHeight();
    CFrameInterface* normal = b->GetNormalImage();
    CFrameInterface* pressed = b->GetPressedImage();
    // The texture is tiled when there is no normal image or the spacing is nonzero, unless the
    // button is transparent. When pressed, the destination starts at (1,1) and the source rect
    // loses one pixel at its right and bottom, so the texture appears one pixel lower and to the
    // right.
    if ((!normal || s != 0) && !b->IsTransparent()) {
        Rect source = b->GetRect();
        source.x2 -= p;
        source.y2 -= p;
        GetToolkitGraphics().TileTexture(target, b->GetWindowTexture(), Rect{p, p, w, h}, source);
    }
    if (normal || pressed) {
        ConverterRegistry* plain = FindBlitType("Normal");
        std::optional<ScopedBlitAlpha> faded;
        // Only a button not enabled here is faded; unlike the alpha painter, a dimmed button is
        // not.
        if (!b->IsEnabledHere()) {
            if (CFrameInterface* disabled = b->GetDisabledImage())
                target.DrawFrame(disabled, s, s, plain);
            faded.emplace("Normal", 0.4f);
        }
        // When a pressed image exists, the normal image is never drawn: only the pressed image,
        // and only while the button looks pressed.
        if (pressed) {
            if (p)
                target.DrawFrame(pressed, s, s, plain);
        } else if (b->CentresImages()) {
            // The image is placed with its origin at the button's centre, without subtracting its
            // bounds as the alpha painter does.
            target.DrawFrame(normal, w / 2 + p, h / 2 + p, plain);
        } else {
            target.DrawFrame(normal, s + p, s + p, plain);
        }
    }
    if (!normal || b->DrawsTextWithImage()) {
        // The label is centred on one line height and always takes the pressed shift. For example,
        // h = 20 and a 12-pixel line give y = 4, or 5 when pressed.
        const int32_t y = (h - FontLineHeight(b->GetFont())) / 2 + p;
        const uint32_t style = b->GetStyle();
        if (style <= 2) {
            // Style 0 anchors at s + 1, style 1 at the middle and style 2 at w - s - 1; larger
            // styles draw no label.
            const int32_t x = style == 0 ? s + 1 + p : style == 1 ? w / 2 + p : w - s - 1 + p;
            b->DrawLabel(target, x, y, static_cast<int32_t>(style));
        }
    }
    // With no pressed image, a hover image is drawn whenever present, not only while the mouse is
    // inside. Otherwise a bevel is drawn, passing 0 when pressed and 1 when not.
    if (!pressed) {
        if (CFrameInterface* hover = b->GetHoverImage())
            target.DrawFrame(hover, s, s, FindBlitType("Normal"));
        else
            b->DrawBevel(b->GetFont(), target, Rect{0, 0, w, h}, p ? 0 : 1, 15, 0);
    }
}

CClassicStaticTextPainter::CClassicStaticTextPainter(CJStaticText* text, CJWindowClassicTheme* theme)
    : CStaticTextPainter(text), m_theme(theme)
{
}

CClassicWindowPainter::CClassicWindowPainter(CJFrameWindow* window, CJWindowClassicTheme* theme)
    : CWindowPainter(window), m_frame(window), m_theme(theme)
{
}

// Draws texture, bevel and, when there is a title, a tiled title band with the title and two
// separator lines below it.
void CClassicWindowPainter::Paint(CFrameInterface& target)
{
    CJFrameWindow* f = m_frame;
    const int32_t w = f->GetWidth();
    const int32_t height = f->GetHeight();
    const Rect whole{0, 0, w, height};
    if (!f->IsTransparent())
        GetToolkitGraphics().TileTexture(target, f->GetWindowTexture(), whole, whole);
    f->DrawBevel(f->GetFont(), target, whole, 1, 15, 0);
    if (f->GetTextString().IsEmpty())
        return;
    // The band height follows the font height. For h = 15 the band spans y 3..27 (15 + 4*3) and
    // the title is drawn at y 2*3 + 1 = 7.
    const int32_t h = FontHeight(f->GetFont());
    const Rect band{3, 3, w - 3, h + 4 * (h / 5)};
    // The tile for the band is chosen by whether the root window has focus.
    const bool active = f->GetRoot()->HasFocus();
    CFrameInterface* tile = GetDefaultTitleTile(active);
    if (tile && !band.IsEmpty() && !f->IsTransparent())
        GetToolkitGraphics().TileTexture(target, tile, band, band);
    FontDrawText(f->GetTitleFont(), target, w / 2, 2 * (h / 5) + 1, f->GetTextString(), 1);
    // Two separator lines under the band: a dark one, then a light one.
    const Rect dark{0, band.y2, w, band.y2 + 1};
    const Rect light{0, band.y2 + 1, w, band.y2 + 2};
    // At 8 bits per pixel the separator lines are shaded through lookup tables and skipped when a
    // table is missing. At other depths they are filled with the matching shade colour.
    if (GetDisplayBitDepth() == 8) {
        if (const uint8_t* table = GetShadeTable(kShadeBlack128))
            target.ApplyTableToRect(dark, table);
        if (const uint8_t* table = GetShadeTable(kShadeWhite24))
            target.ApplyTableToRect(light, table);
    } else {
        CColour darkColour = GetShadeColour(kShadeBlack128);
        CColour lightColour = GetShadeColour(kShadeWhite24);
        target.FillRect(dark, darkColour);
        target.FillRect(light, lightColour);
    }
}
