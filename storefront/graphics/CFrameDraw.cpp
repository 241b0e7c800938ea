// Frame pixel writers on plain rows: clears, fills, alpha fills, lines, single pixels and table remaps.
// Run-length frames are never written through them: their planes hold codes, not pixels.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "storefront/blit/AntiAliasedLine.h"
#include "storefront/blit/Blend565.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/blit/CPalette.h"
#include "storefront/blit/BlitTables.h"

namespace {

// Copies through memcpy, so p may sit at any byte address, odd ones included; only the low 16 bits
// of v are stored, in host byte order.
void Put16(uint8_t* p, uint32_t v)
{
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}

// Reads two bytes from any byte address in host byte order and widens them to 32 bits, matching
// what Put16 writes.
uint32_t Get16(const uint8_t* p)
{
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

// Stores the colour's form for the frame's depth at p (8, 16 or 24 bits).
void PutColour(uint8_t* p, uint32_t bits, uint8_t index, const CColour& c)
{
    // Depths other than 8, 16 and 24 (32 among them) fall through every branch and leave p
    // untouched, so callers filter 32-bit frames out themselves.
    if (bits == 8) {
        *p = index;
    } else if (bits == 16) {
        Put16(p, c.value565);
    } else if (bits == 24) {
        // 24-bit pixels are stored blue first and red last.
        p[0] = c.blue24;
        p[1] = c.green24;
        p[2] = c.red24;
    }
}

} // namespace

void CFrame::Clear()
{
    if (!IsPlain())
        return;
    // GetPitch is multiplied by bytes per pixel here, so the whole buffer is covered; e.g. pitch
    // 320, height 200 at 2 bytes clears 128000 bytes.
    std::memset(m_pixels, 0, static_cast<size_t>(GetPitch()) * m_height * GetBytesPerPixel());
}

void CFrame::ClearRect(const Rect& rect)
{
    uint32_t bits = GetBitsPerPixel();
    if (!IsPlain() || bits == 32)
        return;
    Rect r = rect, bounds;
    GetRect(bounds);
    // The rectangle is clipped in positioned coordinates; a false result means no part of it lies
    // on the frame.
    if (!ClipRect(bounds, r))
        return;
    // Turns positioned coordinates into buffer coordinates: for a frame at (10, 5), a rect
    // starting at x 12 starts at column 2.
    r.Offset(-m_x, -m_y);
    for (int32_t y = r.y1; y < r.y2; ++y)
        std::memset(PixelAt(r.x1, y), 0, static_cast<size_t>(r.Width()) * GetBytesPerPixel());
}

void CFrame::Fill(CColour& colour)
{
    uint32_t bits = GetBitsPerPixel();
    if (!IsPlain() || bits == 32)
        return;
    // Only 8-bit frames use a palette index; at other depths the index argument is ignored by
    // PutColour.
    uint8_t index = bits == 8 ? colour.IndexForDrawing() : 0;
    for (uint32_t y = 0; y < m_height; ++y) {
        uint8_t* p = PixelAt(0, y);
        // p steps bits / 8 bytes per pixel: 2 at 16 bits, 3 at 24.
        for (uint32_t x = 0; x < m_width; ++x, p += bits / 8)
            PutColour(p, bits, index, colour);
    }
}

void CFrame::FillBytes(uint8_t value)
{
    if (!IsPlain())
        return;
    // Unlike Fill, this also writes 32-bit frames, since every byte simply gets the same value.
    std::memset(m_pixels, value, static_cast<size_t>(GetPitch()) * m_height * GetBytesPerPixel());
}

// At 16 bits a colour below full alpha blends: d + ((s - d) x (alpha >> 3) >> 5) for red and blue,
// green on 6 bits; one formula for every row length.
void CFrame::FillRect(const Rect& rect, CColour& colour)
{
    uint32_t bits = GetBitsPerPixel();
    if (!IsPlain() || bits == 32)
        return;
    Rect r = rect, bounds;
    GetRect(bounds);
    if (!ClipRect(bounds, r))
        return;
    r.Offset(-m_x, -m_y);
    uint8_t index = bits == 8 ? colour.IndexForDrawing() : 0;
    // Alpha is honoured only at 16 bits; at 8 and 24 bits a translucent colour is written as if
    // opaque.
    bool blend16 = bits == 16 && colour.alpha != 255;
    for (int32_t y = r.y1; y < r.y2; ++y) {
        uint8_t* p = PixelAt(r.x1, y);
        for (int32_t x = r.x1; x < r.x2; ++x, p += bits / 8) {
            if (blend16)
                Put16(p, Blend565Plain(colour.value565, Get16(p), colour.alpha));
            else
                PutColour(p, bits, index, colour);
        }
    }
}

void CFrame::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CColour& colour)
{
    uint32_t bits = GetBitsPerPixel();
    if (!IsPlain() || bits == 32)
        return;
    Rect bounds;
    GetRect(bounds);
    // Drawing is skipped when ClipLine gives false; otherwise the end points are used as they
    // stand afterwards, then made local below.
    if (!ClipLine(bounds, x1, y1, x2, y2))
        return;
    x1 -= m_x;
    x2 -= m_x;
    y1 -= m_y;
    y2 -= m_y;
    uint8_t index = bits == 8 ? colour.IndexForDrawing() : 0;
    int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int32_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    // The longer axis steps on every pixel, so major + 1 pixels are drawn, both ends included.
    // (0,0) to (4,2): major 4, minor 2, error starts at 2, and the pixels are (0,0), (1,1), (2,1),
    // (3,2), (4,2).
    bool xMajor = dx >= dy;
    int32_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    // Starting the error at half the major length centres the minor-axis steps along the line
    // instead of bunching them at one end.
    int32_t error = major / 2;
    int32_t x = x1, y = y1;
    for (int32_t i = 0; i <= major; ++i) {
        PutColour(PixelAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y)), bits, index, colour);
        error += minor;
        // The i < major test stops a minor step after the last pixel, which has already been
        // plotted.
        if (error >= major && i < major) {
            error -= major;
            if (xMajor)
                y += sy;
            else
                x += sx;
        }
        if (xMajor)
            x += sx;
        else
            y += sy;
    }
}

void CFrame::DrawAntiAliasedLine(float x1, float y1, float x2, float y2, CColour& colour)
{
    const uint32_t bits = GetBitsPerPixel();
    if (!IsPlain() || bits == 32)
        return;
    LineColour c;
    if (bits == 8)
        c.index = colour.IndexForDrawing();
    // LineColour carries every form of the colour; the index is filled only at 8 bits.
    c.rgb565 = colour.Value565();
    // Packs blue in bits 0 to 7, green in 8 to 15 and red in 16 to 23; pure red gives 0xFF0000.
    c.bgr = colour.blue24 | static_cast<uint32_t>(colour.green24) << 8 | static_cast<uint32_t>(colour.red24) << 16;
    ::DrawAntiAliasedLine(GetPixelView(), m_x, m_y, x1, y1, x2, y2, c);
}

void CFrame::SetPixel(int32_t x, int32_t y, CColour& colour)
{
    uint32_t lx = LocalOf(x, m_x), ly = LocalOf(y, m_y);
    if (!IsPlain() || lx >= m_width || ly >= m_height)
        return;
    uint32_t bits = GetBitsPerPixel();
    uint8_t* p = PixelAt(lx, ly);
    // The only 32-bit write in this file besides Clear and FillBytes: blue, green, red, then the
    // colour's own alpha.
    if (bits == 32) {
        p[0] = colour.blue;
        p[1] = colour.green;
        p[2] = colour.red;
        p[3] = colour.alpha;
        return;
    }
    PutColour(p, bits, bits == 8 ? colour.IndexForDrawing() : 0, colour);
}

void CFrame::ApplyTableToRect(const Rect& rect, const uint8_t* table)
{
    uint32_t bits = GetBitsPerPixel();
    if (!IsPlain() || bits == 32 || table == nullptr)
        return;
    Rect r = rect, bounds;
    GetRect(bounds);
    if (!ClipRect(bounds, r))
        return;
    Rect local = r;
    local.Offset(-m_x, -m_y);
    // At 8 bits the table maps each palette index directly to a new index.
    if (bits == 8) {
        for (int32_t y = local.y1; y < local.y2; ++y) {
            uint8_t* p = PixelAt(local.x1, y);
            for (int32_t x = local.x1; x < local.x2; ++x, ++p)
                *p = table[*p];
        }
        return;
    }
    // Deeper frames take the remap's effect on mid grey as a brightness ratio.
    CPalette& global = GetGlobalPalette();
    if (global.table == nullptr || global.kind != CPalette::kColours)
        return;
    // The remap's effect is measured on the palette entry nearest mid grey; before is that entry's
    // first stored component.
    uint32_t grey = global.FindNearest(128, 128, 128, 0, 256);
    uint32_t before = global.table[3 * grey];
    if (before == 0)
        return;
    // E.g. the grey entry's component 128 remapped to an entry whose component is 64 gives a ratio
    // of 0.5.
    float ratio = static_cast<float>(global.table[3 * table[grey]]) / static_cast<float>(before);
    if (bits == 16) {
        // Brighter: white at (r - 1) x 0.2; darker: black at 1 - r, which scales each pixel by about r.
        CColour shade = ratio > 1.0f ? CColour(255, 255, 255, 0) : CColour(0, 0, 0, 0);
        // Ratio 0.5 gives strength 0.5, i.e. black at alpha 127; ratio 2 gives 0.2, i.e. white at
        // alpha 51; ratios of 6 and above are capped at 1, i.e. alpha 255.
        float strength = ratio > 1.0f ? ((ratio - 1.0f) * 0.2f < 1.0f ? (ratio - 1.0f) * 0.2f : 1.0f) : 1.0f - ratio;
        shade.alpha = static_cast<uint8_t>(static_cast<uint32_t>(strength * 255.0f));
        // Passes the positioned rect r, not local, because FillRect clips and offsets by itself;
        // the qualified call uses this class's FillRect directly rather than the virtual one.
        CFrame::FillRect(r, shade);
        return;
    }
    // The lookup is shared by every frame and call and is rebuilt only when the ratio differs from
    // the last one used.
    static float cachedRatio = -1.0f;
    static uint8_t lookup[256];
    if (ratio != cachedRatio) {
        for (uint32_t i = 0; i < 256; ++i) {
            // With ratio 1.5, byte 100 becomes 150 and byte 200 (300 unclamped) becomes 255.
            float v = std::nearbyint(static_cast<float>(i) * ratio);
            lookup[i] = static_cast<uint8_t>(v > 255.0f ? 255.0f : v);
        }
        cachedRatio = ratio;
    }
    for (int32_t y = local.y1; y < local.y2; ++y) {
        uint8_t* p = PixelAt(local.x1, y);
        // The remaining depth is walked as 3 bytes per pixel, so blue, green and red are all
        // scaled by the same table.
        for (int32_t i = 0; i < local.Width() * 3; ++i)
            p[i] = lookup[p[i]];
    }
}
