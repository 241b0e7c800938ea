// The static text: sizing to its text, drawing aligned, wrapped or multi-line, and its tooltip.
#include "storefront/toolkit/controls/CJStaticText.h"

#include <algorithm>
#include <cmath>

#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/theme/CSkinTheme.h"

CJStaticText::CJStaticText(CJWindow* themeSource, const char* text) : CJWindow(themeSource, nullptr)
{
    m_painter = m_theme->CreateStaticTextPainter(this);
    SetText(CRefString(text ? text : ""));
    SetHeight(FontLineHeight(m_font) + 2 * m_controlSpacing + 2);
}

CJStaticText::~CJStaticText()
{
    delete m_painter;
    m_painter = nullptr;
}

void CJStaticText::SetText(const CRefString& text)
{
    if (m_text.Compare(text) != 0 || text.IsEmpty())
        CJWindow::SetText(text);
    Relayout();
}

void CJStaticText::SetFont(CFont* font)
{
    CJWindow::SetFont(font);
    Relayout();
}

void CJStaticText::Relayout()
{
    if (!m_autoSize)
        return;
    const int32_t s = m_controlSpacing;
    if (m_wrapWidth != -1) {
        const TextLayout layout = WrappedLayout();
        ToolkitGraphics& graphics = GetToolkitGraphics();
        SetSize(graphics.WrappedWidth(m_font, m_text, layout) + 2 * s + 2,
                graphics.WrappedHeight(m_font, m_text, layout) + 2 * s + 2);
    } else if (m_text.Find(u'\n') >= 0) {
        m_multiLine = 1;
        const int32_t unit = FontHeight(m_font) / 5;
        SetSize(FontMeasureTextWidth(m_font, m_text) + 2 * s + 2,
                FontTextBlockHeight(m_font, m_text, FontClearLineSpacing(m_font, 2 * unit)) + 2 * s + 2);
    } else {
        m_multiLine = 0;
        const CRefString measured = m_text.IsEmpty() ? CRefString("XXX") : m_text;
        const int32_t width = FontTextWidth(m_font, measured) + 2 * s;
        // A label never narrows.
        if (width > GetWidth())
            SetSize(width, FontLineHeight(m_font) + 2 * s + 2);
    }
    if (m_maximumHeight != -1 && GetHeight() > m_maximumHeight)
        SetHeight(m_maximumHeight);
}

TextLayout CJStaticText::WrappedLayout() const
{
    // The five layout values stay as kept; the first line follows the alignment.
    TextLayout layout = m_layout;
    layout.width = m_wrapWidth - (2 * m_controlSpacing + 2);
    layout.spacing = m_controlSpacing;
    layout.justification = static_cast<int32_t>(m_alignment);
    return layout;
}

bool CJStaticText::IsCutOff() const
{
    return m_wrapWidth == -1 && !m_multiLine && FontTextWidth(m_font, m_text) > GetWidth();
}

void CJStaticText::Draw(CFrameInterface& target)
{
    const int32_t s = m_controlSpacing;
    if (m_wrapWidth != -1) {
        GetToolkitGraphics().DrawWrappedText(m_font, target, s, s + 1, m_text, WrappedLayout());
    } else {
        const int32_t x = m_alignment == 1 ? m_contentWidth / 2 : m_alignment == 2 ? m_contentWidth - s - 1 : s;
        if (m_multiLine)
            // Lines never overlap, also in a face whose glyphs hang below its line height.
            FontDrawMultiLineText(m_font, target, x, s + 1, m_text, FontClearLineSpacing(m_font, s),
                                  static_cast<int32_t>(m_alignment));
        else
            DrawLabel(target, x, s + 1, static_cast<int32_t>(m_alignment));
    }
    CJWindow::Draw(target);
}

bool CJStaticText::OnHover(const JPoint& point)
{
    const bool cutOff = IsCutOff();
    CRefString tip;
    if (cutOff) {
        tip = m_text;
        if (!m_tooltipText.IsEmpty()) {
            tip += '\n';
            tip += m_tooltipText;
        }
    } else {
        tip = m_tooltipText;
    }
    CScreenWindow* screen = GetScreen();
    if (tip.IsEmpty() || !screen)
        return CJWindow::OnHover(point);
    if (cutOff || m_tooltipInPlace) {
        const int32_t s = m_controlSpacing;
        const Rect& r = m_screenRect;
        int32_t x = r.x1 + s;
        const int32_t tipWidth = FontMeasureTextWidth(m_font, tip);
        if (m_alignment == 1)
            x = r.x1 + (r.Width() - tipWidth) / 2;
        else if (m_alignment == 2)
            x = std::max(r.x1, r.x2 - s - 1 - tipWidth);
        screen->ShowTooltip(m_tooltipDrawn, this, tip, x, r.y1 + s + 1);
    } else {
        screen->ShowTooltip(m_tooltipDrawn, this, tip, -1, -1);
    }
    return true;
}

bool CJStaticText::IsDefaultButton()
{
    if (m_askingDefault)
        return false;
    m_askingDefault = 1;
    CJWindow* next = m_nextSibling;
    const bool answer = next && next->IsFocusable() && !next->IsDefaultButton();
    m_askingDefault = 0;
    return answer;
}

CJProgressBar::CJProgressBar(CJWindow* themeSource, float maximum) : CJWindow(themeSource, "~CJProgressBar")
{
    m_minimum = 0.0f;
    m_maximum = maximum;
    const int32_t u = FontHeight(m_font) / 5;
    SetSize(FontTextWidth(m_font, CRefString("XXXXXXXXXXXX")) + 4 * u + 2, FontLineHeight(m_font) + 4 * u + 2);
    SetValue(m_minimum);
}

void CJProgressBar::SetRange(float minimum, float maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    SetValue(m_value);
}

void CJProgressBar::SetValue(float value)
{
    m_value = value;
    // An empty range would divide by zero; such a bar is full once the value reaches it.
    const float span = m_maximum - m_minimum;
    m_fraction = span != 0.0f ? (value - m_minimum) / span : (value >= m_maximum ? 1.0f : 0.0f);
    if (m_caption.IsEmpty())
        return;
    CRefString text = m_caption;
    text.ReplaceFloatPlaceholder(value);
    text.ReplaceFloatPlaceholder(m_maximum);
    text.ReplaceIntPlaceholder(static_cast<int32_t>(std::lround(value)));
    text.ReplaceIntPlaceholder(static_cast<int32_t>(std::lround(m_maximum)));
    SetText(text);
}

int32_t CJProgressBar::GetValueInt() const { return static_cast<int32_t>(std::lround(m_value)); }

void CJProgressBar::Draw(CFrameInterface& target)
{
    const int32_t u = FontHeight(m_font) / 5;
    const int32_t w = m_contentWidth;
    const int32_t h = m_contentHeight;
    const Rect bar{0, 2 * u + 1, w, h - 2 * u - 1};
    // Clamped before the conversion: a far-off value must not overflow the pixel count.
    const float fraction = std::isnan(m_fraction) ? 0.0f : std::clamp(m_fraction, 0.0f, 1.0f);
    const int32_t fill = std::max(static_cast<int32_t>(fraction * static_cast<float>(w - 2)), 0);
    CColour colour = m_colours[4];
    target.FillRect(Rect{1, bar.y1 + 1, 1 + fill, bar.y2 - 1}, colour);
    // The rest of the inside is shaded as well: on a light page the bevel's light lower and right
    // edges vanish, and an empty bar would show only its top edge.
    CColour trough = m_colours[1];
    target.FillRect(Rect{1 + fill, bar.y1 + 1, w - 1, bar.y2 - 1}, trough);
    DrawBevel(m_font, target, bar, 0, 15, 0);
    // Only a caption made from a template is drawn: the bar's text is otherwise its window name.
    if (!m_caption.IsEmpty() && !m_text.IsEmpty())
        DrawLabel(target, w / 2, (h - FontLineHeight(m_font)) / 2, 1);
    CJWindow::Draw(target);
}
