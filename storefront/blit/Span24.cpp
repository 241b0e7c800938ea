// 24-bit blend span families (27 to 32): each byte d + trunc((s - d) x w / 256).
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/SpanMembers.h"

namespace SpanParts {
namespace {

SPAN_INLINE uint8_t Blend8(uint32_t s, uint32_t d, uint32_t w)
{
    int32_t diff = static_cast<int32_t>(s) - static_cast<int32_t>(d);
    return static_cast<uint8_t>(static_cast<int32_t>(d) + diff * static_cast<int32_t>(w) / 256);
}

SPAN_INLINE void BlendPixel24(uint8_t* d, const uint8_t* s, uint32_t w)
{
    d[0] = Blend8(s[0], d[0], w);
    d[1] = Blend8(s[1], d[1], w);
    d[2] = Blend8(s[2], d[2], w);
}

SPAN_INLINE void BlendValue24(uint8_t* d, uint32_t v, uint32_t w)
{
    d[0] = Blend8(v & 0xFF, d[0], w);
    d[1] = Blend8((v >> 8) & 0xFF, d[1], w);
    d[2] = Blend8((v >> 16) & 0xFF, d[2], w);
}

SPAN_INLINE uint32_t RowWeight(uint32_t c) { return g_CurrentAlphaRow[c & 0xFF] & 0xFF; }

SPAN_INLINE void LiteralAtCoverage(uint8_t* d, const uint8_t* s, const uint8_t* c, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        BlendPixel24(d + 3 * k, s + 3 * k, c[k]);
}

SPAN_INLINE void RepeatAtCoverage(uint8_t* d, uint32_t v, uint32_t c, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        BlendValue24(d + 3 * k, v, c & 0xFF);
}

SPAN_INLINE void LiteralAtAlpha(uint8_t* d, const uint8_t* s, uint32_t n)
{
    uint32_t w = RowWeight(255);
    for (uint32_t k = 0; k < n; ++k)
        BlendPixel24(d + 3 * k, s + 3 * k, w);
}

SPAN_INLINE void RepeatAtAlpha(uint8_t* d, uint32_t v, uint32_t n)
{
    uint32_t w = RowWeight(255);
    for (uint32_t k = 0; k < n; ++k)
        BlendValue24(d + 3 * k, v, w);
}

SPAN_INLINE void LiteralCombined(uint8_t* d, const uint8_t* s, const uint8_t* c, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        BlendPixel24(d + 3 * k, s + 3 * k, RowWeight(c[k]));
}

SPAN_INLINE void RepeatCombined(uint8_t* d, uint32_t v, uint32_t c, uint32_t n)
{
    uint32_t w = RowWeight(c);
    for (uint32_t k = 0; k < n; ++k)
        BlendValue24(d + 3 * k, v, w);
}

} // namespace

void Fill24Families(StaticSpanTables& t)
{
    FillStatic<LiteralCoverage<&LiteralAtCoverage>>(t.f27);
    FillStatic<RepeatCoverage<&RepeatAtCoverage>>(t.f28);
    FillStatic<Literal<&LiteralAtAlpha>>(t.f29);
    FillStatic<Repeat<&RepeatAtAlpha>>(t.f30);
    FillStatic<LiteralCoverage<&LiteralCombined>>(t.f31);
    FillStatic<RepeatCoverage<&RepeatCombined>>(t.f32);
}

} // namespace SpanParts
