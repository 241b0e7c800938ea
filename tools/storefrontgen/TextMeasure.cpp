// Measures of the library's text layout over the fonts the data set authors.
#include "TextMeasure.h"

#include <algorithm>
#include <cmath>

#include "storefront/core/text/CRefString.h"
#include "storefront/graphics/Font/CFont.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/toolkit/ToolkitGraphics.h"

namespace sfgen {

namespace {

// Static texts take two fifths of their font's height as their spacing (the forms set it so).
constexpr int kStaticSpacingFifths = 2;
// Pixels of a button's border on each edge, and the clear space wanted inside it.
constexpr int kButtonBorder = 2;
constexpr int kButtonMargin = 1;

int Lines(const CRefString& text)
{
    int lines = 1;
    for (uint32_t i = 0; i < text.Length(); ++i)
        if (text.GetAt(i) == u'\n') ++lines;
    return lines;
}

// Where a line's glyphs end below its top: the glyph frames stand one pixel less than their
// descent above the line's top and are one glyph box tall.
int InkBottom(CFont* font)
{
    const int descent = FontGlyphHeight(font) - FontHeight(font);
    return 1 - descent + FontGlyphHeight(font);
}

}  // namespace

int DesignPixels(const std::string& fontName, const std::function<int(CFont* font, float scale)>& measure)
{
    CFont* font = GetFontLibrary().GetFontByName(fontName.c_str());
    if (!font) return 0;
    int most = 0;
    for (float scale : kMenuScales) {
        font->SetScale(scale);
        most = std::max(most, static_cast<int>(std::ceil(static_cast<float>(measure(font, scale)) / scale)));
    }
    font->SetScale(1.0f);
    return most;
}

int LargestAtAnyScale(const std::string& fontName, const std::function<int(CFont* font)>& measure)
{
    CFont* font = GetFontLibrary().GetFontByName(fontName.c_str());
    if (!font) return 0;
    int most = 0;
    for (float scale : kMenuScales) {
        font->SetScale(scale);
        most = std::max(most, measure(font));
    }
    font->SetScale(1.0f);
    return most;
}

int ControlSpacing(CFont* font, int fifths) { return FontHeight(font) / 5 * fifths; }

int LabelWidth(CFont* font, const std::string& text)
{
    return FontTextWidth(font, CRefString(text.c_str())) + 2 * ControlSpacing(font, kStaticSpacingFifths);
}

int LabelHeight(CFont* font, const std::string& text, int wrapWidth)
{
    const int s = ControlSpacing(font, kStaticSpacingFifths);
    CRefString laid(text.c_str());
    if (wrapWidth > 0 && LabelWidth(font, text) > wrapWidth) laid = GetToolkitGraphics().WrapText(font, laid, wrapWidth);
    const int lines = Lines(laid);
    const int spacing = FontClearLineSpacing(font, s);
    // The text starts one pixel under the spacing; its last line's glyphs end below that line's top.
    const int lastTop = s + 1 + (lines - 1) * (FontLineHeight(font) + spacing);
    const int window = FontTextBlockHeight(font, laid, FontClearLineSpacing(font, 2 * (FontHeight(font) / 5))) + 2 * s + 2;
    return std::max(window, lastTop + InkBottom(font));
}

int ButtonHeight(CFont* font, int fifths)
{
    return FontLineHeight(font) + 2 * (std::max(FontHeight(font) / 5, 1) * fifths) + 2;
}

int ButtonSpacingFifths(CFont* font)
{
    // A button is its line height plus the spacing on both sides and two pixels high, its label
    // centred on the line height: the glyphs reach the spacing plus the glyphs' bottom below the top.
    const int unit = std::max(FontHeight(font) / 5, 1);
    for (int fifths = 1; fifths < 10; ++fifths) {
        const int s = unit * fifths;
        const int height = FontLineHeight(font) + 2 * s + 2;
        const int top = (height - FontLineHeight(font)) / 2;
        if (top + InkBottom(font) <= height - kButtonBorder - kButtonMargin &&
            top + 1 - (FontGlyphHeight(font) - FontHeight(font)) >= kButtonBorder)
            return fifths;
    }
    return 10;
}

}  // namespace sfgen
