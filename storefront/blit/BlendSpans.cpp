// Span routines of the blend registries: palette-table lookups per level, the 5-6-5 amplify step and
// the white edge runs of "Blend Amplify Light".
#include "storefront/blit/BlendRegistry.h"
#include "storefront/blit/BlendSpans.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/SpanMembers.h"

namespace {

using SpanParts::Load16;
using SpanParts::Store16;

// Entry s of level k's table is s x 256: every level is drawn like level 0 until tables of weaker
// shades exist; any value must stay a multiple of 256 below 65,536.
struct LevelOffsets {
    // Computed at compile time. Row k - 1 is what GetLevelOffsets(k) returns and what RowOf<k>
    // reads.
    uint32_t v[4][256];
    constexpr LevelOffsets() : v()
    {
        for (uint32_t k = 0; k < 4; ++k)
            for (uint32_t s = 0; s < 256; ++s)
                v[k][s] = s * 256;
    }
};
constexpr LevelOffsets kLevelOffsets{};

// Red, green and blue results by [destination 5-bit channel x 32 + source 5-bit channel], already in
// their fields (red << 11, green << 6, blue).
struct AmplifyTables {
    uint16_t red[1024];
    uint16_t green[1024];
    uint16_t blue[1024];
    // Built once through Amplify(). Each index is destination channel x 32 + source channel, both
    // 0 to 31.
    AmplifyTables() : red(), green(), blue()
    {
        // f is 1/31 in float. For x = 10 and y = 15: 10 + 150/31 + 0.5 = 15.34, truncated to 15. y
        // = 0 leaves x unchanged, and x = 31, y = 31 gives 62, which is clamped to 31.
        const float f = 0.032258064f;
        for (uint32_t x = 0; x < 32; ++x)
            for (uint32_t y = 0; y < 32; ++y) {
                double a = static_cast<double>(x) + static_cast<double>(x) * static_cast<double>(y) * f + 0.5;
                uint32_t level = static_cast<uint32_t>(a);
                if (level > 31)
                    level = 31;
                red[x * 32 + y] = static_cast<uint16_t>(level << 11);
                // Green goes into bits 6 to 10, the top five of its six-bit field, so bit 5 of the
                // result is always 0.
                green[x * 32 + y] = static_cast<uint16_t>(level << 6);
                blue[x * 32 + y] = static_cast<uint16_t>(level);
            }
    }
};

// A function-local static, built on the first call.
const AmplifyTables& Amplify()
{
    static const AmplifyTables tables;
    return tables;
}

template <uint32_t Level>
SPAN_INLINE uint32_t RowOf(uint32_t s)
{
    // Level 0 computes the row directly. Masking s to its low byte keeps the row below 65,536, so
    // row + d stays inside the 65,536-byte table that FullTable requires.
    if constexpr (Level == 0)
        return (s & 0xFF) * 256;
    else
        return kLevelOffsets.v[Level - 1][s & 0xFF];
}

template <uint32_t Level>
SPAN_INLINE void LevelLiteral(uint8_t* d, const uint8_t* s, uint32_t n)
{
    // Read at call time. The converter must publish the table through PaletteTableScope before any
    // level span runs, because it is null outside a call.
    const uint8_t* p = g_RegistryPaletteTable;
    for (uint32_t k = 0; k < n; ++k)
        d[k] = p[RowOf<Level>(s[k]) + d[k]];
}

template <uint32_t Level>
SPAN_INLINE void LevelRepeat(uint8_t* d, uint32_t v, uint32_t n)
{
    // A repeat run has one source index, so its row is found once and each destination byte only
    // selects within that row.
    const uint8_t* row = g_RegistryPaletteTable + RowOf<Level>(v);
    for (uint32_t k = 0; k < n; ++k)
        d[k] = row[d[k]];
}

// n counts 16-bit pixels, so the byte offsets step by two.
SPAN_INLINE void AmplifyLiteral(uint8_t* d, const uint8_t* s, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        Store16(d + 2 * k, Amplify565(Load16(d + 2 * k), Load16(s + 2 * k)));
}

SPAN_INLINE void AmplifyRepeat(uint8_t* d, uint32_t v, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        Store16(d + 2 * k, Amplify565(Load16(d + 2 * k), v & 0xFFFF));
}

// The source is ignored: every pixel of an edge run becomes 0xFFFF, which is white in 5-6-5.
SPAN_INLINE void WhiteLiteral(uint8_t* d, const uint8_t*, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        Store16(d + 2 * k, 0xFFFF);
}

SPAN_INLINE void WhiteRepeat(uint8_t* d, uint32_t, uint32_t n) { WhiteLiteral(d, nullptr, n); }

template <uint32_t Level>
void FillLevel(BlendLevelTables& t)
{
    using namespace SpanParts;
    FillRunTime<Literal<&LevelLiteral<Level>>>(t.literal[Level]);
    FillRunTime<Repeat<&LevelRepeat<Level>>>(t.repeat[Level]);
}

} // namespace

// Each channel is looked up on its own, with the destination value as row and the source value as
// column. Green reads bits 6 to 10 of both pixels and drops bit 5.
uint32_t Amplify565(uint32_t d, uint32_t s)
{
    const AmplifyTables& a = Amplify();
    return static_cast<uint32_t>(a.red[((d >> 11) & 31) * 32 + ((s >> 11) & 31)] |
                                 a.green[((d >> 6) & 31) * 32 + ((s >> 6) & 31)] | a.blue[(d & 31) * 32 + (s & 31)]);
}

// Level 0 has no row here because RowOf computes it, so any k outside 1 to 4 gives null.
const uint32_t* GetLevelOffsets(uint32_t k) { return k >= 1 && k <= 4 ? kLevelOffsets.v[k - 1] : nullptr; }

void FillBlendLevelTables(BlendLevelTables& t)
{
    FillLevel<0>(t);
    FillLevel<1>(t);
    FillLevel<2>(t);
    FillLevel<3>(t);
    FillLevel<4>(t);
}

void FillAmplifySpanTables(AmplifySpanTables& t)
{
    using namespace SpanParts;
    // Builds the amplify lookup now rather than on the first span call.
    Amplify();
    FillRunTime<Literal<&AmplifyLiteral>>(t.amplify);
    FillRunTime<Repeat<&AmplifyRepeat>>(t.amplifyRepeat);
    // The SIMD pair holds the same routines as the plain pair.
    FillRunTime<Literal<&AmplifyLiteral>>(t.amplifySimd);
    FillRunTime<Repeat<&AmplifyRepeat>>(t.amplifySimdRepeat);
    FillRunTime<Literal<&WhiteLiteral>>(t.white);
    FillRunTime<Repeat<&WhiteRepeat>>(t.whiteRepeat);
}
