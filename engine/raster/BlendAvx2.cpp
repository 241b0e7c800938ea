// The normal and additive blends on AVX2: eight pixels per step, lane for lane the SSE2 forms'
// arithmetic (even and odd bytes in 16-bit lanes; the additive weight is spread with one byte shuffle).
#include <immintrin.h>

#include <cstring>

#include "engine/raster/Raster.h"
#include "engine/raster/RasterForms.h"

#define PELMO_AVX2 __attribute__((target("avx2")))

namespace {

struct Constants {
    __m256i tintEven;  // per pixel: global blue, global red
    __m256i tintOdd;   // per pixel: global green, 0 (the alpha byte takes no source term)
    __m256i alpha32;   // global alpha in every 32-bit lane
    __m256i alpha16;   // global alpha in every 16-bit lane
    __m256i keepOdd;   // per pixel: 255, 256; with weight 0 in the alpha lane, (d x 256) >> 8 keeps d's alpha
    PELMO_AVX2 explicit Constants(const RasterContext& ctx) {
        tintEven = _mm256_set1_epi32(ctx.global[0] | (ctx.global[2] << 16));
        tintOdd = _mm256_set1_epi32(ctx.global[1]);
        alpha32 = _mm256_set1_epi32(ctx.global[3]);
        alpha16 = _mm256_set1_epi16(static_cast<short>(ctx.global[3]));
        keepOdd = _mm256_set1_epi32(255 | (256 << 16));
    }
};

// Per pixel (sA x gA) in each 32-bit lane; the weight a is this >> 8.
PELMO_AVX2 inline __m256i weightProducts(__m256i s, const Constants& k) { return _mm256_mullo_epi16(_mm256_srli_epi32(s, 24), k.alpha32); }

// Eight pixels; false when none changes (all below the weight threshold), leaving d as it is.
PELMO_AVX2 inline bool normal8(__m256i s, __m256i& d, const Constants& k) {
    const __m256i products = weightProducts(s, k);
    const __m256i clear = _mm256_cmpgt_epi32(_mm256_set1_epi32(10 << 8), products);
    const int clearBits = _mm256_movemask_epi8(clear);
    if (clearBits == -1) return false;
    const __m256i a = _mm256_srli_epi32(products, 8);
    const __m256i aa = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    // Each destination byte in the high byte of its lane: the high half of the product with
    // (255 - a) is (d x (255 - a)) >> 8.
    const __m256i dEven = _mm256_slli_epi16(d, 8);
    const __m256i dOdd = _mm256_and_si256(d, _mm256_set1_epi16(static_cast<short>(0xFF00)));
    const __m256i restEven = _mm256_sub_epi16(_mm256_set1_epi16(255), aa);
    const __m256i restOdd = _mm256_sub_epi16(k.keepOdd, a);
    const __m256i even = _mm256_add_epi16(_mm256_mulhi_epu16(dEven, restEven),
                                       _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_and_si256(s, _mm256_set1_epi16(0x00FF)), k.tintEven), aa));
    const __m256i odd = _mm256_add_epi16(_mm256_mulhi_epu16(dOdd, restOdd),
                                      _mm256_mulhi_epu16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), k.tintOdd), a));
    // Both sums stay below 256, so the odd one moves up a byte without spilling.
    const __m256i out = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
    // Always merged: whether a group holds a clear pixel is too random to branch on.
    d = _mm256_blendv_epi8(out, d, clear);
    return true;
}

// Eight pixels; false when every source term is 0 (nothing is added, so nothing is stored).
// (s x g x a) >> 16 is taken as the high half of s x (g x a): g x a fits 16 bits, so the product and
// its shift are the plain form's. The weight a goes to both halves of each pixel's lanes with one
// shuffle, and the odd tint's alpha half is 0, so the alpha byte gains nothing.
PELMO_AVX2 inline bool add8(__m256i s, __m256i& d, const Constants& k) {
    // Each pixel's alpha byte (3, 7, 11, 15 of its 128-bit half) into both of its 16-bit lanes.
    const __m256i spread = _mm256_setr_epi32(static_cast<int>(0x80038003u), static_cast<int>(0x80078007u),
                                             static_cast<int>(0x800B800Bu), static_cast<int>(0x800F800Fu),
                                             static_cast<int>(0x80038003u), static_cast<int>(0x80078007u),
                                             static_cast<int>(0x800B800Bu), static_cast<int>(0x800F800Fu));
    const __m256i sourceAlpha = _mm256_shuffle_epi8(s, spread);
    const __m256i aa = _mm256_srli_epi16(_mm256_mullo_epi16(sourceAlpha, k.alpha16), 8);
    const __m256i weightEven = _mm256_mullo_epi16(aa, k.tintEven);
    const __m256i weightOdd = _mm256_mullo_epi16(aa, k.tintOdd);
    const __m256i termEven = _mm256_mulhi_epu16(_mm256_and_si256(s, _mm256_set1_epi16(0x00FF)), weightEven);
    const __m256i termOdd = _mm256_mulhi_epu16(_mm256_srli_epi16(s, 8), weightOdd);
    const __m256i terms = _mm256_or_si256(termEven, _mm256_slli_epi16(termOdd, 8));
    if (_mm256_testz_si256(terms, terms)) return false;
    d = _mm256_adds_epu8(d, terms);
    return true;
}

// Prefetch: the rows of a large image stream from beyond the core's cache, and asking for both
// streams 512 bytes ahead measured a few per cent faster for the additive blend.
template <bool (*Step)(__m256i, __m256i&, const Constants&), bool Prefetch = false>
PELMO_AVX2 void blendRows(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    if (w <= 0) return;
    const Constants k(ctx);
    for (int y = 0; y < h; ++y, src += sp, dst += dp) {
        int x = 0;
        // Two groups per pass: their loads and multiplies overlap.
        for (; x + 16 <= w; x += 16) {
            if constexpr (Prefetch) {
                _mm_prefetch(reinterpret_cast<const char*>(src + x + 128), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(dst + x + 128), _MM_HINT_T0);
            }
            __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + x));
            __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + x + 8));
            const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
            const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x + 8));
            if (Step(s0, d0, k))
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), d0);
            if (Step(s1, d1, k))
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x + 8), d1);
        }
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
    blendRows<add8, true>(ctx, src, dst, w, h, sp, dp);
}

}  // namespace raster
