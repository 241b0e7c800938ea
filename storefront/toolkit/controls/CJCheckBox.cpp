// The check box: toggling, radio behaviour in a ring, layout and the drawn box.
#include "storefront/toolkit/controls/CJCheckBox.h"

#include <algorithm>
#include <optional>

#include "storefront/graphics/CFrameInterface.h"
#include "storefront/object/CMessage.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/ToolkitGraphics.h"

// The box is the font height plus 2, e.g. a font 12 pixels high gives a 14-pixel box.
CJCheckBox::CJCheckBox(CJWindow* themeSource, const char* name, CJButton* groupMember)
    : CJButton(themeSource, name, groupMember)
{
    m_boundFlag = nullptr;
    // Must be set before Layout, which sizes the control from it.
    m_boxSize = FontHeight(m_font) + 2;
    Layout();
}

void CJCheckBox::Layout()
{
    // Each layout puts the box back before the text, so SetBoxAfterText must come after any
    // SetText.
    m_outlined = 0;
    m_boxAfterText = 0;
    const CRefString measured = m_text.IsEmpty() ? CRefString("XXX") : m_text;
    // Width is the widest line (or "XXX" when empty) plus box plus 1; height is the taller of line
    // height plus 2 and the box.
    const int32_t width = FontMeasureTextWidth(m_font, measured) + m_boxSize + 1;
    const int32_t height = std::max(FontLineHeight(m_font) + 2, m_boxSize);
    SetSize(width, height);
    // A bound flag is read again so the check follows it after relayout.
    if (m_boundFlag)
        SetChecked(*m_boundFlag != 0);
}

void CJCheckBox::SetText(const CRefString& text)
{
    CJButton::SetText(text);
    // The base constructor sets the text before the box size is known.
    if (m_boxSize > 0)
        Layout();
}

void CJCheckBox::SetBoundFlag(uint8_t* flag)
{
    m_boundFlag = flag;
    if (flag)
        SetChecked(*flag != 0);
}

void CJCheckBox::SetBoxAfterText(bool on) { m_boxAfterText = on ? 1 : 0; }

void CJCheckBox::PlayClickSound()
{
    BroadcastMessage(GetMessageListeners(), CPlaySoundMessage(CRefString("UI/Button Switch.wav")));
}

void CJCheckBox::Click()
{
    // A checked radio button cannot be unchecked by clicking it.
    if (m_checked && m_groupNext && m_groupNext != this)
        return;
    // The state after the toggle, written to the bound flag before SetChecked and OnClicked so a
    // callback already sees it.
    const bool now = m_checked == 0;
    PlayClickSound();
    if (m_boundFlag)
        *m_boundFlag = now ? 1 : 0;
    SetChecked(now);
    OnClicked();
}

// With the box after the text, it starts one pixel past the widest text line.
int32_t CJCheckBox::BoxX() const { return m_boxAfterText ? FontMeasureTextWidth(m_font, m_text) + 1 : 0; }

void CJCheckBox::DrawBox(CFrameInterface& target, int32_t x, int32_t y)
{
    DrawBevel(m_font, target, Rect{x, y, x + m_boxSize, y + m_boxSize}, static_cast<int32_t>(m_boxStyle), 15, 0);
}

void CJCheckBox::DrawCheckMark(CFrameInterface& target, int32_t x, int32_t y)
{
    CColour mark = m_colours[1];
    const int32_t b = m_boxSize;
    // The mark is a cross of two diagonals, inset one pixel inside the box, in colour 1.
    target.DrawLine(x + 1, y + 1, x + b - 2, y + b - 2, mark);
    target.DrawLine(x + b - 2, y + 1, x + 1, y + b - 2, mark);
}

void CJCheckBox::DrawCheckLabel(CFrameInterface& target) { DrawLabel(target, m_boxAfterText ? 0 : m_boxSize, 1, 0); }

void CJCheckBox::Draw(CFrameInterface& target)
{
    // A check box with images draws as a plain button.
    if (m_normalImage || m_pressedImage || m_hoverImage) {
        CJButton::Draw(target);
        return;
    }
    {
        // The dimming settings live only for this block, so child windows drawn by CJWindow::Draw
        // are not dimmed.
        std::optional<ScopedBlitAlpha> mask;
        std::optional<ScopedBlitAlpha> bias;
        if (!IsEnabledHere()) {
            mask.emplace("Transparent Mask", 0.4f);
            bias.emplace("Blend Black Bias", 0.6f);
        }
        DrawCheckLabel(target);
        const int32_t x = BoxX();
        DrawBox(target, x, 0);
        // The mark is hidden while pressed with the mouse inside, as press feedback.
        if (m_checked && !(m_pressed && m_mouseInside))
            DrawCheckMark(target, x, 0);
    }
    ClearClickedLook();
    CJWindow::Draw(target);
}
