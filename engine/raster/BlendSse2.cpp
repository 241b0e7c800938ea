// The normal and additive blends on SSE2: four pixels per step, each pixel's channels in 16-bit lanes,
// with exactly the plain forms' integer arithmetic (every product fits an unsigned 16-bit lane).
#include <emmintrin.h>

#include <cstring>

#include "engine/raster/Raster.h"
#include "engine/raster/RasterForms.h"

namespace {

struct Constants {
    __m128i tint;      // per pixel: blue, green, red global bytes, 0 in the alpha lane
    __m128i alpha16;   // global alpha in every 16-bit lane
    __m128i alpha32;   // global alpha in every 32-bit lane
    __m128i keep;      // 255 in colour lanes, 256 in the alpha lane: (d x 256) >> 8 keeps d's alpha
    __m128i colour;    // all ones in colour lanes, 0 in the alpha lane
    explicit Constants(const RasterContext& ctx) {
        const short g0 = ctx.global[0], g1 = ctx.global[1], g2 = ctx.global[2];
        tint = _mm_setr_epi16(g0, g1, g2, 0, g0, g1, g2, 0);
        alpha16 = _mm_set1_epi16(static_cast<short>(ctx.global[3]));
        alpha32 = _mm_set1_epi32(ctx.global[3]);
        keep = _mm_setr_epi16(255, 255, 255, 256, 255, 255, 255, 256);
        colour = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    }
};

// Per pixel (sA x gA) in each 32-bit lane; the weight a is this >> 8.
inline __m128i weightProducts(__m128i s, const Constants& k) { return _mm_mullo_epi16(_mm_srli_epi32(s, 24), k.alpha32); }

// Two pixels widened to 16-bit lanes: the weight a = (sA x gA) >> 8 in all four lanes of each pixel.
inline __m128i weights(__m128i s16, const Constants& k) {
    const __m128i sA = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    return _mm_srli_epi16(_mm_mullo_epi16(sA, k.alpha16), 8);
}

// (s x g x a) >> 16 per colour lane, 0 in the alpha lane.
inline __m128i sourceTerm(__m128i s16, __m128i a, const Constants& k) {
    return _mm_mulhi_epu16(_mm_mullo_epi16(s16, k.tint), a);
}

inline __m128i normalHalf(__m128i s16, __m128i d16, const Constants& k) {
    const __m128i a = weights(s16, k);
    const __m128i rest = _mm_sub_epi16(k.keep, _mm_and_si128(a, k.colour));
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(d16, rest), 8), sourceTerm(s16, a, k));
}

// Four pixels; false when none changes (all below the weight threshold), leaving d as it is.
inline bool normal4(__m128i s, __m128i& d, const Constants& k) {
    const __m128i clear = _mm_cmplt_epi32(weightProducts(s, k), _mm_set1_epi32(10 << 8));
    const int clearBits = _mm_movemask_epi8(clear);
    if (clearBits == 0xFFFF) return false;
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = normalHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), k);
    const __m128i hi = normalHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), k);
    const __m128i out = _mm_packus_epi16(lo, hi);
    d = clearBits == 0 ? out : _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out));
    return true;
}

// Four pixels; false when every weight is 0 (nothing is added).
inline bool add4(__m128i s, __m128i& d, const Constants& k) {
    const __m128i none = _mm_cmplt_epi32(weightProducts(s, k), _mm_set1_epi32(1 << 8));
    if (_mm_movemask_epi8(none) == 0xFFFF) return false;
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(s, zero);
    const __m128i hi = _mm_unpackhi_epi8(s, zero);
    const __m128i terms = _mm_packus_epi16(sourceTerm(lo, weights(lo, k), k), sourceTerm(hi, weights(hi, k), k));
    d = _mm_adds_epu8(d, terms);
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
    blendRows<add4>(ctx, src, dst, w, h, sp, dp);
}

}  // namespace raster
