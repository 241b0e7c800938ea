// Bitmap fonts: a glyph sheet (a sprite of the font's name) and glyph records indexed directly
// by character code, with a line height and a spacing added after every glyph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Resource.h"

class Image;
class Sprite;

struct Glyph {
    int32_t character;  // the byte read for the glyph; drawing never looks at it
    int32_t x;          // left in the sheet, pixels
    int32_t y;          // top in the sheet, pixels
    int32_t width;
    int32_t height;
    int32_t offset;     // subtracted from y to place the glyph on the line
};

class Font : public Resource {
public:
    // Codes a glyph table may hold: every UTF-16 code unit.
    static constexpr uint32_t kMaxTableSize = 65536;

    explicit Font(SceneHost* host);
    ~Font() override;

    int getType() override { return kTypeFont; }
    void clear() override;

    // Names the font, loads its sheet sprite of the same name and reads "/fonts/<name>.fnt"; a
    // file that cannot be read leaves an empty table.
    void load(const char* name);
    // Turns this font into the engine's built-in 5 x 7 one (printable ASCII on a sheet of its own),
    // for texts that must show when no font file serves.
    void useBuiltIn();
    // Reads the text of a ".fnt" file. Codes at or beyond the table are skipped and rectangles
    // reaching past a loaded sheet are cut to it, each with a debug line. False without a header.
    bool parse(const uint8_t* data, size_t size, const char* name);

    // The record of a code, or null when the code lies outside the table.
    const Glyph* glyph(int code) const;
    Glyph* glyph(int code);
    // Glyph width plus spacing; a code without a record measures 0 plus spacing.
    int advance(int code) const;
    // Sum of advances over the whole text, newlines included.
    int textWidth(const char16_t* text) const;
    // Sum of advances from `start` up to the first newline or the end.
    int lineWidth(const char16_t* text, int start) const;

    int tableSize() const { return static_cast<int>(glyphs_.size()); }
    void setTableSize(uint32_t size);

    // The sheet; the font deletes it only when it made it itself.
    Sprite* sheet() const { return sheet_; }
    void setSheet(Sprite* sheet);
    // Forgets a sheet that is being destroyed elsewhere.
    void dropSheet(const Sprite* sheet);

    uint32_t lineHeight_ = 0;
    int32_t spacing_ = 0;
    uint8_t flag_ = 0;

private:
    void deleteOwnedSheet();

    std::vector<Glyph> glyphs_;
    Sprite* sheet_ = nullptr;
    bool ownsSheet_ = false;
    // The built-in font's sheet picture: a sprite does not own the frames it is handed.
    std::unique_ptr<Image> builtInPicture_;
};
