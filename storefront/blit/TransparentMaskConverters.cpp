// "Transparent Mask" converters: plain copies that skip source value 0, and the two-plane decoder of
// run-length 24-bit sources into 24 and 32-bit frames.
#include <cstring>

#include "storefront/blit/ConverterWalk.h"
#include "storefront/blit/RunLengthPlanes.h"
#include "storefront/blit/SpanMembers.h"
#include "storefront/blit/TransparentMaskRegistry.h"

using SpanParts::Load16;
using SpanParts::Store16;

namespace {

using namespace RunLength;

// Walks the rectangle and calls put(dest pixel, source pixel) for every source value that is not 0.
template <uint32_t SourceBytes, uint32_t DestBytes, typename Put>
void CopyNonZero(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, Put put)
{
    // Begin returns false when there is nothing to walk; afterwards rows and width bound the loops
    // and NextRow moves both row pointers.
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, SourceBytes, DestBytes))
        return;
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow()) {
        const uint8_t* in = walk.source;
        uint8_t* out = walk.dest;
        for (uint32_t x = 0; x < walk.width; ++x, in += SourceBytes, out += DestBytes) {
            // 16-bit sources are read through Load16; a value of 0 leaves the destination pixel
            // unchanged, which makes it the hole.
            const uint32_t v = SourceBytes == 1 ? in[0] : Load16(in);
            if (v != 0)
                put(out, v);
        }
    }
}

template <uint32_t DestBytes>
void IndexToWide(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    // The colour table holds 3 bytes per index, so index 5 reads bytes 15 to 17; without a table
    // nothing is drawn.
    const uint8_t* colours = ColourTableFor(s, registry, true);
    if (colours == nullptr)
        return;
    // The table is published in g_RegistryPaletteTable only while the copy runs and cleared
    // afterwards.
    g_RegistryPaletteTable = colours;
    CopyNonZero<1, DestBytes>(s, sr, d, dr, [colours](uint8_t* out, uint32_t v) {
        std::memcpy(out, colours + 3 * v, 3);
        // 32-bit destinations get a fourth byte of 255 after the three colour bytes.
        if constexpr (DestBytes == 4)
            out[3] = 255;
    });
    g_RegistryPaletteTable = nullptr;
}

// Opaque plane through one span pair, then the edge plane with its coverage through another.
template <uint32_t DestBytes, typename OpaqueLiteral, typename OpaqueRepeat, typename EdgeLiteral, typename EdgeRepeat>
void DrawTwoPlanes(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, const OpaqueLiteral& ol,
                   const OpaqueRepeat& orep, const EdgeLiteral& el, const EdgeRepeat& erep)
{
    // The main plane is drawn first with no coverage; the edge plane, when EdgePlanesOf finds it,
    // is drawn after it with its coverage plane.
    DrawPlane<3, DestBytes>(MainPlaneOf(s), nullptr, *sr, d, *dr, ol, orep);
    Plane edge, coverage;
    if (EdgePlanesOf(s, edge, coverage))
        DrawPlane<3, DestBytes>(edge, &coverage, *sr, d, *dr, el, erep);
}

} // namespace

namespace TransparentMaskRoutines {

void Index8To8(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    CopyNonZero<1, 1>(s, sr, d, dr, [](uint8_t* out, uint32_t v) { out[0] = static_cast<uint8_t>(v); });
}

void Index8To565(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    // Each index maps through g_EightTo16 to a 16-bit value.
    CopyNonZero<1, 2>(s, sr, d, dr, [](uint8_t* out, uint32_t v) { Store16(out, g_EightTo16[v]); });
}

void Index8To24(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    IndexToWide<3>(s, sr, d, dr, registry);
}

void Index8To32(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    IndexToWide<4>(s, sr, d, dr, registry);
}

void Rgb565To565(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    CopyNonZero<2, 2>(s, sr, d, dr, [](uint8_t* out, uint32_t v) { Store16(out, v); });
}

void Rgb565To24(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry*)
{
    CopyNonZero<2, 3>(s, sr, d, dr, [](uint8_t* out, uint32_t v) {
        // The low 5-bit field goes to the first byte and the top 5-bit field to the third, each
        // widened by its table; 0xF800 puts kFiveToEight[31] in the third byte and table entry 0
        // in the other two.
        out[0] = static_cast<uint8_t>(kFiveToEight[v & 31]);
        out[1] = static_cast<uint8_t>(kSixToEight[(v >> 5) & 63]);
        out[2] = static_cast<uint8_t>(kFiveToEight[(v >> 11) & 31]);
    });
}

// ReadyToDecode must pass first; the AlphaRowScope's Blends then chooses one of two sets of four
// static span routines, and the scope lasts for this call.
void RunLength24To24(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    if (!ReadyToDecode(s, d, dr))
        return;
    AlphaRowScope scope(registry);
    const StaticSpanTables& t = g_SpanTables;
    if (!scope.Blends())
        DrawTwoPlanes<3>(s, sr, d, dr, t.f25, t.f26, t.f27, t.f28);
    else
        DrawTwoPlanes<3>(s, sr, d, dr, t.f29, t.f30, t.f31, t.f32);
}

// The same two-plane decode into 4-byte pixels, with span routines from the run-time tables.
void RunLength24To32(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    if (!ReadyToDecode(s, d, dr))
        return;
    AlphaRowScope scope(registry);
    const RunTimeSpanTables& t = g_RunTimeSpans;
    if (!scope.Blends())
        DrawTwoPlanes<4>(s, sr, d, dr, t.rgb24To32, t.rgb24To32Repeat, t.rgb24To32Coverage, t.rgb24To32RepeatCoverage);
    else
        DrawTwoPlanes<4>(s, sr, d, dr, t.rgb24To32Alpha, t.rgb24To32AlphaRepeat, t.rgb24To32Combined,
                         t.rgb24To32CombinedRepeat);
}

} // namespace TransparentMaskRoutines
