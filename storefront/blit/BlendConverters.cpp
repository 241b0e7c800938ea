// Converters of the blend registries: the palette-table blend, the rounding 16-bit blend, the
// five-level decoder of 8-bit run-length sources and the amplify decoder of 16-bit two-plane sources.
#include <cstring>

#include "storefront/blit/Blend565QuadAvx2.h"
#include "storefront/blit/BlendRegistry.h"
#include "storefront/blit/BlendSpans.h"
#include "storefront/blit/ConverterWalk.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/Rows565.h"
#include "storefront/blit/RunLengthPlanes.h"

namespace {

using namespace RunLength;

// A palette's table when it holds a whole 256 x 256 lookup; a smaller table (a 768-byte colour table,
// say) would be read far past its end, so it counts as none.
const uint8_t* FullTable(const CPalette* palette)
{
    if (palette == nullptr || palette->table == nullptr)
        return nullptr;
    return CPalette::SizeOfKind(palette->kind) == 65536 ? palette->table : nullptr;
}

// Publishes the registry palette table for the span routines for one call.
class PaletteTableScope {
public:
    explicit PaletteTableScope(const uint8_t* table) { g_RegistryPaletteTable = table; }
    ~PaletteTableScope() { g_RegistryPaletteTable = nullptr; }
    PaletteTableScope(const PaletteTableScope&) = delete;
    PaletteTableScope& operator=(const PaletteTableScope&) = delete;
};

void FiveLevelWith(const BlendLevelTables& levels, const PixelView* s, const Rect* sr, const PixelView* d,
                   const Rect* dr, ConverterRegistry* registry)
{
    const uint8_t* table = FullTable(&registry->GetPalette());
    if (table == nullptr || !ReadyToDecode(s, d, dr))
        return;
    PaletteTableScope published(table);
    AlphaRowScope scope(registry);
    ForEachShiftedPlane(s, registry, [&](const Plane& plane, uint32_t level) {
        DrawPlane<1, 1>(plane, nullptr, *sr, d, *dr, levels.literal[level], levels.repeat[level]);
    });
}

void Amplify16With(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr,
                   ConverterRegistry* registry, bool simd)
{
    if (!ReadyToDecode(s, d, dr))
        return;
    AlphaRowScope scope(registry);
    const AmplifySpanTables& a = GetAmplifySpanTables();
    const StaticSpanTables& t = g_SpanTables;
    const Plane opaque = MainPlaneOf(s);
    if (!scope.Blends()) {
        if (simd)
            DrawPlane<2, 2>(opaque, nullptr, *sr, d, *dr, a.amplifySimd, a.amplifySimdRepeat);
        else
            DrawPlane<2, 2>(opaque, nullptr, *sr, d, *dr, a.amplify, a.amplifyRepeat);
    } else if (simd) {
        WideQuadSpanScope wide(ChosenBlitForm() == BlitForm::Avx2);
        DrawPlane<2, 2>(opaque, nullptr, *sr, d, *dr, t.f21, t.f22);
    } else {
        DrawPlane<2, 2>(opaque, nullptr, *sr, d, *dr, t.f15, t.f16);
    }
    // The edge plane's runs are painted white; its coverage bytes are not read.
    const Plane edge{s->GetRunBlock(3), s->GetRunRowOffsets(3), s->GetWidth()};
    if (edge.codes != nullptr && edge.rows != nullptr)
        DrawPlane<2, 2>(edge, nullptr, *sr, d, *dr, a.white, a.whiteRepeat);
}

} // namespace

namespace BlendRoutines {

void PaletteTableBlend8(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr,
                        ConverterRegistry* registry)
{
    const uint8_t* table = registry->GetPalette().table;
    if (table == nullptr && registry->IsOpaque())
        table = FullTable(s->GetPalette());
    else
        table = FullTable(&registry->GetPalette());
    PlainWalk walk;
    if (table == nullptr || !walk.Begin(s, *sr, d, *dr, 1, 1))
        return;
    PaletteTableScope published(table);
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        for (uint32_t x = 0; x < walk.width; ++x)
            walk.dest[x] = table[walk.source[x] * 256u + walk.dest[x]];
}

void RoundingBlend16(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr,
                     ConverterRegistry* registry)
{
    if (registry->IsOpaque()) {
        NormalRoutines::Copy16To16(s, sr, d, dr, registry);
        return;
    }
    AlphaRowScope scope(registry);
    PlainWalk walk;
    if (!walk.Begin(s, *sr, d, *dr, 2, 2))
        return;
    WideQuadSpanScope wide(ChosenBlitForm() == BlitForm::Avx2);
    // Entry 63 is the family's general routine, which takes any count: each row is one run of the
    // four-lane family at the registry alpha (whole groups of four rounded, the rest plainly).
    const LiteralSpan row = g_SpanTables.f21[63];
    for (uint32_t y = 0; y < walk.rows; ++y, walk.NextRow())
        row(walk.dest, walk.source, walk.width);
}

void FiveLevel8(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    FiveLevelWith(BlendRegistry::LevelTables(), s, sr, d, dr, registry);
}

void FiveLevel8Amplify(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr,
                       ConverterRegistry* registry)
{
    FiveLevelWith(AmplifyBlendRegistry::LevelTables(), s, sr, d, dr, registry);
}

void Amplify16(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    Amplify16With(s, sr, d, dr, registry, false);
}

void Amplify16Simd(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    Amplify16With(s, sr, d, dr, registry, true);
}

} // namespace BlendRoutines
