// A DejaVu face rendered with FreeType: single glyphs and whole lines of text as pictures.
#pragma once

#include <string>

#include "Canvas.h"

namespace datagen {

class TypeFace {
public:
    TypeFace() = default;
    ~TypeFace();
    TypeFace(const TypeFace&) = delete;
    TypeFace& operator=(const TypeFace&) = delete;

    bool open(const std::string& file, int pixels);

    struct Glyph {
        Canvas shape;  // white, coverage in alpha
        int left = 0;  // from the pen to the shape's left edge
        int top = 0;   // from the baseline up to the shape's top edge
        int advance = 0;
    };
    bool glyph(unsigned code, Glyph& out);
    int ascender() const { return ascender_; }
    int descender() const { return descender_; }  // below the baseline, positive
    int measure(const std::string& text);
    // A line in one colour with a dark outline, on a canvas padded by pad on every side.
    Canvas line(const std::string& text, Rgba colour, Rgba outline, int outlineWidth, int pad);

private:
    void* library_ = nullptr;
    void* face_ = nullptr;
    int ascender_ = 0;
    int descender_ = 0;
};

// Thickens a coverage picture by a radius (round pen), keeping the colour given.
Canvas dilate(const Canvas& shape, int radius, Rgba colour);

}  // namespace datagen
