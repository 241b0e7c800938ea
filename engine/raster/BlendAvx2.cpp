// The normal and additive blends on AVX2: eight pixels per step, the same 16-bit lane arithmetic as the
// SSE2 forms (widening and packing stay within each 128-bit half, so pixel order is kept).
#include <immintrin.h>

#include <cstring>

#include "engine/raster/Raster.h"
#include "engine/raster/RasterForms.h"

#define PELMO_AVX2 __attribute__((target("avx2")))

namespace {

struct Constants {
    __m256i tint;     // per pixel: blue, green, red global bytes, 0 in the alpha lane
    __m256i alpha16;  // global alpha in every 16-bit lane
    __m256i alpha32;  // global alpha in every 32-bit lane
    __m256i keep;     // 255 in colour lanes, 256 in the alpha lane: (d x 256) >> 8 keeps d's alpha
    __m256i colour;   // all ones in colour lanes, 0 in the alpha lane
};

PELMO_AVX2 Constants constantsOf(const RasterContext& ctx) {
    const short g0 = ctx.global[0], g1 = ctx.global[1], g2 = ctx.global[2];
    Constants k;
    k.tint = _mm256_setr_epi16(g0, g1, g2, 0, g0, g1, g2, 0, g0, g1, g2, 0, g0, g1, g2, 0);
    k.alpha16 = _mm256_set1_epi16(static_cast<short>(ctx.global[3]));
    k.alpha32 = _mm256_set1_epi32(ctx.global[3]);
    k.keep = _mm256_setr_epi16(255, 255, 255, 256, 255, 255, 255, 256, 255, 255, 255, 256, 255, 255, 255, 256);
    k.colour = _mm256_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0);
    return k;
}

PELMO_AVX2 inline __m256i weightProducts(__m256i s, const Constants& k) {
    return _mm256_mullo_epi16(_mm256_srli_epi32(s, 24), k.alpha32);
}

PELMO_AVX2 inline __m256i weights(__m256i s16, const Constants& k) {
    const __m256i sA = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
    return _mm256_srli_epi16(_mm256_mullo_epi16(sA, k.alpha16), 8);
}

PELMO_AVX2 inline __m256i sourceTerm(__m256i s16, __m256i a, const Constants& k) {
    return _mm256_mulhi_epu16(_mm256_mullo_epi16(s16, k.tint), a);
}

PELMO_AVX2 inline __m256i normalHalf(__m256i s16, __m256i d16, const Constants& k) {
    const __m256i a = weights(s16, k);
    const __m256i rest = _mm256_sub_epi16(k.keep, _mm256_and_si256(a, k.colour));
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(d16, rest), 8), sourceTerm(s16, a, k));
}

PELMO_AVX2 inline bool normal8(__m256i s, __m256i& d, const Constants& k) {
    const __m256i clear = _mm256_cmpgt_epi32(_mm256_set1_epi32(10 << 8), weightProducts(s, k));
    const int clearBits = _mm256_movemask_epi8(clear);
    if (clearBits == -1) return false;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = normalHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), k);
    const __m256i hi = normalHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), k);
    const __m256i out = _mm256_packus_epi16(lo, hi);
    d = clearBits == 0 ? out : _mm256_blendv_epi8(out, d, clear);
    return true;
}

PELMO_AVX2 inline bool add8(__m256i s, __m256i& d, const Constants& k) {
    const __m256i none = _mm256_cmpgt_epi32(_mm256_set1_epi32(1 << 8), weightProducts(s, k));
    if (_mm256_movemask_epi8(none) == -1) return false;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_unpacklo_epi8(s, zero);
    const __m256i hi = _mm256_unpackhi_epi8(s, zero);
    const __m256i terms =
        _mm256_packus_epi16(sourceTerm(lo, weights(lo, k), k), sourceTerm(hi, weights(hi, k), k));
    d = _mm256_adds_epu8(d, terms);
    return true;
}

template <bool (*Step)(__m256i, __m256i&, const Constants&)>
PELMO_AVX2 void blendRows(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    if (w <= 0) return;
    const Constants k = constantsOf(ctx);
    for (int y = 0; y < h; ++y, src += sp, dst += dp) {
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + x));
            if (Step(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x)), d, k))
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), d);
        }
        if (x == w) continue;
        // The last one to seven pixels go through the same step in a scratch group.
        const size_t n = static_cast<size_t>(w - x);
        uint32_t s8[8] = {}, d8[8] = {};
        std::memcpy(s8, src + x, n * 4);
        std::memcpy(d8, dst + x, n * 4);
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d8));
        if (!Step(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s8)), d, k)) continue;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d8), d);
        std::memcpy(dst + x, d8, n * 4);
    }
}

}  // namespace

namespace raster {

PELMO_AVX2 void normalAvx2(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    blendRows<normal8>(ctx, src, dst, w, h, sp, dp);
}

PELMO_AVX2 void addAvx2(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    blendRows<add8>(ctx, src, dst, w, h, sp, dp);
}

}  // namespace raster
