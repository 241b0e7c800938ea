// A tiny built-in bitmap font (5 x 7 pixels, printable ASCII) for the few texts drawn before any
// font resource exists, or where none can be: the engine's loading window, a box inside a window.
#pragma once

#include <cstdint>

namespace platform::tinyfont {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kAdvance = 6;  // one blank column between glyphs

// Seven rows, bit 4 the leftmost column. Characters outside printable ASCII show as '?'.
const uint8_t* glyph(unsigned char c);
// Width in pixels of the text as drawn (no trailing blank column).
int textWidth(const char* text);
// Draws the text with its top-left corner at (x, y) into a 32-bit buffer of width x height
// pixels, clipped to the buffer; each glyph pixel a square of `scale` pixels (the sizes above grow
// by the same factor).
void drawText(uint32_t* pixels, int width, int height, int x, int y, const char* text, uint32_t colour,
              int scale = 1);

}  // namespace platform::tinyfont
