// Bitmap fonts: glyph sheets rendered from DejaVu with an outline and a soft glow, and their tables.
#include <cstdio>
#include <string>
#include <vector>

#include "Authors.h"
#include "TypeFace.h"

namespace datagen {

namespace {

struct FontLook {
    const char* name;
    const char* file;
    int pixels;
    std::string codes;
    int outline;     // dark rim, pixels
    int glowRadius;  // soft halo, pixels
    float glowStrength;
};

bool makeFont(DataSet& data, const std::string& folder, const FontLook& look, std::string& why) {
    TypeFace face;
    if (!face.open(folder + "/" + look.file, look.pixels)) {
        why = std::string("cannot open the face ") + look.file;
        return false;
    }
    const int pad = look.outline + look.glowRadius;
    const int cellHeight = face.ascender() + face.descender() + 2 * pad;
    struct Cell {
        unsigned code;
        Canvas picture;
        int x = 0, y = 0;
    };
    std::vector<Cell> cells;
    for (unsigned char c : look.codes) {
        TypeFace::Glyph g;
        if (!face.glyph(c, g)) continue;
        Canvas ink(g.advance + 2 * pad, cellHeight);
        ink.draw(g.shape, pad + g.left, pad + face.ascender() - g.top);
        Canvas cell = dilate(ink, look.outline, Rgba{0.22f, 0.2f, 0.28f, 0.95f});
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x) cell.blend(x, y, Rgba{1, 1, 1, 1}, ink.at(x, y).a);
        cell.addGlow(Rgba{1.0f, 0.97f, 0.85f, 1.0f}, look.glowRadius, look.glowStrength);
        cells.push_back({c, cell});
    }
    // Shelf packing into a sheet 512 wide.
    const int sheetWidth = 512;
    int x = 0, y = 0;
    for (Cell& c : cells) {
        if (x + c.picture.width() > sheetWidth) {
            x = 0;
            y += cellHeight;
        }
        c.x = x;
        c.y = y;
        x += c.picture.width();
    }
    Canvas sheet(sheetWidth, y + cellHeight);
    unsigned highest = 0;
    std::string table;
    for (const Cell& c : cells) {
        sheet.draw(c.picture, c.x, c.y);
        highest = std::max(highest, c.code);
        // The character byte is read after white space, so a blank stands as '?'.
        const char shown = c.code > 32 && c.code < 127 ? static_cast<char>(c.code) : '?';
        char line[96];
        // Offset = y: the cell's top lands on the line's top; the pads overlap through the spacing.
        std::snprintf(line, sizeof line, "%u %c %d %d %d %d %d\n", c.code, shown, c.x, c.y, c.picture.width(),
                      c.picture.height(), c.y);
        table += line;
    }
    char header[64];
    std::snprintf(header, sizeof header, "%zu %u %d %d\n", cells.size(), highest + 1, cellHeight - pad - 1,
                  -2 * pad + 1);
    data.addText(std::string("fonts/") + look.name + ".fnt", header + table);
    data.addSprite(look.name, sheet);
    return true;
}

}  // namespace

bool authorFonts(DataSet& data, const std::string& fontFolder) {
    std::string all;
    for (int c = 32; c < 127; ++c) all += static_cast<char>(c);
    const FontLook looks[] = {
        {"cooper_glow", "DejaVuSerif-Bold.ttf", 19, all, 1, 3, 0.5f},
        {"cooper_glow_numbers", "DejaVuSans-Bold.ttf", 24, " 0123456789+-,.xX!", 2, 3, 0.7f},
        // The engine's console and frame-rate display: plain, narrow, with a dark rim to read on any scene.
        {"default_font", "DejaVuSansMono.ttf", 13, all, 1, 0, 0.0f},
    };
    for (const FontLook& look : looks) {
        std::string why;
        if (!makeFont(data, fontFolder, look, why)) {
            std::fprintf(stderr, "datagen: %s\n", why.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace datagen
