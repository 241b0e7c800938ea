// Engine facade: text operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

// The font is not kept, so textGetFont returns null.
void Engine::textSetFont(Text* text, Font* font) {
}

Font* Engine::textGetFont(Text* text) {
    return nullptr;
}

// Drops the string, so textGetText hands back a default-constructed FixedString.
void Engine::textSetText(Text* text, const FixedString& value) {
}

FixedString Engine::textGetText(Text* text) {
    return FixedString();
}

// Justification is not stored and reads back as zero.
void Engine::textSetJustify(Text* text, int justify) {
}

int Engine::textGetJustify(Text* text) {
    return 0;
}

// The pen position reads zero for any text, because nothing advances it.
float Engine::textGetPenX(Text* text) {
    return 0;
}

float Engine::textGetPenY(Text* text) {
    return 0;
}

// Editing stays off: textIsEditEnabled reports false whatever was passed.
void Engine::textEnableEdit(Text* text, bool enable) {
}

bool Engine::textIsEditEnabled(Text* text) {
    return false;
}

void Engine::textSetEditChars(Text* text, const FixedString& chars) {
}

// No width limit is applied to the text.
void Engine::textSetMaxWidth(Text* text, int width) {
}
