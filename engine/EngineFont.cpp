// Engine facade: font operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

// Every glyph metric reads as zero for any font and any code, null font included.
int Engine::fontGetGlyphWidth(Font* font, int code) {
    return 0;
}

int Engine::fontGetGlyphHeight(Font* font, int code) {
    return 0;
}

int Engine::fontGetLineHeight(Font* font) {
    return 0;
}

// Gives zero for any text, so widths summed or centred from it also come out as zero.
int Engine::fontGetTextWidth(Font* font, const FixedString& text) {
    return 0;
}

// Stores nothing, so fontGetImage still returns null afterwards.
void Engine::fontSetImage(Font* font, Image* image) {
}

Image* Engine::fontGetImage(Font* font) {
    return nullptr;
}

// None of the glyph setters keeps its value, so each matching getter, fontGetGlyphX and the rest,
// keeps answering zero for that code.
void Engine::fontSetGlyphX(Font* font, int code, int x) {
}

void Engine::fontSetGlyphY(Font* font, int code, int y) {
}

void Engine::fontSetGlyphWidth(Font* font, int code, int width) {
}

void Engine::fontSetGlyphHeight(Font* font, int code, int height) {
}

void Engine::fontSetGlyphOffset(Font* font, int code, int offset) {
}

// Spacing is dropped as well, and fontGetSpacing reads zero.
void Engine::fontSetSpacing(Font* font, int spacing) {
}

int Engine::fontGetGlyphX(Font* font, int code) {
    return 0;
}

int Engine::fontGetGlyphY(Font* font, int code) {
    return 0;
}

int Engine::fontGetGlyphWidthAlt(Font* font, int code) {
    return 0;
}

int Engine::fontGetGlyphHeightAlt(Font* font, int code) {
    return 0;
}

int Engine::fontGetGlyphOffset(Font* font, int code) {
    return 0;
}

int Engine::fontGetSpacing(Font* font) {
    return 0;
}

// Flags are not recorded: fontGetFlag returns false for any flag, even after it has been set on.
void Engine::fontSetFlag(Font* font, int flag, bool on) {
}

bool Engine::fontGetFlag(Font* font, int flag) {
    return false;
}
