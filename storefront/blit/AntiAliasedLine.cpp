// Anti-aliased lines in 16.16 fixed point, one routine per depth sharing one stepping loop.
#include "storefront/blit/AntiAliasedLine.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "storefront/blit/Blend565.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/blit/PixelView.h"
#include "storefront/blit/Rect.h"

namespace {

// Fixed-point value of a coordinate, truncated toward zero; false for a NaN or a value whose whole
// part does not fit 16 bits (the line clipper then never sees a wrapped coordinate).
bool ToFixed(float v, int32_t& out)
{
    const double scaled = static_cast<double>(v) * 65536.0;
    if (!(scaled > -2147483648.0 && scaled < 2147483647.0))
        return false;
    out = static_cast<int32_t>(scaled);
    return true;
}

struct Target {
    uint8_t* pixels;
    const uint32_t* rows;
    int32_t width;
    int32_t height;
};

// Blends colour into the pixel at (x, y) at weight w; Tested checks the frame's bounds first.
template <typename Blend, bool Tested>
inline void Put(const Target& t, int32_t x, int32_t y, uint32_t w, const Blend& blend)
{
    if constexpr (Tested) {
        if (x < 0 || y < 0 || x >= t.width || y >= t.height)
            return;
    }
    blend(t, static_cast<uint32_t>(x), static_cast<uint32_t>(y), w);
}

template <typename Blend, bool Tested>
void Step(const Target& t, bool yMajor, int32_t first, int32_t last, int32_t minor, int32_t step, const Blend& blend)
{
    for (int32_t major = first; major <= last; ++major, minor += step) {
        const int32_t m = minor >> 16;
        const uint32_t f = (static_cast<uint32_t>(minor) >> 8) & 255;
        if (yMajor) {
            Put<Blend, Tested>(t, m, major, 255 - f, blend);
            Put<Blend, Tested>(t, m + 1, major, f, blend);
        } else {
            Put<Blend, Tested>(t, major, m, 255 - f, blend);
            Put<Blend, Tested>(t, major, m + 1, f, blend);
        }
    }
}

template <typename Blend>
void DrawFixed(const Target& t, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Blend& blend)
{
    const bool yMajor = std::abs(x2 - x1) < std::abs(y2 - y1);
    int32_t a1 = yMajor ? y1 : x1, b1 = yMajor ? x1 : y1;  // major, minor of each end
    int32_t a2 = yMajor ? y2 : x2, b2 = yMajor ? x2 : y2;
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const int32_t majorDelta = a2 - a1, minorDelta = b2 - b1;
    int32_t step = MulDiv(minorDelta, 65536, majorDelta);
    if (std::llabs(static_cast<int64_t>(majorDelta >> 16) * step) > std::llabs(static_cast<int64_t>(minorDelta)))
        step += step > 0 ? -1 : 1;
    // Without tests only when both ends keep a whole pixel from the low edge and two from the high one
    // on the minor axis (the minor coordinate may run one step past an end); the clip already holds the
    // major axis inside the frame.
    const int32_t minorSize = yMajor ? t.width : t.height;
    const bool inside = b1 >= 65536 && b2 >= 65536 && (b1 >> 16) + 2 < minorSize && (b2 >> 16) + 2 < minorSize;
    if (inside)
        Step<Blend, false>(t, yMajor, a1 >> 16, a2 >> 16, b1, step, blend);
    else
        Step<Blend, true>(t, yMajor, a1 >> 16, a2 >> 16, b1, step, blend);
}

uint8_t* At(const Target& t, uint32_t x, uint32_t y, uint32_t bytes)
{
    return t.pixels + (static_cast<size_t>(t.rows[y]) + x) * bytes;
}

} // namespace

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t magnitude = (std::llabs(product) + std::llabs(static_cast<int64_t>(c)) / 2) / std::llabs(static_cast<int64_t>(c));
    const int64_t result = (product < 0) != (c < 0) ? -magnitude : magnitude;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int32_t>(result);
}

void DrawAntiAliasedLine(const PixelView& frame, int32_t frameX, int32_t frameY, float x1, float y1, float x2,
                         float y2, const LineColour& colour)
{
    const uint32_t bits = frame.GetFormat() & 0x1E0;
    if (frame.GetPixels() == nullptr || frame.GetRowOffsets() == nullptr || frame.GetWidth() == 0 ||
        frame.GetHeight() == 0 || frame.GetWidth() > 32767 || frame.GetHeight() > 32767 || bits == 0x100)
        return;
    int32_t fx1, fy1, fx2, fy2;
    if (!ToFixed(x1 - static_cast<float>(frameX), fx1) || !ToFixed(y1 - static_cast<float>(frameY), fy1) ||
        !ToFixed(x2 - static_cast<float>(frameX), fx2) || !ToFixed(y2 - static_cast<float>(frameY), fy2))
        return;
    const Target t{frame.GetPixels(), frame.GetRowOffsets(), static_cast<int32_t>(frame.GetWidth()),
                   static_cast<int32_t>(frame.GetHeight())};
    // The clip is the frame's own pixels in local fixed point, where the end points are.
    const Rect clip{0, 0, t.width << 16, t.height << 16};
    if (!ClipLine(clip, fx1, fy1, fx2, fy2))
        return;
    if (bits == 0x40) {
        const uint32_t c = colour.rgb565 & 0xFFFF;
        DrawFixed(t, fx1, fy1, fx2, fy2, [c](const Target& t, uint32_t x, uint32_t y, uint32_t w) {
            uint8_t* p = At(t, x, y, 2);
            uint16_t d;
            std::memcpy(&d, p, 2);
            const uint16_t r = static_cast<uint16_t>(Blend565Plain(c, d, w));
            std::memcpy(p, &r, 2);
        });
    } else if (bits == 0x80) {
        const uint32_t c = colour.bgr;
        DrawFixed(t, fx1, fy1, fx2, fy2, [c](const Target& t, uint32_t x, uint32_t y, uint32_t w) {
            uint8_t* p = At(t, x, y, 3);
            for (uint32_t i = 0; i < 3; ++i)
                p[i] = BlendByte((c >> (8 * i)) & 255, p[i], w);
        });
    } else if (bits == 0x20) {
        const CPalette& palette = GetGlobalPalette();
        const CPalette& map = Get555ToIndexMap();
        if (palette.table == nullptr || palette.kind != CPalette::kColours || map.table == nullptr ||
            map.kind != CPalette::kMap555)
            return;
        const uint8_t* colours = palette.table;
        const uint8_t* toIndex = map.table;
        const uint8_t* cc = colours + 3 * (colour.index & 255);
        // Whole pixels only: the 8-bit routine draws no fractions.
        fx1 &= ~0xFFFF;
        fy1 &= ~0xFFFF;
        fx2 &= ~0xFFFF;
        fy2 &= ~0xFFFF;
        DrawFixed(t, fx1, fy1, fx2, fy2, [=](const Target& t, uint32_t x, uint32_t y, uint32_t w) {
            uint8_t* p = At(t, x, y, 1);
            const uint8_t* dc = colours + 3 * p[0];
            const uint32_t b = BlendByte(cc[0], dc[0], w), g = BlendByte(cc[1], dc[1], w), r = BlendByte(cc[2], dc[2], w);
            p[0] = toIndex[PackRgb555(r, g, b)];
        });
    }
}
