// Routine table, blend names and the blits into the frame buffer.
#include "engine/raster/Raster.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/PtrArray.h"
#include "engine/raster/DrawRecord.h"
#include "engine/scene/Image.h"
#include "engine/base/Matrix.h"
#include "engine/scene/Shape.h"

namespace {

// Indexed by blend mode: parseBlendMode turns a name into its index and blendModeName turns an
// index back into the name. The order is the same as the rows of kTable below.
constexpr const char* kBlendNames[kBlendModeCount] = {
    "none",      "normal", "multiply", "screen",     "dodge",   "burn",       "overlay",     "hue",
    "softLight", "hardLight", "mask",  "block",      "add",     "intensity",  "copy",        "destAdd",
    "glow",      "weight", "imageAlpha", "refract",  "water",   "gradient",   "bumpDiffuse", "bumpSpecular",
    "alpha",     "shadow"};

using namespace raster;

// [mode] = {set 0, set 1, set 2}
const RasterRoutine kTable[kBlendModeCount][3] = {
    {copyRows, copyRows, copyRows},          // none
    {alphaTest, normal, normal},             // normal
    {alphaTest, multiply, multiply},         // multiply
    {alphaTest, normal, screen},             // screen
    {alphaTest, normal, dodge},              // dodge
    {alphaTest, normal, burn},               // burn
    {alphaTest, normal, overlay},            // overlay
    {alphaTest, normal, nothing},            // hue
    {alphaTest, normal, nothing},            // softLight
    {alphaTest, normal, nothing},            // hardLight
    {alphaTest, alphaTest, alphaTest},       // mask
    {block, block, block},                   // block
    {normal, normal, add},                   // add
    {intensity, intensity, intensity},       // intensity
    {copyTinted, copyTinted, copyTinted},    // copy
    {destAdd, destAdd, destAdd},             // destAdd
    {glow, glow, glow},                      // glow
    {normal, weight, weight},                // weight
    {imageAlpha, imageAlpha, imageAlpha},    // imageAlpha
    {normal, refract, refract},              // refract
    {normal, refract, water},                // water
    {normal, gradient, gradient},            // gradient
    {bumpDiffuse, bumpDiffuse, bumpDiffuse}, // bumpDiffuse
    {bumpSpecular, bumpSpecular, bumpSpecular}, // bumpSpecular
    {alpha, alpha, alpha},                   // alpha
    {shadow, shadow, shadow},                // shadow
};

// NaN gives 0, and values at or beyond ±1e9 are pinned to ±1000000000, so the cast below never
// overflows an int. Any other value is truncated toward zero, e.g. -2.7 gives -2.
int truncToInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 1.0e9f) return 1000000000;
    if (v <= -1.0e9f) return -1000000000;
    return static_cast<int>(v);
}

// srcX and srcY are how far into the placed rectangle the kept part starts; dstX and dstY are the
// display pixel it lands on.
struct Clip {
    int srcX, srcY, dstX, dstY, width, height;
};

// Clips a w x h rectangle placed at (x, y) to the display and the target's clip; false when
// nothing is left.
bool clipToDisplay(const RasterTarget& e, int x, int y, int w, int h, Clip& c) {
    // The effective clip is the target's clip cut to the display. A clip that reaches past the
    // display or starts below 0 is narrowed here.
    const int left = std::max(0, e.clipLeft), top = std::max(0, e.clipTop);
    const int right = std::min(e.width, e.clipRight), bottom = std::min(e.height, e.clipBottom);
    if (w <= 0 || h <= 0 || left >= right || top >= bottom) return false;
    // The sums are taken in 64 bits, so x + w cannot overflow. Example: x = -5, w = 20, display
    // columns 0..10 gives x0 = 0, x1 = 10, so srcX = 5 and width = 10.
    const int64_t x0 = std::max<int64_t>(x, left), y0 = std::max<int64_t>(y, top);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + w, right), y1 = std::min<int64_t>(int64_t{y} + h, bottom);
    if (x1 <= x0 || y1 <= y0) return false;
    c.srcX = static_cast<int>(x0 - x);
    c.srcY = static_cast<int>(y0 - y);
    c.dstX = static_cast<int>(x0);
    c.dstY = static_cast<int>(y0);
    c.width = static_cast<int>(x1 - x0);
    c.height = static_cast<int>(y1 - y0);
    return true;
}

// Right and bottom come out exclusive, as DrawBounds expects.
DrawBounds boundsOf(const Clip& c) { return DrawBounds{c.dstX, c.dstY, c.dstX + c.width, c.dstY + c.height}; }

// The square a rotated blit turns the image into: its side and top-left corner.
void rotatedSquare(const Image& image, const Matrix4& M, int& side, int& left, int& top) {
    // The side is the diagonal, truncated: a 30 x 40 image gives side 50, and the corner moves
    // left by (50 - 30) / 2 = 10 and up by (50 - 40) / 2 = 5, centring the square on where the
    // unturned image would sit.
    const int w = image.width(), h = image.height();
    side = static_cast<int>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h));
    left = truncToInt(M.m[12]) - (side - w) / 2;
    top = truncToInt(M.m[13]) - (side - h) / 2;
}

// A nonzero m1 or m4 sends the blit down the rotated path; scale alone (m0, m5) does not.
bool turns(const Matrix4& M) { return M.m[1] != 0.0f || M.m[4] != 0.0f; }

// Where a glyph lands: the clip of its rectangle, cut to its sheet first, and the sheet column
// and row the clip starts from. False when nothing of it lands on the display.
bool placeGlyph(const RasterTarget& e, const Image& sheet, int penX, int penY, int gx, int gy, int gw, int gh,
                int offset, Clip& c, int64_t& sheetX, int64_t& sheetY) {
    // A glyph record reaching past its sheet is cut to the sheet first. Its fields may hold any
    // int (font files and font operations set them), so the sums are taken in 64 bits.
    const int64_t x0 = std::max<int64_t>(gx, 0), y0 = std::max<int64_t>(gy, 0);
    // Example: gx = -3, gw = 10 on a sheet 100 wide gives columns 0..7, and destX becomes penX +
    // 3, so the kept columns stay where they would have landed.
    const int64_t x1 = std::min<int64_t>(int64_t{gx} + gw, sheet.width());
    const int64_t y1 = std::min<int64_t>(int64_t{gy} + gh, sheet.height());
    if (x1 <= x0 || y1 <= y0) return false;
    const int64_t destX = int64_t{penX} + (x0 - gx);
    // The glyph's top lands at penY + gy - offset, moved down by any rows cut off above the sheet.
    const int64_t destY = int64_t{penY} + gy - offset + (y0 - gy);
    // Far outside any display: nothing to draw, and the clip's own sums stay inside an int.
    constexpr int64_t kFar = int64_t{1} << 30;
    if (destX < -kFar || destX > kFar || destY < -kFar || destY > kFar) return false;
    if (!clipToDisplay(e, static_cast<int>(destX), static_cast<int>(destY), static_cast<int>(x1 - x0),
                       static_cast<int>(y1 - y0), c))
        return false;
    // The sheet position is where the cut glyph starts plus whatever clipToDisplay trimmed from
    // its left and top.
    sheetX = x0 + c.srcX;
    sheetY = y0 + c.srcY;
    return true;
}

// Row-major with the display width as stride; the size_t products keep y x width from overflowing
// an int.
uint32_t* frameAt(const RasterTarget& e, int x, int y) {
    return e.pixels + static_cast<size_t>(y) * static_cast<size_t>(e.width) + static_cast<size_t>(x);
}

// The image's pixels() serve as the palette and indices() hold one byte per pixel. Neither the
// blend routine nor the global colour is applied here. Pixels whose palette entry is
// Image::kTransparentGreen are left untouched.
void paletteBlit(const RasterTarget& e, Image& image, const Clip& c) {
    const uint32_t* palette = image.pixels();
    const uint8_t* idx = image.indices();
    if (!palette || !idx) return;
    const int w = image.width();
    for (int y = 0; y < c.height; ++y) {
        const uint8_t* s = idx + static_cast<size_t>(c.srcY + y) * w + c.srcX;
        uint32_t* d = frameAt(e, c.dstX, c.dstY + y);
        for (int x = 0; x < c.width; ++x) {
            const uint32_t p = palette[s[x]];
            if (p != Image::kTransparentGreen) d[x] = p;
        }
    }
}

// makeRasterContext copies both values out of the scene, so this must run before it. Example: y =
// 100 at time 2.5 gives waveRow 100 + 75 = 175.
void recordRows(const RasterTarget& e, int firstRow, int y) {
    e.scene->firstRow = firstRow;
    e.scene->waveRow = y + truncToInt(static_cast<float>(30.0 * e.time));
}

// Turns the image about its centre into a square of its diagonal, building only the part of the
// square that lands on the display (the rest is never blended).
void rotatedBlit(const RasterTarget& e, Image& image, const Matrix4& M) {
    const int w = image.width(), h = image.height();
    const uint32_t* src = image.pixels();
    if (!src || image.bitDepth() != 32) return;
    int r = 0, left = 0, top = 0;
    rotatedSquare(image, M, r, left, top);
    // The matrix terms become integers scaled by 65535; each product below is shifted right by 16
    // to return to pixels.
    const int64_t s0 = truncToInt(M.m[0] * 65535.0f), s1 = truncToInt(M.m[1] * 65535.0f);
    const int64_t s4 = truncToInt(M.m[4] * 65535.0f), s5 = truncToInt(M.m[5] * 65535.0f);
    Clip c;
    if (!clipToDisplay(e, left, top, r, r, c)) return;
    // The scene's scratch buffer is reused across calls. Assigning zeros makes every square pixel
    // that maps outside the image a 0 pixel, alpha included.
    std::vector<uint32_t>& square = e.scene->rotateScratch;
    square.assign(static_cast<size_t>(c.width) * static_cast<size_t>(c.height), 0u);
    // i and j are square coordinates relative to its centre. The matrix carries them back to image
    // coordinates around the image's centre (w / 2, h / 2).
    const int half = r / 2;
    for (int row = 0; row < c.height; ++row) {
        const int64_t j = c.srcY + row - half;
        for (int col = 0; col < c.width; ++col) {
            const int64_t i = c.srcX + col - half;
            const int64_t x = ((i * s0) >> 16) + ((j * s4) >> 16) + w / 2;
            const int64_t y = ((i * s1) >> 16) + ((j * s5) >> 16) + h / 2;
            if (x >= 0 && x < w && y >= 0 && y < h)
                square[static_cast<size_t>(row) * c.width + col] = src[static_cast<size_t>(y) * w + static_cast<size_t>(x)];
        }
    }
    // waveRow follows the square's unclipped top, while firstRow is the first display row actually
    // written.
    recordRows(e, c.dstY, top);
    const RasterContext ctx = makeRasterContext(e, c.dstX, c.dstY);
    // The scratch holds only the clipped part, so its stride is c.width; the frame's stride is the
    // display width.
    e.scene->primary(ctx, square.data(), frameAt(e, c.dstX, c.dstY), c.width, c.height, c.width, e.width);
}

}  // namespace

// A null or unknown name gives 0, the first mode; matching is exact and case-sensitive.
int parseBlendMode(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < kBlendModeCount; ++i)
        if (std::strcmp(name, kBlendNames[i]) == 0) return i;
    return 0;
}

// Out-of-range modes are named "none" rather than failing.
const char* blendModeName(int mode) { return mode >= 0 && mode < kBlendModeCount ? kBlendNames[mode] : "none"; }

// The table holds three sets of SceneState::kModes entries each. In every set, the slot at index
// kBlendModeCount gets nothing; slots past it are not written here.
void registerRoutineTable(RasterRoutine* table) {
    for (int set = 0; set < 3; ++set) {
        for (int mode = 0; mode < kBlendModeCount; ++mode) table[set * SceneState::kModes + mode] = kTable[mode][set];
        table[set * SceneState::kModes + kBlendModeCount] = raster::nothing;
    }
}

// Agrees with the registered table: any mode at or past kBlendModeCount, or a bad set, yields
// nothing.
RasterRoutine routineFor(int set, int mode) {
    if (set < 0 || set > 2 || mode < 0 || mode >= SceneState::kModes) return raster::nothing;
    return mode < kBlendModeCount ? kTable[mode][set] : raster::nothing;
}

// Each float colour channel is turned into a byte by channelByte. globalWhite is set only when all
// four floats are exactly 1.0.
RasterContext makeRasterContext(const RasterTarget& e, int dstX, int dstY) {
    RasterContext ctx;
    const SceneState& s = *e.scene;
    bool white = true;
    for (int c = 0; c < 4; ++c) {
        ctx.global[c] = channelByte(s.globalColor[c]);
        white = white && s.globalColor[c] == 1.0f;
        ctx.gradientStart[c] = s.gradientStart[c];
        ctx.gradientEnd[c] = s.gradientEnd[c];
    }
    ctx.globalWhite = white;
    ctx.firstRow = s.firstRow;
    ctx.waveRow = s.waveRow;
    ctx.ramp = e.ramp;
    ctx.dstX = dstX;
    ctx.dstY = dstY;
    ctx.surfaceWidth = e.width;
    ctx.surfaceHeight = e.height;
    return ctx;
}

// With a record attached, only the clipped display bounds are written down and no pixel changes. A
// turned image is bounded by its whole diagonal square, in both width and height.
void drawImage(const RasterTarget& e, Image* image, const Matrix4& M) {
    if (!image || !e.pixels || !e.scene->primary) return;
    if (!image->ensureLoaded()) return;
    if (e.record) {
        Clip c;
        int side = image->width(), left = truncToInt(M.m[12]), top = truncToInt(M.m[13]);
        if (turns(M)) rotatedSquare(*image, M, side, left, top);
        const int height = turns(M) ? side : image->height();
        if (clipToDisplay(e, left, top, side, height, c)) e.record->addImage(e, image, M, boundsOf(c));
        return;
    }
    // locked_ is held only around the direct draw; the recording path returns before it is set.
    image->locked_ = true;
    if (turns(M)) {
        rotatedBlit(e, *image, M);
    } else {
        const int x = truncToInt(M.m[12]), y = truncToInt(M.m[13]);
        Clip c;
        if (clipToDisplay(e, x, y, image->width(), image->height(), c)) {
            recordRows(e, c.dstY, y);
            // An 8-bit image is always drawn through its palette, whatever primary routine the
            // scene holds.
            if (image->bitDepth() == 8) {
                paletteBlit(e, *image, c);
            } else if (image->bitDepth() == 32 && image->pixels()) {
                const RasterContext ctx = makeRasterContext(e, c.dstX, c.dstY);
                // The source starts at the clip's offset into the image and steps by the image
                // width per row.
                const uint32_t* src = image->pixels() + static_cast<size_t>(c.srcY) * image->width() + c.srcX;
                e.scene->primary(ctx, src, frameAt(e, c.dstX, c.dstY), c.width, c.height, image->width(),
                                 e.width);
            }
        }
    }
    image->locked_ = false;
}

// Only 32-bit sheets are drawn. Placement runs before recording, so a glyph that misses the
// display is not recorded. The record keeps the raw arguments, so a replay places the glyph again
// against its own clip.
void blitGlyph(const RasterTarget& e, Image* sheet, int penX, int penY, int gx, int gy, int gw, int gh, int offset) {
    if (!sheet || !e.pixels || !e.scene->secondary) return;
    if (!sheet->ensureLoaded() || sheet->bitDepth() != 32 || !sheet->pixels()) return;
    Clip c;
    int64_t sheetX = 0, sheetY = 0;
    if (!placeGlyph(e, *sheet, penX, penY, gx, gy, gw, gh, offset, c, sheetX, sheetY)) return;
    if (e.record) {
        e.record->addGlyph(e, sheet, GlyphBlit{penX, penY, gx, gy, gw, gh, offset}, boundsOf(c));
        return;
    }
    const RasterContext ctx = makeRasterContext(e, c.dstX, c.dstY);
    const uint32_t* src = sheet->pixels() + static_cast<size_t>(sheetY) * sheet->width() + static_cast<size_t>(sheetX);
    e.scene->secondary(ctx, src, frameAt(e, c.dstX, c.dstY), c.width, c.height, sheet->width(), e.width);
}

// Example: a buffer whose address ends in 8 takes two single stores to reach a 16-byte boundary,
// after which the aligned stores are valid. This assumes the usual 4-byte alignment of a uint32_t
// pointer.
void fillPixels(uint32_t* pixels, size_t count, uint32_t value) {
    size_t i = 0;
    // Up to the first 16-byte boundary one pixel at a time, then whole aligned stores.
    for (; i < count && (reinterpret_cast<uintptr_t>(pixels + i) & 15) != 0; ++i) pixels[i] = value;
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    // Sixteen pixels, 64 bytes, per pass; the two loops after this finish the last 4-pixel groups
    // and then single pixels.
    for (; i + 16 <= count; i += 16) {
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + i), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + i + 4), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + i + 8), v);
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + i + 12), v);
    }
    for (; i + 4 <= count; i += 4) _mm_store_si128(reinterpret_cast<__m128i*>(pixels + i), v);
    for (; i < count; ++i) pixels[i] = value;
}

// Each item is read as a Shape*. Larger worldDepth sorts first, and the stable sort keeps items of
// equal depth in their current order.
void sortDrawList(PtrArray& drawList) {
    void** items = drawList.data();
    if (!items) return;
    // A depth that is not a number sorts as 0, so the order stays a strict weak one.
    auto depth = [](void* p) {
        const float d = static_cast<Shape*>(p)->worldDepth();
        return d == d ? d : 0.0f;
    };
    std::stable_sort(items, items + drawList.count(), [&](void* a, void* b) { return depth(a) > depth(b); });
}
