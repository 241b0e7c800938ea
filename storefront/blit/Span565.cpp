// 5-6-5 blend span families: the plain truncating forms (13 to 18) and the four-lane forms (19 to 24),
// which blend whole groups of four with the SSE2 step (two groups per register where they can) and the
// last n mod 4 pixels plainly.
#include "storefront/blit/Blend565.h"
#include "storefront/blit/Blend565QuadAvx2.h"
#include "storefront/blit/Blend565Sse2.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/SpanMembers.h"

namespace SpanParts {
namespace {

SPAN_INLINE uint32_t RowWeight(uint32_t c) { return g_CurrentAlphaRow[c & 0xFF] & 0xFF; }

SPAN_INLINE void BlendPixel(uint8_t* d, uint32_t s, uint32_t w) { Store16(d, Blend565Plain(s, Load16(d), w)); }

// Weight sources of the plain families.
enum class Weight { Coverage, RegistryAlpha, Combined };

template <Weight W>
SPAN_INLINE uint32_t PlainWeight(uint32_t c)
{
    if constexpr (W == Weight::Coverage)
        return c & 0xFF;
    else if constexpr (W == Weight::RegistryAlpha)
        return RowWeight(255);
    else
        return RowWeight(c);
}

template <Weight W>
SPAN_INLINE void PlainLiteralCoverage(uint8_t* d, const uint8_t* s, const uint8_t* c, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        BlendPixel(d + 2 * k, Load16(s + 2 * k), PlainWeight<W>(c[k]));
}

template <Weight W>
SPAN_INLINE void PlainRepeatCoverage(uint8_t* d, uint32_t v, uint32_t c, uint32_t n)
{
    uint32_t w = PlainWeight<W>(c);
    for (uint32_t k = 0; k < n; ++k)
        BlendPixel(d + 2 * k, v & 0xFFFF, w);
}

SPAN_INLINE void PlainLiteralAlpha(uint8_t* d, const uint8_t* s, uint32_t n)
{
    uint32_t w = RowWeight(255);
    for (uint32_t k = 0; k < n; ++k)
        BlendPixel(d + 2 * k, Load16(s + 2 * k), w);
}

SPAN_INLINE void PlainRepeatAlpha(uint8_t* d, uint32_t v, uint32_t n)
{
    uint32_t w = RowWeight(255);
    for (uint32_t k = 0; k < n; ++k)
        BlendPixel(d + 2 * k, v & 0xFFFF, w);
}

SPAN_INLINE __m128i Load4(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
SPAN_INLINE void Store4(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
SPAN_INLINE __m128i Load8(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
SPAN_INLINE void Store8(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

SPAN_INLINE __m128i Widen4(const uint8_t* c)
{
    uint32_t word;
    std::memcpy(&word, c, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), _mm_setzero_si128());
}

SPAN_INLINE __m128i Widen8(const uint8_t* c) { return _mm_unpacklo_epi8(Load4(c), _mm_setzero_si128()); }

// Group steps are small and sit in the hottest loops: always folded into their span.
#define SPAN_INLINE_LAMBDA __attribute__((always_inline))

// Runs the four-lane step over the first 4 x (n / 4) pixels, eight lanes per register while eight
// remain (lanes are independent, so that is two groups of four at once). step(k, wide) blends the
// pixels from k on, eight of them when wide is true, four otherwise.
template <typename Step>
SPAN_INLINE uint32_t EachGroup(uint32_t n, Step step)
{
    uint32_t grouped = n & ~3u;
    uint32_t k = 0;
    for (; k + 8 <= grouped; k += 8)
        step(k, true);
    if (k < grouped)
        step(k, false);
    return grouped;
}

// Families 19 (Coverage) and 23 (Combined: groups take (c x L) >> 8, the tail row[c]).
template <Weight W>
SPAN_INLINE void QuadLiteralCoverage(uint8_t* d, const uint8_t* s, const uint8_t* c, uint32_t n)
{
    __m128i level = _mm_setzero_si128();
    if constexpr (W == Weight::Combined)
        level = _mm_set1_epi16(static_cast<short>(RowWeight(255)));
    uint32_t grouped = EachGroup(n, [&](uint32_t k, bool wide) SPAN_INLINE_LAMBDA {
        __m128i w = wide ? Widen8(c + k) : Widen4(c + k);
        if constexpr (W == Weight::Combined)
            w = _mm_srli_epi16(_mm_mullo_epi16(w, level), 8);
        if (wide)
            Store8(d + 2 * k, Blend565QuadSse2(Load8(s + 2 * k), Load8(d + 2 * k), w));
        else
            Store4(d + 2 * k, Blend565QuadSse2(Load4(s + 2 * k), Load4(d + 2 * k), w));
    });
    for (uint32_t k = grouped; k < n; ++k)
        BlendPixel(d + 2 * k, Load16(s + 2 * k), PlainWeight<W>(c[k]));
}

// Families 20 (Coverage) and 24 (Combined): one weight for the whole run.
template <Weight W>
SPAN_INLINE void QuadRepeatCoverage(uint8_t* d, uint32_t v, uint32_t c, uint32_t n)
{
    uint32_t weight = PlainWeight<W>(c);
    __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    __m128i s = _mm_set1_epi16(static_cast<short>(v & 0xFFFF));
    uint32_t grouped = EachGroup(n, [&](uint32_t k, bool wide) SPAN_INLINE_LAMBDA {
        if (wide)
            Store8(d + 2 * k, Blend565QuadSse2(s, Load8(d + 2 * k), w));
        else
            Store4(d + 2 * k, Blend565QuadSse2(s, Load4(d + 2 * k), w));
    });
    for (uint32_t k = grouped; k < n; ++k)
        BlendPixel(d + 2 * k, v & 0xFFFF, weight);
}

SPAN_INLINE void QuadLiteralAlpha(uint8_t* d, const uint8_t* s, uint32_t n)
{
    uint32_t weight = RowWeight(255);
    __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    if (n >= 16 && g_QuadSpansWide) {
        Blend565QuadRunAvx2(d, s, n, weight);
        return;
    }
    uint32_t grouped = EachGroup(n, [&](uint32_t k, bool wide) SPAN_INLINE_LAMBDA {
        if (wide)
            Store8(d + 2 * k, Blend565QuadSse2(Load8(s + 2 * k), Load8(d + 2 * k), w));
        else
            Store4(d + 2 * k, Blend565QuadSse2(Load4(s + 2 * k), Load4(d + 2 * k), w));
    });
    for (uint32_t k = grouped; k < n; ++k)
        BlendPixel(d + 2 * k, Load16(s + 2 * k), weight);
}

SPAN_INLINE void QuadRepeatAlpha(uint8_t* d, uint32_t v, uint32_t n) { QuadRepeatCoverage<Weight::RegistryAlpha>(d, v, 0, n); }

} // namespace

void Fill565Families(StaticSpanTables& t)
{
    FillStatic<LiteralCoverage<&PlainLiteralCoverage<Weight::Coverage>>>(t.f13);
    FillStatic<RepeatCoverage<&PlainRepeatCoverage<Weight::Coverage>>>(t.f14);
    FillStatic<Literal<&PlainLiteralAlpha>>(t.f15);
    FillStatic<Repeat<&PlainRepeatAlpha>>(t.f16);
    FillStatic<LiteralCoverage<&PlainLiteralCoverage<Weight::Combined>>>(t.f17);
    FillStatic<RepeatCoverage<&PlainRepeatCoverage<Weight::Combined>>>(t.f18);
    FillStatic<LiteralCoverage<&QuadLiteralCoverage<Weight::Coverage>>>(t.f19);
    FillStatic<RepeatCoverage<&QuadRepeatCoverage<Weight::Coverage>>>(t.f20);
    FillStatic<Literal<&QuadLiteralAlpha>>(t.f21);
    FillStatic<Repeat<&QuadRepeatAlpha>>(t.f22);
    FillStatic<LiteralCoverage<&QuadLiteralCoverage<Weight::Combined>>>(t.f23);
    FillStatic<RepeatCoverage<&QuadRepeatCoverage<Weight::Combined>>>(t.f24);
}

} // namespace SpanParts
