// "Normal" converters between plain frames of 8 (palette index), 16 (5-6-5), 24 and 32 bits.
#include <cstring>

#include "storefront/blit/ConverterWalk.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/Rows565.h"
#include "storefront/blit/SpanMembers.h"

using SpanParts::Load16;
using SpanParts::Store16;

namespace {

// Both sides use the same bytes per pixel, so each destination row is a straight copy of width
// times bytes from the matching source row.
void CopyRows(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, uint32_t bytes)
{
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, bytes, bytes))
        return;
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        std::memcpy(walk.dest, walk.source, static_cast<size_t>(walk.width) * bytes);
}

// Expands palette indices to 3 or 4 bytes each; nothing is drawn when ColourTableFor finds no
// colour table.
void IndexToWide(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr,
                 ConverterRegistry* registry, uint32_t destBytes)
{
    const uint8_t* colours = ColourTableFor(s, registry);
    if (colours == nullptr)
        return;
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, 1, destBytes))
        return;
    // The chosen table is published in g_RegistryPaletteTable for the length of the loop and
    // cleared again afterwards.
    g_RegistryPaletteTable = colours;
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow()) {
        uint8_t* out = walk.dest;
        for (uint32_t x = 0; x < walk.width; ++x, out += destBytes) {
            // Each index selects three consecutive bytes: index 10 reads table bytes 30, 31 and
            // 32.
            const uint8_t* entry = colours + 3 * walk.source[x];
            out[0] = entry[0];
            out[1] = entry[1];
            out[2] = entry[2];
            // A 32-bit destination also gets 255 in its fourth byte.
            if (destBytes == 4)
                out[3] = 255;
        }
    }
    g_RegistryPaletteTable = nullptr;
}

// A palette that holds a different kind of table reads as absent, so callers treat it like a
// missing table.
const uint8_t* MapOfKind(CPalette& map, uint32_t kind) { return map.kind == kind ? map.table : nullptr; }

// The caller picks the row expander for the current instruction-set form; this helper only walks
// the rows.
void Rgb565ToWide(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, uint32_t destBytes,
                  Expand565Row row)
{
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, 2, destBytes))
        return;
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        row(walk.dest, walk.source, walk.width);
}

// Moves d toward s by w/255 of the gap; the arithmetic is signed so that s below d works. Example:
// s 200, d 100, w 128 gives 100 + 12800/255 = 150.
uint8_t Mix(uint32_t s, uint32_t d, uint32_t w)
{
    int32_t diff = static_cast<int32_t>(s) - static_cast<int32_t>(d);
    return static_cast<uint8_t>(static_cast<int32_t>(d) + diff * static_cast<int32_t>(w) / 255);
}

} // namespace

namespace NormalRoutines {

void Copy8To8(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    // The blend table is indexed by destination times 256 plus source. ShadeTable1 is built with
    // weight 2 on the row colour, so the result is the palette entry nearest 2 tenths of the
    // destination and 8 tenths of the source.
    const uint8_t* blend = MapOfKind(GetShadeTable1(), CPalette::kShade);
    // Without a blend table the blend path would read through nothing: it copies instead.
    if (registry->IsOpaque() || blend == nullptr) {
        CopyRows(s, sr, d, dr, 1);
        return;
    }
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, 1, 1))
        return;
    // Any non-opaque alpha gives this same fixed mix; only the opacity test looks at the alpha
    // value.
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        for (uint32_t x = 0; x < walk.width; ++x)
            walk.dest[x] = blend[walk.dest[x] * 256 + walk.source[x]];
}

// Reads g_EightTo16, which is built from the global palette and is all zeros when that palette
// holds no colours; the registry's own palette is not consulted.
void Index8To565(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, 1, 2))
        return;
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        for (uint32_t x = 0; x < walk.width; ++x)
            Store16(walk.dest + 2 * x, g_EightTo16[walk.source[x]]);
}

void Index8To24(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    IndexToWide(s, sr, d, dr, registry, 3);
}

void Index8To32(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    IndexToWide(s, sr, d, dr, registry, 4);
}

// Each 16-bit source pixel is used directly as an index into the 5-6-5-to-index map; without that
// map nothing is drawn.
void Rgb565ToIndex(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    const uint8_t* map = MapOfKind(Get565ToIndexMap(), CPalette::kMap565);
    PlainWalk walk;
    if (map == nullptr || !walk.Begin(s, *sr, d, *dr, 2, 1))
        return;
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        for (uint32_t x = 0; x < walk.width; ++x)
            walk.dest[x] = map[Load16(walk.source + 2 * x)];
}

void Copy16To16(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    if (registry->IsOpaque()) {
        CopyRows(s, sr, d, dr, 2);
        return;
    }
    // The alpha row must be published before its entry is read. If Begin then fails, the scope's
    // destructor still clears it.
    AlphaRowScope scope(registry);
    // The low byte of entry 255 is the weight that a fully covered pixel gets at the registry's
    // alpha level.
    uint32_t w = g_CurrentAlphaRow[255] & 0xFF;
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, 2, 2))
        return;
    // A frame drawn onto itself may overlap its own rows; the plain form reads each pixel just before
    // writing it, and only it keeps that order.
    const Blend565Row row = Blend565RowIn(s->GetPixels() == d->GetPixels() ? BlitForm::Plain : ChosenBlitForm());
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        row(walk.dest, walk.source, walk.width, w);
}

void Rgb565To24(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    Rgb565ToWide(s, sr, d, dr, 3, Expand565To24RowIn(ChosenBlitForm()));
}

void Rgb565To32(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    Rgb565ToWide(s, sr, d, dr, 4, Expand565To32RowIn(ChosenBlitForm()));
}

void Rgb24ToIndex(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    const uint8_t* map = MapOfKind(Get555ToIndexMap(), CPalette::kMap555);
    PlainWalk walk;
    if (map == nullptr || !walk.Begin(s, *sr, d, *dr, 3, 1))
        return;
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        for (uint32_t x = 0; x < walk.width; ++x) {
            const uint8_t* p = walk.source + 3 * x;
            // The bytes are passed in reverse order, so byte 2 is taken as red and byte 0 as blue
            // before packing to 5-5-5 for the map.
            walk.dest[x] = map[PackRgb555(p[2], p[1], p[0])];
        }
}

void Rgb24To565(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, 3, 2))
        return;
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        for (uint32_t x = 0; x < walk.width; ++x) {
            const uint8_t* p = walk.source + 3 * x;
            Store16(walk.dest + 2 * x, PackRgb565(p[2], p[1], p[0]));
        }
}

void Copy24To24(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    CopyRows(s, sr, d, dr, 3);
}

void Rgb24To32(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, 3, 4))
        return;
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        for (uint32_t x = 0; x < walk.width; ++x) {
            // The colour bytes keep their order, and the added fourth byte is 255.
            std::memcpy(walk.dest + 4 * x, walk.source + 3 * x, 3);
            walk.dest[4 * x + 3] = 255;
        }
}

void Rgb32To24(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    AlphaRowScope scope(registry);
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, 4, 3))
        return;
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        for (uint32_t x = 0; x < walk.width; ++x) {
            const uint8_t* p = walk.source + 4 * x;
            uint8_t* q = walk.dest + 3 * x;
            // Each pixel's own fourth byte is its coverage. When opaque, 0 skips the pixel, 253 or
            // more copies it, and otherwise it is mixed with w equal to that byte: a 128, source
            // 200 over 100 gives 150.
            uint32_t a = p[3];
            uint32_t w = a;
            if (scope.Blends()) {
                // When blending, coverage of 5 or less leaves the destination unchanged. Otherwise
                // the weight comes from the alpha row, and weights above 250 copy the pixel
                // outright.
                if (a <= 5)
                    continue;
                w = g_CurrentAlphaRow[a] & 0xFF;
                if (w > 250) {
                    std::memcpy(q, p, 3);
                    continue;
                }
            } else {
                if (a == 0)
                    continue;
                if (a >= 253) {
                    std::memcpy(q, p, 3);
                    continue;
                }
            }
            q[0] = Mix(p[0], q[0], w);
            q[1] = Mix(p[1], q[1], w);
            q[2] = Mix(p[2], q[2], w);
        }
}

// The fourth byte of each pixel is copied as it is; no alpha is applied.
void Copy32To32(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    CopyRows(s, sr, d, dr, 4);
}

} // namespace NormalRoutines
