// FreeType rendering of DejaVu glyphs and lines.
#include "TypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace datagen {

// The face is released before the library that created it. The null checks cover an open that
// failed part-way or was never called.
TypeFace::~TypeFace() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// On failure, any handles already made stay stored, and the destructor frees them. The metrics are
// 26.6 fixed-point, so >> 6 gives whole pixels. FreeType's descender is negative, so it is negated
// here.
bool TypeFace::open(const std::string& file, int pixels) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) return false;
    face_ = face;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
    ascender_ = static_cast<int>(face->size->metrics.ascender >> 6);
    descender_ = static_cast<int>(-(face->size->metrics.descender >> 6));
    return true;
}

// Renders the glyph and copies its coverage into the alpha of a white canvas. Returns false when
// no face is open or the character fails to load.
bool TypeFace::glyph(unsigned code, Glyph& out) {
    FT_Face face = static_cast<FT_Face>(face_);
    if (!face || FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out.shape = Canvas(static_cast<int>(bm.width), static_cast<int>(bm.rows));
    for (unsigned y = 0; y < bm.rows; ++y)
        for (unsigned x = 0; x < bm.width; ++x) {
            const float a = bm.buffer[y * static_cast<unsigned>(std::abs(bm.pitch)) + x] / 255.0f;
            out.shape.at(static_cast<int>(x), static_cast<int>(y)) = Rgba{1, 1, 1, a};
        }
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = static_cast<int>(slot->advance.x >> 6);
    return true;
}

// Looks up each byte of the text as its own character code and sums the advances; characters that
// fail to load add nothing.
int TypeFace::measure(const std::string& text) {
    int w = 0;
    Glyph g;
    for (unsigned char c : text)
        if (glyph(c, g)) w += g.advance;
    return w;
}

// The canvas holds the ascender plus the descender plus padding, with the baseline at pad +
// ascender. Glyphs go into a separate ink canvas, the outline is made by dilating that ink, and
// the colour is blended on top using the ink's alpha. Without an outline, the text sits on a
// transparent canvas.
Canvas TypeFace::line(const std::string& text, Rgba colour, Rgba outline, int outlineWidth, int pad) {
    const int w = measure(text) + 2 * pad;
    const int h = ascender_ + descender_ + 2 * pad;
    Canvas ink(w, h);
    int pen = pad;
    Glyph g;
    for (unsigned char c : text) {
        if (!glyph(c, g)) continue;
        ink.draw(g.shape, pen + g.left, pad + ascender_ - g.top);
        pen += g.advance;
    }
    Canvas out = outlineWidth > 0 ? dilate(ink, outlineWidth, outline) : Canvas(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.blend(x, y, withAlpha(colour, colour.a), ink.at(x, y).a);
    return out;
}

// Each pixel takes the largest neighbour coverage times reach. Reach is 1 within radius - 0.5 of
// the pixel and falls to 0 at radius + 0.5, which rounds the pen's edge; with radius 2, a
// neighbour at (2, 1) lies about 2.236 away and contributes 26% of its coverage. The cost grows
// with (2·radius + 1)².
Canvas dilate(const Canvas& shape, int radius, Rgba colour) {
    Canvas out(shape.width(), shape.height());
    for (int y = 0; y < shape.height(); ++y)
        for (int x = 0; x < shape.width(); ++x) {
            float best = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= shape.width() || sy >= shape.height()) continue;
                    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    const float reach = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
                    best = std::max(best, shape.at(sx, sy).a * reach);
                }
            if (best > 0) out.at(x, y) = withAlpha(colour, best * colour.a);
        }
    return out;
}

}  // namespace datagen
