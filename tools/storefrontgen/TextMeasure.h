// How the library's fonts lay text out in the menus, measured with the fonts themselves at every
// menu scale, so that layouts are placed by the text they hold rather than by guesses.
#pragma once

#include <functional>
#include <string>

class CFont;

namespace sfgen {

// The menu widths the layouts must hold at, over the 1024-pixel design: 1024, 800 and 640.
constexpr float kMenuScales[] = {1.0f, 800.0f / 1024.0f, 640.0f / 1024.0f};

// Runs measure with the named font scaled to each menu scale (and to that scale's factor) and
// answers the largest answer turned back into design pixels, rounded up; the font is left at the
// design scale. A font the library does not know measures 0.
int DesignPixels(const std::string& fontName, const std::function<int(CFont* font, float scale)>& measure);
// The same, but the largest answer as it is: for measures that do not scale, such as counts.
int LargestAtAnyScale(const std::string& fontName, const std::function<int(CFont* font)>& measure);

// Measures in screen pixels of one label or button at the font's current scale. The control spacing
// is given in fifths of the font's height, as windows take it.
int ControlSpacing(CFont* font, int fifths);
// A one-line static text: its text's width plus its spacing on both sides.
int LabelWidth(CFont* font, const std::string& text);
// What a label's text covers from its top: its glyphs hang below the line height.
int LabelHeight(CFont* font, const std::string& text, int wrapWidth);
// The spacing in fifths of the font's height that keeps a button's glyphs, with a margin, off its
// top and bottom edges (each edge's border takes two pixels).
int ButtonSpacingFifths(CFont* font);
// A one-line button's height with its spacing given in fifths of the font's height.
int ButtonHeight(CFont* font, int fifths);

}  // namespace sfgen
