// Tiling converters: wrapping copies by power-of-two masks, texture recolouring of run-length codes in
// place, and repetition of a whole source through "Normal".
#include <algorithm>
#include <cstring>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelView.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/TileRegistry.h"

namespace {

// Row offsets count pixels, not bytes: the offset of row y is added to x before scaling by the
// pixel size, so offset 100, x 3 and 2 bytes give byte 206.
uint8_t* PixelAt(const PixelView* v, uint32_t x, uint32_t y, uint32_t bytes)
{
    return v->GetPixels() + (static_cast<size_t>(v->GetRowOffsets()[y]) + x) * bytes;
}

// Both views need pixels and row offsets, the source must have a size, and the destination
// rectangle must be non-empty; the source rectangle is not checked here.
bool Drawable(const PixelView* s, const PixelView* d, const Rect* dr)
{
    return s->GetPixels() != nullptr && s->GetRowOffsets() != nullptr && d->GetPixels() != nullptr &&
           d->GetRowOffsets() != nullptr && s->GetWidth() != 0 && s->GetHeight() != 0 && dr->x2 > dr->x1 &&
           dr->y2 > dr->y1;
}

// For a power-of-two size the mask is size minus one: 64 gives shift 6 and mask 63, so any
// coordinate ANDed with it falls in 0 to 63.
uint32_t Mask(uint32_t size) { return (1u << SizeShift(size)) - 1; }

// Rewrites one plane's stored values with texture pixels, keeping every code and coverage byte.
void RecolourPlane(uint8_t* codes, const uint32_t* rows, uint32_t width, uint32_t height, const PixelView* texture,
                   int32_t sx, int32_t sy)
{
    const uint32_t wmask = Mask(texture->GetWidth());
    const uint32_t hmask = Mask(texture->GetHeight());
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* code = codes + rows[y];
        // The offset is added as a signed value and the sum masked as unsigned, so negative rows
        // wrap too: with height 64, y 0 and sy -1 give 0xFFFFFFFF & 63 = 63.
        const uint32_t ty = static_cast<uint32_t>(static_cast<int32_t>(y) + sy) & hmask;
        uint32_t x = 0;
        while (x < width) {
            // Codes with bit 7 set skip pixels, with the count in the low 7 bits; other codes
            // cover the count in their low 6 bits, and bit 6 chooses between that many stored
            // 2-byte values and one stored value repeated.
            const uint32_t c = *code++;
            // A skip of no pixels (0x80) is a code like any other: the row goes on after it.
            if (c & 0x80) {
                x += c & 127;
                continue;
            }
            const uint32_t n = c & 63;
            // Frames hold no run of no pixels (their rows are checked when they are made); one would
            // never advance, so the row ends there.
            if (n == 0)
                break;
            // Example: code 0x43 stores three values in 6 bytes and advances x by 3; code 0x05
            // stores one value, sampled from the texture at column x only, and advances x by 5.
            const uint32_t stored = c & 0x40 ? n : 1;
            for (uint32_t k = 0; k < stored; ++k, code += 2) {
                const uint32_t tx = static_cast<uint32_t>(static_cast<int32_t>(x + k) + sx) & wmask;
                std::memcpy(code, PixelAt(texture, tx, ty, 2), 2);
            }
            x += n;
        }
    }
}

} // namespace

// Halves until 1 remains: 48 goes 24, 12, 6, 3, 1 for a shift of 5.
uint32_t SizeShift(uint32_t size)
{
    uint32_t shift = 0;
    while (size > 1) {
        size >>= 1;
        ++shift;
    }
    return shift;
}

namespace TileRoutines {

// The destination rectangle is filled pixel by pixel, each source coordinate masked to the
// power-of-two source size: with width 32 and sr->x1 30, i 3 reads column 33 & 31 = 1. The
// destination is not clipped here.
template <uint32_t Bytes>
void WrapBoth(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    if (!Drawable(s, d, dr))
        return;
    const uint32_t wmask = Mask(s->GetWidth()), hmask = Mask(s->GetHeight());
    const int32_t w = dr->x2 - dr->x1;
    for (int32_t j = 0; j < dr->y2 - dr->y1; ++j) {
        const uint32_t row = static_cast<uint32_t>(sr->y1 + j) & hmask;
        uint8_t* out = PixelAt(d, static_cast<uint32_t>(dr->x1), static_cast<uint32_t>(dr->y1 + j), Bytes);
        for (int32_t i = 0; i < w; ++i, out += Bytes)
            std::memcpy(out, PixelAt(s, static_cast<uint32_t>(sr->x1 + i) & wmask, row, Bytes), Bytes);
    }
}

template <uint32_t Bytes>
void WrapColumns(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    // A negative start row is refused because rows are not masked and would index before the
    // source.
    if (!Drawable(s, d, dr) || sr->y1 < 0)
        return;
    const uint32_t wmask = Mask(s->GetWidth());
    // Rows do not wrap: only the source's own rows are read.
    const int32_t rows = std::min(dr->y2 - dr->y1, static_cast<int32_t>(s->GetHeight()) - sr->y1);
    // Example of the clamp above: source height 10, sr->y1 7 and a 5-row rectangle give 3 rows;
    // the rest of the rectangle is left untouched.
    for (int32_t j = 0; j < rows; ++j) {
        uint8_t* out = PixelAt(d, static_cast<uint32_t>(dr->x1), static_cast<uint32_t>(dr->y1 + j), Bytes);
        for (int32_t i = 0; i < dr->x2 - dr->x1; ++i, out += Bytes)
            std::memcpy(out, PixelAt(s, static_cast<uint32_t>(sr->x1 + i) & wmask, static_cast<uint32_t>(sr->y1 + j), Bytes),
                        Bytes);
    }
}

// Each destination row is one memcpy from the start of a masked source row; sr->x1 is not used,
// and columns past the source width are left untouched.
template <uint32_t Bytes>
void WrapRows(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    if (!Drawable(s, d, dr))
        return;
    const uint32_t hmask = Mask(s->GetHeight());
    // Columns do not wrap: at most the source's width is copied from column 0.
    const uint32_t width = std::min(static_cast<uint32_t>(dr->x2 - dr->x1), s->GetWidth());
    for (int32_t j = 0; j < dr->y2 - dr->y1; ++j) {
        const uint32_t row = static_cast<uint32_t>(sr->y1 + j) & hmask;
        std::memcpy(PixelAt(d, static_cast<uint32_t>(dr->x1), static_cast<uint32_t>(dr->y1 + j), Bytes),
                    PixelAt(s, 0, row, Bytes), static_cast<size_t>(width) * Bytes);
    }
}

// Explicit instantiations for 1, 2 and 3-byte pixels, the ones the tiling registries register.
template void WrapBoth<1>(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
template void WrapBoth<2>(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
template void WrapBoth<3>(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
template void WrapColumns<1>(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
template void WrapColumns<2>(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
template void WrapColumns<3>(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
template void WrapRows<1>(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
template void WrapRows<2>(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
template void WrapRows<3>(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);

// The source is the texture and the destination a run-length frame changed in place; the
// destination rectangle is ignored and the whole frame is walked, offset by the source rectangle's
// corner. The main pixels and run block 3 are each recoloured only when present.
void Recolour(const PixelView* s, const Rect* sr, const PixelView* d, const Rect*, ConverterRegistry*)
{
    if (s->GetPixels() == nullptr || s->GetRowOffsets() == nullptr || s->GetWidth() == 0 || s->GetHeight() == 0)
        return;
    if (d->GetPixels() != nullptr && d->GetRowOffsets() != nullptr)
        RecolourPlane(d->GetPixels(), d->GetRowOffsets(), d->GetWidth(), d->GetHeight(), s, sr->x1, sr->y1);
    if (d->GetRunBlock(3) != nullptr && d->GetRunRowOffsets(3) != nullptr)
        RecolourPlane(d->GetRunBlock(3), d->GetRunRowOffsets(3), d->GetWidth(), d->GetHeight(), s, sr->x1, sr->y1);
}

void Repeat(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    const int32_t tw = static_cast<int32_t>(s->GetWidth());
    const int32_t th = static_cast<int32_t>(s->GetHeight());
    // A tile of no size would never advance.
    if (tw <= 0 || th <= 0 || dr->x2 <= dr->x1 || dr->y2 <= dr->y1)
        return;
    NormalRegistry& normal = NormalRegistry::Instance();
    // One routine, chosen by Normal for this source and destination pair, draws every tile; with
    // none, nothing is drawn.
    ConverterRoutine routine = normal.SelectFor(s, d);
    if (routine == nullptr)
        return;
    // Tiles that start a whole tile or more left of (or above) the rectangle are clipped away anyway.
    const int32_t startX = sr->x1 >= tw ? -(sr->x1 % tw) : -sr->x1;
    const int32_t startY = sr->y1 >= th ? -(sr->y1 % th) : -sr->y1;
    const int32_t w = dr->x2 - dr->x1, h = dr->y2 - dr->y1;
    for (int32_t ty = startY; ty < h; ty += th)
        for (int32_t tx = startX; tx < w; tx += tw) {
            // The tile in destination coordinates and the whole source are passed to ClipBlitRects
            // with dr, and drawn only when it returns true, with both rectangles as it leaves
            // them.
            Rect tile{dr->x1 + tx, dr->y1 + ty, dr->x1 + tx + tw, dr->y1 + ty + th};
            Rect whole{0, 0, tw, th};
            if (ClipBlitRects(*dr, whole, tile))
                routine(s, &whole, d, &tile, &normal);
        }
}

} // namespace TileRoutines
