// Engine facade: font operations. A code outside a font's table reads as an empty glyph and
// writes nowhere.
#include "engine/Engine.h"
#include "engine/text/Font.h"

namespace {

// Every glyph getter and setter below goes through here, so a null font or a null glyph turns a
// setter into a no-op and makes a getter answer 0.
Glyph* glyphOf(Font* font, int code) { return font ? font->glyph(code) : nullptr; }

}  // namespace

int Engine::fontGetGlyphWidth(Font* font, int code) {
    const Glyph* g = glyphOf(font, code);
    return g ? g->width : 0;
}

int Engine::fontGetGlyphHeight(Font* font, int code) {
    const Glyph* g = glyphOf(font, code);
    return g ? g->height : 0;
}

int Engine::fontGetLineHeight(Font* font) { return font ? static_cast<int>(font->lineHeight_) : 0; }

// The width is measured from the text's wide form.
int Engine::fontGetTextWidth(Font* font, const FixedString& text) { return font ? font->textWidth(text.wide()) : 0; }

void Engine::fontSetImage(Font* font, Sprite* sheet) {
    if (font) font->setSheet(sheet);
}

Sprite* Engine::fontGetImage(Font* font) { return font ? font->sheet() : nullptr; }

void Engine::fontSetGlyphX(Font* font, int code, int x) {
    // The setters write through the pointer that glyph() returns, changing the glyph held by the
    // font itself.
    if (Glyph* g = glyphOf(font, code)) g->x = x;
}

void Engine::fontSetGlyphY(Font* font, int code, int y) {
    if (Glyph* g = glyphOf(font, code)) g->y = y;
}

void Engine::fontSetGlyphWidth(Font* font, int code, int width) {
    if (Glyph* g = glyphOf(font, code)) g->width = width;
}

void Engine::fontSetGlyphHeight(Font* font, int code, int height) {
    if (Glyph* g = glyphOf(font, code)) g->height = height;
}

void Engine::fontSetGlyphOffset(Font* font, int code, int offset) {
    if (Glyph* g = glyphOf(font, code)) g->offset = offset;
}

void Engine::fontSetSpacing(Font* font, int spacing) {
    // The spacing is stored as given, with no range check.
    if (font) font->spacing_ = spacing;
}

int Engine::fontGetGlyphX(Font* font, int code) {
    const Glyph* g = glyphOf(font, code);
    return g ? g->x : 0;
}

int Engine::fontGetGlyphY(Font* font, int code) {
    const Glyph* g = glyphOf(font, code);
    return g ? g->y : 0;
}

// It gives the same answer as fontGetGlyphWidth, as does the height variant below.
int Engine::fontGetGlyphWidthAlt(Font* font, int code) { return fontGetGlyphWidth(font, code); }

int Engine::fontGetGlyphHeightAlt(Font* font, int code) { return fontGetGlyphHeight(font, code); }

int Engine::fontGetGlyphOffset(Font* font, int code) {
    const Glyph* g = glyphOf(font, code);
    return g ? g->offset : 0;
}

int Engine::fontGetSpacing(Font* font) { return font ? font->spacing_ : 0; }

void Engine::fontSetFlag(Font* font, int flag) {
    // Only the low 8 bits are kept, so 257 is stored as 1 and fontGetFlag always answers 0 to 255.
    if (font) font->flag_ = static_cast<uint8_t>(flag);
}

int Engine::fontGetFlag(Font* font) { return font ? font->flag_ : 0; }
