// Frame queries: raw pixels, colours and opacity at a point (run-length rows walked, never expanded),
// the opaque bounds and the any-pixel test.
#include <cstring>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"

namespace {

struct RunHit {
    const uint8_t* value = nullptr;  // the pixel's value bytes (a repeat run's one value)
    uint32_t coverageIndex = 0;      // index of the pixel's coverage byte in the row's coverage bytes
};

// Whether column x of row y is covered by a literal or repeat run. Rows were checked when the frame
// was made, so the walk stays inside the plane.
bool FindRun(const uint8_t* plane, const uint32_t* rows, uint32_t y, uint32_t x, uint32_t valueBytes,
             uint32_t width, RunHit* hit)
{
    if (plane == nullptr || rows == nullptr)
        return false;
    const uint8_t* pos = plane + rows[y];
    uint32_t count = 0;
    uint32_t coverage = 0;
    while (count < width) {
        // A code byte with the high bit set skips c & 127 transparent pixels and carries no value
        // bytes. Otherwise the low 6 bits give n; with 0x40 set, n values follow (a literal run),
        // else one value covers n pixels.
        uint32_t c = *pos++;
        if (c & 0x80) {
            count += c & 127;
            if (x < count)
                return false;
            continue;
        }
        uint32_t n = c & 63;
        bool literal = (c & 0x40) != 0;
        if (x < count + n) {
            if (hit != nullptr) {
                // For an 8-bit row 0x83, 0x42, a, b: x 1 is skipped (false), x 3 hits a and x 4
                // hits b.
                hit->value = literal ? pos + (x - count) * valueBytes : pos;
                hit->coverageIndex = coverage + (literal ? x - count : 0);
            }
            return true;
        }
        pos += literal ? n * valueBytes : valueBytes;
        // Coverage advances one per literal pixel but only one per whole repeat run.
        coverage += literal ? n : 1;
        count += n;
    }
    return false;
}

uint32_t Read16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void ColourFrom565(CColour& out, uint32_t v, uint32_t alpha)
{
    out.SetRgba(kFiveToEight[v >> 11], kSixToEight[(v >> 5) & 63], kFiveToEight[v & 31], alpha);
}

} // namespace

uint32_t CFrame::GetPixel(int32_t x, int32_t y) const
{
    uint32_t lx = LocalOf(x, m_x), ly = LocalOf(y, m_y);
    if (m_pixels == nullptr || lx >= m_width || ly >= m_height)
        return 0;
    // Run-length frames give no raw value: all ones when covered, 0 when not.
    if (m_format & PixelFormat::kRunLength8)
        return IsPixelOpaque(x, y) ? 0xFFFFFFFFu : 0;
    if (m_format & PixelFormat::kRunLengthWide) {
        // Wide run-length frames answer only at 16 bits; other depths give 0.
        if (GetBitsPerPixel() != 16)
            return 0;
        return IsPixelOpaque(x, y) ? 0xFFFFFFFFu : 0;
    }
    const uint8_t* p = PixelAt(lx, ly);
    switch (GetBitsPerPixel()) {
    case 8: return p[0];
    case 16: return Read16(p);
    // 24-bit pixels come back packed with blue in the low byte.
    case 24: return p[0] | (p[1] << 8) | (p[2] << 16);
    case 32: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: return 0;
    }
}

bool CFrame::IsPixelOpaque(int32_t x, int32_t y) const
{
    uint32_t lx = LocalOf(x, m_x), ly = LocalOf(y, m_y);
    if (m_pixels == nullptr || lx >= m_width || ly >= m_height)
        return false;
    if (m_format & PixelFormat::kRunLength8) {
        if (FindRun(m_pixels, m_rowOffsets, ly, lx, 1, m_width, nullptr))
            return true;
        // The first plane is tried first, then planes 5 down to 2.
        for (int p = 3; p >= 0; --p)
            if (FindRun(m_planes[p], m_planeRows[p], ly, lx, 1, m_width, nullptr))
                return true;
        return false;
    }
    if (m_format & PixelFormat::kRunLengthWide) {
        uint32_t bytes = GetBytesPerPixel();
        // Wide frames are covered only by the first plane or plane 5.
        return FindRun(m_pixels, m_rowOffsets, ly, lx, bytes, m_width, nullptr) ||
               FindRun(m_planes[3], m_planeRows[3], ly, lx, bytes, m_width, nullptr);
    }
    // Plain frames count any non-zero raw value, so a pure black pixel at 16 or 24 bits reads as
    // not opaque.
    return GetPixel(x, y) != 0;
}

bool CFrame::GetPixelColour(int32_t x, int32_t y, CColour& out) const
{
    uint32_t lx = LocalOf(x, m_x), ly = LocalOf(y, m_y);
    if (m_pixels == nullptr || lx >= m_width || ly >= m_height) {
        out.SetRgba(0, 0, 0, 0);
        return false;
    }
    uint32_t flags = m_format & (PixelFormat::kRunLength8 | PixelFormat::kRunLengthWide);
    uint32_t bits = GetBitsPerPixel();
    if (flags == 0) {
        const uint8_t* p = PixelAt(lx, ly);
        switch (bits) {
        case 8: out.SetFromPaletteIndex(p[0]); return true;
        case 16: ColourFrom565(out, Read16(p), 255); return true;
        case 24: out.SetRgba(p[2], p[1], p[0], 255); return true;
        case 32: out.SetRgba(p[2], p[1], p[0], p[3]); return true;
        default: out.SetRgba(0, 0, 0, 0); return false;
        }
    }
    RunHit hit;
    if (flags == PixelFormat::kRunLength8 && bits == 8) {
        uint32_t value = 0;
        if (FindRun(m_pixels, m_rowOffsets, ly, lx, 1, m_width, &hit))
            value = *hit.value;
        // A value of 0 counts as uncovered, so the next plane is tried, from plane 5 down to plane
        // 2; the first non-zero value wins.
        for (int p = 3; p >= 0 && value == 0; --p)
            if (FindRun(m_planes[p], m_planeRows[p], ly, lx, 1, m_width, &hit))
                value = *hit.value;
        out.SetFromPaletteIndex(value);
        return true;
    }
    if (flags == PixelFormat::kRunLengthWide && bits == 16) {
        if (FindRun(m_pixels, m_rowOffsets, ly, lx, 2, m_width, &hit)) {
            // Pixels from the first plane are opaque, with alpha 255.
            ColourFrom565(out, Read16(hit.value), 255);
        } else if (m_planes[3] != nullptr && m_planes[2] != nullptr &&
                   FindRun(m_planes[3], m_planeRows[3], ly, lx, 2, m_width, &hit)) {
            // Plane 4 holds one alpha byte per coverage slot of plane 5's row, so the hit's
            // coverageIndex picks the pixel's alpha.
            ColourFrom565(out, Read16(hit.value), m_planes[2][m_planeRows[2][ly] + hit.coverageIndex]);
        } else {
            out.SetRgba(0, 0, 0, 0);
        }
        return true;
    }
    // Any other combination of run flags and depth returns false and leaves out unchanged.
    return false;
}

void CFrame::GetOpaqueBounds(Rect& out) const
{
    out = Rect{};
    if (m_pixels == nullptr || m_width == 0 || m_height == 0)
        return;
    // Plain 32-bit frames are judged by their alpha byte; everything else by a non-zero GetPixel.
    bool alphaTest = GetBitsPerPixel() == 32 && (m_format & PixelFormat::kFlagMask) == 0;
    auto solid = [&](int32_t lx, int32_t ly) {
        if (alphaTest)
            return PixelAt(lx, ly)[3] != 0;
        // GetPixel takes positioned coordinates, so the frame's position is added back.
        return GetPixel(lx + m_x, ly + m_y) != 0;
    };
    auto rowHas = [&](int32_t ly) {
        for (int32_t lx = 0; lx < m_width; ++lx)
            if (solid(lx, ly))
                return true;
        return false;
    };
    int32_t top = 0;
    while (top < m_height && !rowHas(top))
        ++top;
    // A frame with no solid pixel leaves out as an empty Rect.
    if (top == m_height)
        return;
    int32_t bottom = m_height;
    while (bottom > top && !rowHas(bottom - 1))
        --bottom;
    // Columns are scanned only between top and bottom, the rows already known to hold pixels.
    auto columnHas = [&](int32_t lx) {
        for (int32_t ly = top; ly < bottom; ++ly)
            if (solid(lx, ly))
                return true;
        return false;
    };
    int32_t left = 0;
    while (left < m_width && !columnHas(left))
        ++left;
    int32_t right = m_width;
    while (right > left && !columnHas(right - 1))
        --right;
    // The bounds are local and exclusive: a 10 × 10 frame whose only solid pixel is at (3, 2)
    // gives {3, 2, 4, 3}.
    out = Rect{left, top, right, bottom};
}

bool CFrame::HasAnyPixel() const
{
    if (!IsPlain())
        return false;
    uint32_t bits = GetBitsPerPixel();
    for (uint32_t y = 0; y < m_height; ++y) {
        const uint8_t* p = PixelAt(0, y);
        // Only 8, 24 and 32 bits have a test here: a non-zero index, any non-zero channel, or a
        // non-zero alpha byte.
        for (uint32_t x = 0; x < m_width; ++x) {
            if (bits == 8 && p[x] != 0)
                return true;
            if (bits == 24 && (p[3 * x] | p[3 * x + 1] | p[3 * x + 2]) != 0)
                return true;
            if (bits == 32 && p[4 * x + 3] != 0)
                return true;
        }
    }
    return false;
}
