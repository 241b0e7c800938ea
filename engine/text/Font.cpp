// Fonts: the ".fnt" reader, measuring and the glyph sheet.
#include "engine/text/Font.h"

#include <algorithm>
#include <string>

#include "engine/files/ResourcePaths.h"
#include "platform/TinyFont.h"
#include "engine/scene/Image.h"
#include "engine/scene/SceneHost.h"
#include "engine/base/Reports.h"
#include "engine/scene/ResourceOps.h"
#include "engine/scene/Sprite.h"
#include "engine/base/TextScanner.h"
#include "engine/files/SceneFiles.h"

Font::Font(SceneHost* host) : Resource(host) {}

Font::~Font() { deleteOwnedSheet(); }

// Only a sheet this font made is deleted; a borrowed one is just forgotten. sheet_ is cleared
// before the links are dropped and the sprite is deleted. The built-in picture goes after the
// sprite that holds it as its frame.
void Font::deleteOwnedSheet() {
    if (sheet_ && ownsSheet_) {
        Sprite* sheet = sheet_;
        sheet_ = nullptr;
        // Anims and instances may still hold the sheet: they let go before it goes.
        if (host_) forgetLinks(*host_, sheet);
        sheet->clear();
        delete sheet;
    }
    sheet_ = nullptr;
    ownsSheet_ = false;
    if (builtInPicture_) {
        if (host_) forgetLinks(*host_, builtInPicture_.get());
        builtInPicture_.reset();
    }
}

void Font::useBuiltIn() {
    constexpr int kFirst = 32, kLast = 126;
    constexpr int kCount = kLast - kFirst + 1;
    deleteOwnedSheet();
    // The table covers codes 0 to 126, and codes below 32 keep zeroed records. If the picture
    // cannot be sized or has no pixels, the font is left with this blank table and no sheet.
    glyphs_.assign(kLast + 1, Glyph{});
    auto picture = std::make_unique<Image>(host_);
    if (!picture->setSize(kCount * platform::tinyfont::kAdvance, platform::tinyfont::kGlyphHeight)) return;
    uint32_t* pixels = picture->pixels();
    if (!pixels) return;
    // Clears exactly the picture's kCount x kAdvance by kGlyphHeight pixels, so cells the tiny
    // font leaves unpainted stay 0.
    std::fill(pixels, pixels + static_cast<size_t>(kCount) * platform::tinyfont::kAdvance * platform::tinyfont::kGlyphHeight, 0u);
    for (int c = kFirst; c <= kLast; ++c) {
        const int x = (c - kFirst) * platform::tinyfont::kAdvance;
        const char text[2] = {static_cast<char>(c), 0};
        platform::tinyfont::drawText(pixels, picture->width(), picture->height(), x, 0, text, 0xFFFFFFFFu);
        // Each glyph sits in its own kAdvance-wide cell, so 'A' (65) starts at x = 33 x kAdvance.
        // Its rectangle is only kGlyphWidth wide.
        glyphs_[static_cast<size_t>(c)] = Glyph{c, x, 0, platform::tinyfont::kGlyphWidth, platform::tinyfont::kGlyphHeight, 0};
    }
    Sprite* sheet = new Sprite(host_);
    sheet->addFrame(picture.get());
    sheet_ = sheet;
    ownsSheet_ = true;
    builtInPicture_ = std::move(picture);
    // Three blank rows between lines; one blank column between glyphs.
    lineHeight_ = platform::tinyfont::kGlyphHeight + 3;
    // With this spacing, advance() of any printable code is kGlyphWidth + spacing = kAdvance, the
    // cell stride used above.
    spacing_ = platform::tinyfont::kAdvance - platform::tinyfont::kGlyphWidth;
}

void Font::clear() {
    glyphs_.clear();
    glyphs_.shrink_to_fit();
    deleteOwnedSheet();
    lineHeight_ = 0;
    spacing_ = 0;
}

// Setting the current sheet again returns early; otherwise an owned sheet would be deleted and
// then kept as a dangling pointer.
void Font::setSheet(Sprite* sheet) {
    if (sheet == sheet_) return;
    deleteOwnedSheet();
    sheet_ = sheet;
    ownsSheet_ = false;
}

// An owned sheet is not forgotten here, because deleteOwnedSheet still has to free it.
void Font::dropSheet(const Sprite* sheet) {
    if (sheet && sheet_ == sheet && !ownsSheet_) sheet_ = nullptr;
}

void Font::setTableSize(uint32_t size) {
    // Every record is reset. A request for 70000 codes gives 65536.
    glyphs_.assign(std::min(size, kMaxTableSize), Glyph{});
}

const Glyph* Font::glyph(int code) const {
    if (code < 0 || code >= static_cast<int>(glyphs_.size())) return nullptr;
    return &glyphs_[static_cast<size_t>(code)];
}

Glyph* Font::glyph(int code) {
    if (code < 0 || code >= static_cast<int>(glyphs_.size())) return nullptr;
    return &glyphs_[static_cast<size_t>(code)];
}

int Font::advance(int code) const {
    const Glyph* g = glyph(code);
    // The sum is taken in 64 bits and narrowed to 32, so it wraps. A code with no record and
    // spacing -2 measures -2.
    return static_cast<int32_t>(int64_t{g ? g->width : 0} + spacing_);
}

// Widths are 32-bit sums: a font's numbers come from its file, so they wrap rather than overflow.
int Font::textWidth(const char16_t* text) const {
    int64_t width = 0;
    // A null text measures 0.
    for (const char16_t* p = text; p && *p; ++p) width += advance(*p);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(width)));
}

// A start at or past the end gives 0. For "ab\ncd" with start 3, only 'c' and 'd' are summed.
int Font::lineWidth(const char16_t* text, int start) const {
    if (!text || start < 0) return 0;
    int length = 0;
    while (text[length]) ++length;
    int64_t width = 0;
    for (int i = start; i < length && text[i] != 10; ++i) width += advance(text[i]);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(width)));
}

void Font::load(const char* name) {
    setName(name);
    // The sheet is replaced and loaded before the .fnt is read. A missing file still leaves the
    // new sheet in place and the glyph table unchanged.
    deleteOwnedSheet();
    Sprite* sheet = new Sprite(host_);
    sheet->load(name);
    sheet_ = sheet;
    ownsSheet_ = true;
    std::vector<uint8_t> bytes;
    std::string path;
    if (!readTyped(ResourceKind::Font, name, bytes, path)) {
        // A read cut short by a stop signal is no missing file.
        if (!resourceReadsCancelled()) debugPrint("Unable to locate font file %s.", path.c_str());
        return;
    }
    parse(bytes.data(), bytes.size(), name);
}

bool Font::parse(const uint8_t* data, size_t size, const char* name) {
    if (!name) name = "";
    TextScanner in(data, size);
    uint32_t lines = 0, tableSize = 0, lineHeight = 0;
    int32_t spacing = 0;
    if (!in.readUnsigned(lines) || !in.readUnsigned(tableSize) || !in.readUnsigned(lineHeight) ||
        !in.readInt(spacing)) {
        debugPrint("Font %s: no header", name);
        return false;
    }
    if (tableSize > kMaxTableSize) debugPrint("Font %s: table of %u codes cut to %u", name, tableSize, kMaxTableSize);
    // The table is sized and reset from the header before any glyph line is read, so records from
    // an earlier load do not survive.
    setTableSize(tableSize);
    lineHeight_ = lineHeight;
    spacing_ = spacing;
    Image* sheetImage = sheet_ ? sheet_->currentFrame() : nullptr;
    // Rectangles are cut only when the sheet's current frame loads with a nonzero width. Otherwise
    // they are stored as read.
    const bool sheetKnown = sheetImage && sheetImage->ensureLoaded() && sheetImage->width() > 0;
    for (uint32_t line = 0; line < lines; ++line) {
        uint32_t code = 0;
        char byte = 0;
        Glyph g{};
        // The first malformed line ends the read. Records already stored are kept, and the result
        // is still true.
        if (!in.readUnsigned(code) || !in.readChar(byte) || !in.readInt(g.x) || !in.readInt(g.y) ||
            !in.readInt(g.width) || !in.readInt(g.height) || !in.readInt(g.offset))
            break;
        g.character = static_cast<unsigned char>(byte);
        // With a table of size 0, every glyph line is skipped.
        if (code >= glyphs_.size()) {
            debugPrint("Font %s: glyph code %u outside the table of %zu skipped", name, code, glyphs_.size());
            continue;
        }
        if (sheetKnown) {
            // A row keeps its place on the line whatever is cut above it, so the offset stays.
            const int x0 = std::clamp(g.x, 0, sheetImage->width());
            const int y0 = std::clamp(g.y, 0, sheetImage->height());
            const int64_t right = std::clamp<int64_t>(int64_t{g.x} + std::max(g.width, 0), x0, sheetImage->width());
            const int64_t bottom = std::clamp<int64_t>(int64_t{g.y} + std::max(g.height, 0), y0, sheetImage->height());
            const Glyph cut{g.character, x0, y0, static_cast<int32_t>(right - x0), static_cast<int32_t>(bottom - y0),
                            g.offset};
            if (cut.x != g.x || cut.y != g.y || cut.width != g.width || cut.height != g.height) {
                debugPrint("Font %s: glyph %u cut to its %dx%d sheet", name, code, sheetImage->width(),
                           sheetImage->height());
                g = cut;
            }
        }
        glyphs_[code] = g;
    }
    return true;
}
