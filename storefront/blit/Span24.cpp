// 24-bit blend span families (27 to 32): each byte d + trunc((s - d) x w / 256); the same bodies with a
// 4-byte destination step fill the run-time tables of 24-bit sources drawn into 32-bit frames.
#include "storefront/blit/Blend565.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/SpanMembers.h"

namespace SpanParts {
namespace {

// Narrows the per-byte blend from BlendByte to one byte; every colour byte of every pixel passes
// through it.
SPAN_INLINE uint8_t Blend8(uint32_t s, uint32_t d, uint32_t w) { return BlendByte(s, d, w); }

// Blends one 3-byte source pixel into the first three bytes at d at one weight; d[3] is never
// touched, so with a 4-byte step the fourth destination byte keeps its value.
SPAN_INLINE void BlendPixel24(uint8_t* d, const uint8_t* s, uint32_t w)
{
    d[0] = Blend8(s[0], d[0], w);
    d[1] = Blend8(s[1], d[1], w);
    d[2] = Blend8(s[2], d[2], w);
}

// Splits a repeat value little-endian: for v = 0x112233, byte 0 takes 0x33, byte 1 takes 0x22 and
// byte 2 takes 0x11. Bits above 23 are dropped.
SPAN_INLINE void BlendValue24(uint8_t* d, uint32_t v, uint32_t w)
{
    d[0] = Blend8(v & 0xFF, d[0], w);
    d[1] = Blend8((v >> 8) & 0xFF, d[1], w);
    d[2] = Blend8((v >> 16) & 0xFF, d[2], w);
}

// Maps a coverage byte through the current row table. Only the low byte of c indexes it, and only
// the low byte of the entry becomes the weight.
SPAN_INLINE uint32_t RowWeight(uint32_t c) { return g_CurrentAlphaRow[c & 0xFF] & 0xFF; }

// Step is the destination stride: 3 for 24-bit frames, 4 for 32-bit frames. The source stride
// stays 3, and each pixel takes its own coverage byte as its weight.
template <uint32_t Step>
SPAN_INLINE void LiteralAtCoverage(uint8_t* d, const uint8_t* s, const uint8_t* c, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        BlendPixel24(d + Step * k, s + 3 * k, c[k]);
}

template <uint32_t Step>
SPAN_INLINE void RepeatAtCoverage(uint8_t* d, uint32_t v, uint32_t c, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        BlendValue24(d + Step * k, v, c & 0xFF);
}

template <uint32_t Step>
SPAN_INLINE void LiteralAtAlpha(uint8_t* d, const uint8_t* s, uint32_t n)
{
    // The weight is read once, before the loop, from the table's full-coverage entry, so the whole
    // run shares it.
    uint32_t w = RowWeight(255);
    for (uint32_t k = 0; k < n; ++k)
        BlendPixel24(d + Step * k, s + 3 * k, w);
}

template <uint32_t Step>
SPAN_INLINE void RepeatAtAlpha(uint8_t* d, uint32_t v, uint32_t n)
{
    uint32_t w = RowWeight(255);
    for (uint32_t k = 0; k < n; ++k)
        BlendValue24(d + Step * k, v, w);
}

template <uint32_t Step>
SPAN_INLINE void LiteralCombined(uint8_t* d, const uint8_t* s, const uint8_t* c, uint32_t n)
{
    // Combined weight: each pixel's coverage byte goes through the row table, one lookup per
    // pixel.
    for (uint32_t k = 0; k < n; ++k)
        BlendPixel24(d + Step * k, s + 3 * k, RowWeight(c[k]));
}

template <uint32_t Step>
SPAN_INLINE void RepeatCombined(uint8_t* d, uint32_t v, uint32_t c, uint32_t n)
{
    uint32_t w = RowWeight(c);
    for (uint32_t k = 0; k < n; ++k)
        BlendValue24(d + Step * k, v, w);
}

// Colour bytes 0 to 2 of each 4-byte destination pixel; byte 3 is left as it was.
SPAN_INLINE void CopyInto32(uint8_t* d, const uint8_t* s, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        std::memcpy(d + 4 * k, s + 3 * k, 3);
}

SPAN_INLINE void FillInto32(uint8_t* d, uint32_t v, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k) {
        d[4 * k] = static_cast<uint8_t>(v);
        d[4 * k + 1] = static_cast<uint8_t>(v >> 8);
        d[4 * k + 2] = static_cast<uint8_t>(v >> 16);
    }
}

} // namespace

// Fills the run-time 24-to-32 tables with the Step-4 bodies. FillRunTime puts the general routine
// in all 64 entries, and the copy and fill bodies write only colour bytes 0 to 2.
void Fill24To32Tables(RunTimeSpanTables& t)
{
    FillRunTime<Literal<&CopyInto32>>(t.rgb24To32);
    FillRunTime<Repeat<&FillInto32>>(t.rgb24To32Repeat);
    FillRunTime<LiteralCoverage<&LiteralAtCoverage<4>>>(t.rgb24To32Coverage);
    FillRunTime<RepeatCoverage<&RepeatAtCoverage<4>>>(t.rgb24To32RepeatCoverage);
    FillRunTime<Literal<&LiteralAtAlpha<4>>>(t.rgb24To32Alpha);
    FillRunTime<Repeat<&RepeatAtAlpha<4>>>(t.rgb24To32AlphaRepeat);
    FillRunTime<LiteralCoverage<&LiteralCombined<4>>>(t.rgb24To32Combined);
    FillRunTime<RepeatCoverage<&RepeatCombined<4>>>(t.rgb24To32CombinedRepeat);
}

// Fills families 27 to 32 with Step 3 into the static tables. Families 25 and 26 come from
// FillCopyFamilies.
void Fill24Families(StaticSpanTables& t)
{
    FillStatic<LiteralCoverage<&LiteralAtCoverage<3>>>(t.f27);
    FillStatic<RepeatCoverage<&RepeatAtCoverage<3>>>(t.f28);
    FillStatic<Literal<&LiteralAtAlpha<3>>>(t.f29);
    FillStatic<Repeat<&RepeatAtAlpha<3>>>(t.f30);
    FillStatic<LiteralCoverage<&LiteralCombined<3>>>(t.f31);
    FillStatic<RepeatCoverage<&RepeatCombined<3>>>(t.f32);
}

} // namespace SpanParts
