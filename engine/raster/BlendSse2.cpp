// The normal and additive blends on SSE2: four pixels per step with exactly the plain forms' integer
// arithmetic. Each pixel's bytes are split into its even (blue, red) and odd (green, alpha) bytes, one
// per 16-bit lane, so no byte shuffles are needed and every product fits an unsigned 16-bit lane.
#include <emmintrin.h>

#include <cstring>

#include "engine/raster/Raster.h"
#include "engine/raster/RasterForms.h"

namespace {

struct Constants {
    __m128i tintEven;  // per pixel: global blue, global red
    __m128i tintOdd;   // per pixel: global green, 0 (the alpha byte takes no source term)
    __m128i alpha32;   // global alpha in every 32-bit lane
    __m128i tint;      // the one global colour channel in the low half of every 32-bit lane (grey tints)
    __m128i keepOdd;   // per pixel: 255, 256; with weight 0 in the alpha lane, (d x 256) >> 8 keeps d's alpha
    explicit Constants(const RasterContext& ctx) {
        tintEven = _mm_set1_epi32(ctx.global[0] | (ctx.global[2] << 16));
        tintOdd = _mm_set1_epi32(ctx.global[1]);
        alpha32 = _mm_set1_epi32(ctx.global[3]);
        tint = _mm_set1_epi32(ctx.global[0]);
        keepOdd = _mm_set1_epi32(255 | (256 << 16));
    }
};

// Per pixel (sA x gA) in each 32-bit lane; the weight a is this >> 8.
inline __m128i weightProducts(__m128i s, const Constants& k) { return _mm_mullo_epi16(_mm_srli_epi32(s, 24), k.alpha32); }

// The source terms (s x g x a) >> 16 of four pixels, put back in their bytes (alpha byte 0).
// a holds each pixel's weight in its low 16-bit half, aa in both halves.
inline __m128i sourceTerms(__m128i s, __m128i a, __m128i aa, const Constants& k) {
    const __m128i even = _mm_and_si128(s, _mm_set1_epi16(0x00FF));
    const __m128i odd = _mm_srli_epi16(s, 8);
    const __m128i termEven = _mm_mulhi_epu16(_mm_mullo_epi16(even, k.tintEven), aa);
    const __m128i termOdd = _mm_mulhi_epu16(_mm_mullo_epi16(odd, k.tintOdd), a);
    return _mm_or_si128(termEven, _mm_slli_epi16(termOdd, 8));
}

// Four pixels; false when none changes (all below the weight threshold), leaving d as it is.
inline bool normal4(__m128i s, __m128i& d, const Constants& k) {
    const __m128i products = weightProducts(s, k);
    const __m128i clear = _mm_cmplt_epi32(products, _mm_set1_epi32(10 << 8));
    const int clearBits = _mm_movemask_epi8(clear);
    if (clearBits == 0xFFFF) return false;
    const __m128i a = _mm_srli_epi32(products, 8);
    const __m128i aa = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    // Each destination byte in the high byte of its lane: the high half of the product with
    // (255 - a) is (d x (255 - a)) >> 8.
    const __m128i dEven = _mm_slli_epi16(d, 8);
    const __m128i dOdd = _mm_and_si128(d, _mm_set1_epi16(static_cast<short>(0xFF00)));
    const __m128i restEven = _mm_sub_epi16(_mm_set1_epi16(255), aa);
    const __m128i restOdd = _mm_sub_epi16(k.keepOdd, a);
    const __m128i even = _mm_add_epi16(_mm_mulhi_epu16(dEven, restEven),
                                       _mm_mulhi_epu16(_mm_mullo_epi16(_mm_and_si128(s, _mm_set1_epi16(0x00FF)), k.tintEven), aa));
    const __m128i odd = _mm_add_epi16(_mm_mulhi_epu16(dOdd, restOdd),
                                      _mm_mulhi_epu16(_mm_mullo_epi16(_mm_srli_epi16(s, 8), k.tintOdd), a));
    // Both sums stay below 256, so the odd one moves up a byte without spilling.
    const __m128i out = _mm_or_si128(even, _mm_slli_epi16(odd, 8));
    // Always merged: whether a group holds a clear pixel is too random to branch on.
    d = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
    return true;
}

// Four pixels; false when every weight is 0 (nothing is added).
inline bool add4(__m128i s, __m128i& d, const Constants& k) {
    const __m128i products = weightProducts(s, k);
    const __m128i none = _mm_cmplt_epi32(products, _mm_set1_epi32(1 << 8));
    if (_mm_movemask_epi8(none) == 0xFFFF) return false;
    const __m128i a = _mm_srli_epi32(products, 8);
    const __m128i aa = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    d = _mm_adds_epu8(d, sourceTerms(s, a, aa, k));
    return true;
}

// The same for a grey tint (blue, green and red of the global colour equal): (s x g x a) >> 16 taken
// as s x (g x a) >> 16, one weight per pixel for all three channels, one multiply fewer per group.
inline bool add4Grey(__m128i s, __m128i& d, const Constants& k) {
    const __m128i products = weightProducts(s, k);
    const __m128i none = _mm_cmplt_epi32(products, _mm_set1_epi32(1 << 8));
    if (_mm_movemask_epi8(none) == 0xFFFF) return false;
    // g x a in the low half of each lane; the odd lanes' high halves stay 0, so alpha gains nothing.
    const __m128i weight = _mm_mullo_epi16(_mm_srli_epi32(products, 8), k.tint);
    const __m128i both = _mm_or_si128(weight, _mm_slli_epi32(weight, 16));
    const __m128i termEven = _mm_mulhi_epu16(_mm_and_si128(s, _mm_set1_epi16(0x00FF)), both);
    const __m128i termOdd = _mm_mulhi_epu16(_mm_srli_epi16(s, 8), weight);
    d = _mm_adds_epu8(d, _mm_or_si128(termEven, _mm_slli_epi16(termOdd, 8)));
    return true;
}

template <bool (*Step)(__m128i, __m128i&, const Constants&)>
void blendRows(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    if (w <= 0) return;
    const Constants k(ctx);
    for (int y = 0; y < h; ++y, src += sp, dst += dp) {
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
            if (Step(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), d, k))
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), d);
        }
        if (x == w) continue;
        // The last one to three pixels go through the same step in a scratch group.
        const size_t n = static_cast<size_t>(w - x);
        uint32_t s4[4] = {}, d4[4] = {};
        std::memcpy(s4, src + x, n * 4);
        std::memcpy(d4, dst + x, n * 4);
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d4));
        if (!Step(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s4)), d, k)) continue;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d4), d);
        std::memcpy(dst + x, d4, n * 4);
    }
}

}  // namespace

namespace raster {

void normalSse2(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    blendRows<normal4>(ctx, src, dst, w, h, sp, dp);
}

void addSse2(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    if (ctx.global[0] == ctx.global[1] && ctx.global[1] == ctx.global[2])
        blendRows<add4Grey>(ctx, src, dst, w, h, sp, dp);
    else
        blendRows<add4>(ctx, src, dst, w, h, sp, dp);
}

}  // namespace raster
