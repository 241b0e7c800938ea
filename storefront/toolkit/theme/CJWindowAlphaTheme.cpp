// The alpha theme: skin data properties, window set-up and the three painters.
#include "storefront/toolkit/theme/CJWindowAlphaTheme.h"

#include <optional>

#include "storefront/graphics/ColourProperty.h"
#include "storefront/graphics/CFrameInterface.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CMessage.h"
#include "storefront/object/CObjectPointerProperty.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJStaticText.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"
#include "storefront/toolkit/theme/SkinBorders.h"
#include "storefront/toolkit/theme/SkinItemProperty.h"
#include "storefront/toolkit/window/WindowDrawFrame.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

// Registers an opaque colour property with the given default red, green and blue, and alpha fixed
// at 255. Offset and size come in as one pair from OM_FIELD at the call site.
void AddColour(CClassInfo* info, const char* name, uint32_t offset, uint32_t size, uint32_t r, uint32_t g,
               uint32_t b)
{
    info->AddProperty(new ColourProperty(name, offset, size, 0, 1, r, g, b, 255, nullptr));
}

// Registers a pointer property typed to CSkinBorder and hands defaultClass to it as given. Declare
// passes nullptr for the pressed and hover borders, and Paint falls back to the plain button
// border whenever those pointers are null.
void AddBorder(CClassInfo* info, const char* name, uint32_t offset, uint32_t size, CClassInfo* defaultClass)
{
    info->AddProperty(
        new CObjectPointerProperty(name, offset, size, 0, CSkinBorder::GetStaticClassInfo(), 1, defaultClass, nullptr));
}

// Font fields hold an index into the font library, not a font. The getters turn the index into a
// font through SkinFont when they are called.
void AddFont(CClassInfo* info, const char* name, uint32_t offset, uint32_t size)
{
    info->AddProperty(new CSkinItemProperty(name, offset, size, &GetFontLibrary()));
}

}  // namespace

// The id is looked up on the first call and kept in a function-local static, so the alpha button
// painter's OnMessage and the window painter's sender always compare the same value.
int32_t GetRemoveButtonBorderTypeId()
{
    static const int32_t id = GetMessageTypeId("Remove Button Border");
    return id;
}

// The integer and bool defaults given here (8, 8, 2, true) match the in-class initialisers in the
// header, so keep both in step when changing one. The colours have no initialiser there, so their
// only defaults are the ones given here.
void CAlphaSkinData::Declare(CClassInfo* info)
{
    AddFont(info, "General Font", OM_FIELD(CAlphaSkinData, m_GeneralFont));
    AddColour(info, "Shortcut Key Highlight Color", OM_FIELD(CAlphaSkinData, m_ShortcutColor), 63, 154, 255);
    AddColour(info, "Background Color", OM_FIELD(CAlphaSkinData, m_BackgroundColor), 0, 0, 0);
    AddColour(info, "Select Color", OM_FIELD(CAlphaSkinData, m_SelectColor), 101, 91, 85);
    AddFont(info, "Static Text Control", OM_FIELD(CAlphaSkinData, m_StaticTextFont));
    AddFont(info, "Window/Window Heading Font", OM_FIELD(CAlphaSkinData, m_HeadingFont));
    info->AddProperty(new CIntProperty("Window/Window Heading Offset", OM_FIELD(CAlphaSkinData, m_HeadingOffset), 0, 1,
                                       0, nullptr, 0, 0));
    // SetupWindow feeds this value to SetSpacingY, while Margin below feeds SetSpacingX.
    info->AddProperty(new CIntProperty("Window/Space Between Controls", "Pixels",
                                       OM_FIELD(CAlphaSkinData, m_SpaceBetween), 0, 1, 8, nullptr, 0, 0));
    info->AddProperty(
        new CIntProperty("Window/Margin", "Pixels", OM_FIELD(CAlphaSkinData, m_Margin), 0, 1, 8, nullptr, 0, 0));
    // Only the window border defaults to an alpha border. The list box and button borders default
    // to the classic border class, and the pressed and hover borders default to none.
    AddBorder(info, "Window/Window Border", OM_FIELD(CAlphaSkinData, m_WindowBorder),
              CAlphaSkinBorder::GetStaticClassInfo());
    AddBorder(info, "ListBox/ListBox Border", OM_FIELD(CAlphaSkinData, m_ListBoxBorder),
              CClassicSkinBorder::GetStaticClassInfo());
    AddBorder(info, "Button/Button Border", OM_FIELD(CAlphaSkinData, m_ButtonBorder),
              CClassicSkinBorder::GetStaticClassInfo());
    AddBorder(info, "Button/Pressed Button Border", OM_FIELD(CAlphaSkinData, m_PressedButtonBorder), nullptr);
    AddBorder(info, "Button/Hover Button Border", OM_FIELD(CAlphaSkinData, m_HoverButtonBorder), nullptr);
    // CreateButtonPainter hands this value to the button's SetSpacing before the painter is built.
    info->AddProperty(new CIntProperty("Button/Space Around Text", "Dialog Pixels",
                                       OM_FIELD(CAlphaSkinData, m_SpaceAroundText), 0, 1, 2, nullptr, 0, 0));
    info->AddProperty(new CBoolProperty("Button/Apply Button Text Offset When Pressed",
                                        OM_FIELD(CAlphaSkinData, m_ApplyTextOffset), 0, 1, 1, nullptr));
}
OM_IMPLEMENT_CLASS(CAlphaSkinData, CObject, 1.0f, &CAlphaSkinData::Declare)

CFont* CAlphaSkinData::GetGeneralFont() const
{
    // An index that resolves to no font falls back to the default window font. The static-text and
    // heading getters fall back to this one, so every font getter ends at the default window font
    // in the worst case.
    CFont* font = GetToolkitGraphics().SkinFont(m_GeneralFont);
    return font ? font : GetDefaultWindowFont();
}

CFont* CAlphaSkinData::GetStaticTextFont() const
{
    CFont* font = GetToolkitGraphics().SkinFont(m_StaticTextFont);
    return font ? font : GetGeneralFont();
}

CFont* CAlphaSkinData::GetHeadingFont() const
{
    CFont* font = GetToolkitGraphics().SkinFont(m_HeadingFont);
    return font ? font : GetGeneralFont();
}

// The Options property is typed and defaulted to CAlphaSkinData, yet m_Options can still be null,
// and every theme method checks it before use.
void CJWindowAlphaTheme::Declare(CClassInfo* info)
{
    info->AddProperty(new CObjectPointerProperty("Options", OM_FIELD(CJWindowAlphaTheme, m_Options), 0,
                                                 CAlphaSkinData::GetStaticClassInfo(), 1,
                                                 CAlphaSkinData::GetStaticClassInfo(), nullptr));
}
OM_IMPLEMENT_CLASS(CJWindowAlphaTheme, CSkinTheme, 1.0f, &CJWindowAlphaTheme::Declare)

void CJWindowAlphaTheme::SetupWindow(CJWindow* window, CJWindow*)
{
    // Without options the window keeps whatever font, colours and spacing it already had.
    if (!m_Options)
        return;
    window->SetFont(m_Options->GetGeneralFont());
    window->SetColour2(m_Options->GetShortcutColour());
    window->SetColour0(m_Options->GetBackgroundColour());
    const CColour& select = m_Options->GetSelectColour();
    // Only the red, green and blue of the select colour are passed on; its alpha is not.
    window->SetColour4(select.Red(), select.Green(), select.Blue());
    // Only the low byte is kept, then read as signed. A margin of 8 stays 8, but 200 (0xC8)
    // becomes -56.
    window->SetSpacingX(static_cast<int8_t>(m_Options->GetMargin() & 0xFF));
    window->SetSpacingY(static_cast<int8_t>(m_Options->GetSpaceBetweenControls() & 0xFF));
}

CFrameInterface* CJWindowAlphaTheme::GetTextureFor(CJWindow*)
{
    // This is null when there are no options, when the window border is unset, or when the
    // border's background texture index resolves to no picture.
    CSkinBorder* border = m_Options ? m_Options->GetWindowBorder() : nullptr;
    return border ? border->GetBackgroundTexture() : nullptr;
}

CButtonPainter* CJWindowAlphaTheme::CreateButtonPainter(CJButton* button)
{
    // The spacing is set on the button before the painter exists, and the painter later reads it
    // back through GetControlSpacing.
    if (m_Options)
        button->SetSpacing(m_Options->GetSpaceAroundText());
    // The painter keeps both the button and this theme pointer, so the theme must outlive it. The
    // painter itself belongs to the button that asked for it.
    return new CAlphaButtonPainter(button, this);
}

CStaticTextPainter* CJWindowAlphaTheme::CreateStaticTextPainter(CJStaticText* text)
{
    if (m_Options)
        text->SetFont(m_Options->GetStaticTextFont());
    return new CAlphaStaticTextPainter(text, this);
}

CWindowPainter* CJWindowAlphaTheme::CreateWindowPainter(CJFrameWindow* window)
{
    return new CAlphaWindowPainter(window, this);
}

CAlphaButtonPainter::CAlphaButtonPainter(CJButton* button, CJWindowAlphaTheme* theme)
    : CButtonPainter(button), m_button(button), m_theme(theme)
{
}

// Returning false for any other message type leaves it to the caller. Once the remove-border
// message arrives, the flag is never cleared: the border is skipped for the painter's whole life,
// and the button is also made transparent.
bool CAlphaButtonPainter::OnMessage(const CMessage& message)
{
    if (message.GetTypeId() != GetRemoveButtonBorderTypeId())
        return false;
    m_borderRemoved = true;
    m_button->SetTransparent(true);
    return true;
}

// Width is measured on the text as WrapText returns it for a limit of 9999999, while height is
// measured on the unwrapped text. Each gets twice the spacing plus 2. For example, text 40 wide
// and 12 high with spacing 2 gives a 46 x 18 button.
void CAlphaButtonPainter::SizeToText()
{
    CJButton* b = m_button;
    const int32_t s = b->GetControlSpacing();
    const CRefString wrapped = GetToolkitGraphics().WrapText(b->GetFont(), b->GetTextString(), 9999999);
    b->SetSize(FontMeasureTextWidth(b->GetFont(), wrapped) + 2 * s + 2,
               FontTextBlockHeight(b->GetFont(), b->GetTextString(), 0) + 2 * s + 2);
}

// Paints in a fixed order, each layer over the last: border, then images, then label, then hover
// image.
void CAlphaButtonPainter::Paint(CFrameInterface& target)
{
    CJButton* b = m_button;
    CAlphaSkinData* data = m_theme->GetOptions();
    // A pressed-looking button shifts its images, and optionally its label, by this one pixel.
    const int32_t p = b->LooksPressed() ? 1 : 0;
    const int32_t s = b->GetControlSpacing();
    const int32_t w = b->GetWidth();
    const int32_t h = b->GetHeight();
    CFrameInterface* normal = b->GetNormalImage();
    CFrameInterface* pressed = b->GetPressedImage();
    CFrameInterface* hover = b->GetHoverImage();
    // The border is drawn only when options exist, no remove-border message has arrived, and the
    // button has no hover image. A hover image therefore replaces the skin border entirely.
    if (data && !m_borderRemoved && !hover) {
        CSkinBorder* border = data->GetButtonBorder();
        // The pressed border wins over the hover border. The hover border is used only while the
        // mouse is inside an enabled, undimmed button. Either one falls back to the plain button
        // border when unset, and DrawSkinBorder does nothing when that is null too.
        if (p) {
            if (CSkinBorder* pressedBorder = data->GetPressedButtonBorder())
                border = pressedBorder;
        } else if (b->IsMouseInside() && b->IsEnabled() && !b->IsDimmed()) {
            if (CSkinBorder* hoverBorder = data->GetHoverButtonBorder())
                border = hoverBorder;
        }
        // The background is filled only for a non-transparent button. After the remove-border
        // message the button is transparent, so only the frame is drawn.
        DrawSkinBorder(b, target, Rect{0, 0, w, h}, border, !b->IsTransparent(), false);
    }
    ConverterRegistry* plain = FindBlitType("Normal");
    if (normal || pressed) {
        // The fade lives in the optional until the end of this if block. It covers the pressed or
        // normal image drawn below, but not the disabled image drawn before it is set, nor the
        // label or hover image.
        std::optional<ScopedBlitAlpha> faded;
        if (!b->IsEnabledHere() || b->IsDimmed()) {
            if (CFrameInterface* disabled = b->GetDisabledImage())
                target.DrawFrame(disabled, s, s, plain);
            faded.emplace("Normal", 0.4f);
        }
        // The pressed image is used only while the button looks pressed. Otherwise the normal
        // image is drawn, and it takes the one-pixel shift only when no pressed image exists.
        if (pressed && p) {
            target.DrawFrame(pressed, s, s, plain);
        } else if (normal && (!pressed || p == 0)) {
            if (b->CentresImages()) {
                Rect r;
                normal->GetRect(r);
                // The image's bounds centre is placed on the button's centre. For example, a 60 x
                // 20 button and an image with x 0..20 give x = 30 - 10 = 20, plus p.
                target.DrawFrame(normal, w / 2 - (r.x1 + r.x2) / 2 + p, h / 2 - (r.y1 + r.y2) / 2 + p, plain);
            } else {
                target.DrawFrame(normal, s + p, s + p, plain);
            }
        }
    }
    // The label is drawn when there is no normal image, or when the button asks for text alongside
    // its image.
    if (!normal || b->DrawsTextWithImage()) {
        // The pressed shift reaches the label only when the skin's text-offset option is on and
        // options exist.
        const int32_t t = data && data->AppliesTextOffsetWhenPressed() ? p : 0;
        // The text block is centred vertically. For example, h = 20 with a 12-pixel block gives y
        // = 4, or 5 when pressed with the offset on.
        const int32_t y = (h - FontTextBlockHeight(b->GetFont(), b->GetTextString(), 0)) / 2 + t;
        const uint32_t style = b->GetStyle();
        // Style 0 anchors the label at s + 1, style 1 at the middle, and style 2 at w - s - 1, and
        // the style is also passed to DrawLabel. Any larger style draws no label. For example, w =
        // 60 and s = 2 give x = 3, 30 or 57.
        if (style <= 2) {
            const int32_t x = style == 0 ? s + 1 + t : style == 1 ? w / 2 + t : w - s - 1 + t;
            b->DrawLabel(target, x, y, static_cast<int32_t>(style));
        }
    }
    // The hover image is drawn last, over the label, and only while the mouse is inside the
    // button.
    if (hover && b->IsMouseInside())
        target.DrawFrame(hover, s, s, plain);
}

CAlphaStaticTextPainter::CAlphaStaticTextPainter(CJStaticText* text, CJWindowAlphaTheme* theme)
    : CStaticTextPainter(text), m_theme(theme)
{
}

CAlphaWindowPainter::CAlphaWindowPainter(CJFrameWindow* window, CJWindowAlphaTheme* theme)
    : CWindowPainter(window), m_frame(window), m_theme(theme)
{
}

// Uses the heading font, with its fallbacks, when options exist; otherwise it uses the frame's own
// font.
CFont* CAlphaWindowPainter::GetTitleFont()
{
    CAlphaSkinData* data = m_theme->GetOptions();
    return data ? data->GetHeadingFont() : m_frame->GetFont();
}

void CAlphaWindowPainter::Paint(CFrameInterface& target)
{
    CJFrameWindow* f = m_frame;
    CAlphaSkinData* data = m_theme->GetOptions();
    CJWindow* close = f->GetCloseButton();
    // The close button, when it is a CJButton, is sent the remove-border message on every paint,
    // before the frame's border is drawn.
    if (auto* closeButton = dynamic_cast<CJButton*>(close))
        closeButton->OnMessage(CMessage(GetRemoveButtonBorderTypeId()));
    const int32_t w = f->GetWidth();
    // The background is drawn only for a non-transparent frame. The close-button flag lets an
    // alpha border swap in its special top-right piece.
    if (data)
        DrawSkinBorder(f, target, Rect{0, 0, w, f->GetHeight()}, data->GetWindowBorder(), !f->IsTransparent(),
                       close != nullptr);
    // A frame with no title text stops after its border.
    if (f->GetTextString().IsEmpty())
        return;
    // The heading may stand up to 100 pixels above the window.
    auto* frame = dynamic_cast<WindowDrawFrame*>(&target);
    // The clip is raised only while the heading is drawn and restored right after. A target that
    // is not a WindowDrawFrame is drawn on with its clip unchanged.
    Rect saved;
    if (frame) {
        saved = frame->GetClip();
        Rect raised = saved;
        raised.y1 -= 100;
        frame->SetClip(raised);
    }
    // The heading is drawn at the horizontal middle, the skin's heading offset plus 5 pixels down.
    // With no options, y is 5.
    FontDrawText(GetTitleFont(), target, w / 2, (data ? data->GetHeadingOffset() : 0) + 5, f->GetTextString(), 1);
    if (frame)
        frame->SetClip(saved);
}
