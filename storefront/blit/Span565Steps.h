// The 5-6-5 blend steps of the span families at a pixel's own weight: plain per pixel, and the
// four-lane forms that blend whole groups of four with the SSE2 step and the last n mod 4 pixels plainly.
// Shared by the span tables and the in-line whole-row decoders.
#pragma once

#include <emmintrin.h>

#include <cstring>

#include "storefront/blit/Blend565.h"
#include "storefront/blit/Blend565Sse2.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/SpanMembers.h"

namespace SpanParts {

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

// The last one to three pixels of a run (its n mod 4 tail) at their own weights, in lanes: the plain
// blend's bytes. Only the tail's pixels are read and written.
SPAN_INLINE __m128i LoadTail(const uint8_t* p, uint32_t t)
{
    if (t == 1)
        return _mm_cvtsi32_si128(static_cast<int>(Load16(p)));
    uint32_t head;
    std::memcpy(&head, p, 4);
    const __m128i lanes = _mm_cvtsi32_si128(static_cast<int>(head));
    return t == 2 ? lanes : _mm_insert_epi16(lanes, static_cast<int>(Load16(p + 4)), 2);
}

SPAN_INLINE void StoreTail(uint8_t* p, __m128i lanes, uint32_t t)
{
    if (t == 1) {
        Store16(p, static_cast<uint32_t>(_mm_cvtsi128_si32(lanes)));
        return;
    }
    const uint32_t head = static_cast<uint32_t>(_mm_cvtsi128_si32(lanes));
    std::memcpy(p, &head, 4);
    if (t == 3)
        Store16(p + 4, static_cast<uint32_t>(_mm_extract_epi16(lanes, 2)));
}

SPAN_INLINE __m128i WidenTail(const uint8_t* c, uint32_t t)
{
    uint32_t bytes = c[0];
    if (t > 1)
        bytes |= static_cast<uint32_t>(c[1]) << 8;
    if (t > 2)
        bytes |= static_cast<uint32_t>(c[2]) << 16;
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), _mm_setzero_si128());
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
    if (grouped == n)
        return;
    if constexpr (W == Weight::Coverage) {
        const uint32_t t = n - grouped;
        uint8_t* at = d + 2 * grouped;
        StoreTail(at, Blend565PlainSse2(LoadTail(s + 2 * grouped, t), LoadTail(at, t), WidenTail(c + grouped, t)), t);
    } else {
        for (uint32_t k = grouped; k < n; ++k)
            BlendPixel(d + 2 * k, Load16(s + 2 * k), PlainWeight<W>(c[k]));
    }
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
    if (grouped == n)
        return;
    const uint32_t t = n - grouped;
    uint8_t* at = d + 2 * grouped;
    StoreTail(at, Blend565PlainSse2(s, LoadTail(at, t), w), t);
}

} // namespace SpanParts
