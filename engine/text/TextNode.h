// The text node: a wide text drawn with a bitmap font over lines split at newlines, justified
// left, centred or right, with an edit mode that takes typed characters and blinks a caret.
#pragma once

#include <cstdint>

#include "engine/base/FixedString.h"
#include "engine/scene/Shape.h"

class Font;
struct SceneState;

class Text : public Shape {
public:
    enum Justify : int32_t { kLeft = 1, kCentre = 2, kRight = 3 };

    explicit Text(SceneHost* host);
    ~Text() override;

    int getType() override { return kTypeText; }
    void clear() override;
    void draw() override;

    // Reads "/text/<name>.atx"; the node takes the name written in the file. A file that cannot
    // be read leaves an empty node named after the request.
    void load(const char* name);
    bool parse(const uint8_t* data, size_t size, const char* name);

    void setFont(Font* font);
    Font* font() const { return font_; }
    // Forgets a font that is being destroyed elsewhere.
    void dropFont(const Font* font);

    void setText(const char16_t* text);
    const FixedString& text() const { return text_; }
    void setEditChars(const char16_t* chars) { editChars_.setWide(chars); }

    // The pen after laying out the first `count` characters from (posX, posY).
    void penPosition(int count, float& x, float& y) const;
    // Turning editing off while it is on tells the listener that editing is done.
    void enableEdit(bool on);
    // A typed character while editing: backspace, return and escape, or an accepted character.
    void input(int code);

    int32_t justify_ = kLeft;
    uint32_t maxWidth_ = 65535;
    bool editEnabled_ = false;

private:
    // Places every character of `s` from (x0, y); draws each glyph when `sheet` is given.
    // Answers the final pen.
    void layout(const char16_t* s, int x0, int y, bool drawGlyphs, int& penX, int& penY) const;

    FixedString text_;
    FixedString editChars_;
    Font* font_ = nullptr;
    bool ownsFont_ = false;
};

// Gives a typed character to every text node whose editing is on.
void textNodesChar(SceneState& scene, int code);
