// Engine facade: text node operations.
#include "engine/Engine.h"
#include "engine/text/TextNode.h"

void Engine::textSetFont(Text* text, Font* font) {
    if (text) text->setFont(font);
}

Font* Engine::textGetFont(Text* text) { return text ? text->font() : nullptr; }

// The text node takes the wide form of the string.
void Engine::textSetText(Text* text, const FixedString& value) {
    if (text) text->setText(value.wide());
}

// A null node reads as an empty string.
FixedString Engine::textGetText(Text* text) { return text ? text->text() : FixedString(); }

void Engine::textSetJustify(Text* text, int justify) {
    if (text) text->justify_ = justify;
}

int Engine::textGetJustify(Text* text) { return text ? text->justify_ : 0; }

// Both pen coordinates come from one penPosition call for the given count, so reading X and Y
// costs two calls.
float Engine::textGetPenX(Text* text, int count) {
    if (!text) return 0.0f;
    float x = 0.0f, y = 0.0f;
    text->penPosition(count, x, y);
    return x;
}

float Engine::textGetPenY(Text* text, int count) {
    if (!text) return 0.0f;
    float x = 0.0f, y = 0.0f;
    text->penPosition(count, x, y);
    return y;
}

void Engine::textEnableEdit(Text* text, bool enable) {
    if (text) text->enableEdit(enable);
}

bool Engine::textIsEditEnabled(Text* text) { return text && text->editEnabled_; }

void Engine::textSetEditChars(Text* text, const FixedString& chars) {
    if (text) text->setEditChars(chars.wide());
}

// The width is stored unsigned, so a negative value wraps; for example, -1 becomes 4294967295.
void Engine::textSetMaxWidth(Text* text, int width) {
    if (text) text->maxWidth_ = static_cast<uint32_t>(width);
}
