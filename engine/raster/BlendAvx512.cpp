// The normal and additive blends on AVX-512 (foundation and byte-word): sixteen pixels per step, lane
// for lane the SSE2 and AVX2 forms' arithmetic; a row's last pixels go through masked loads and stores.
// GCC 12's 512-bit shift intrinsics start from a deliberately undefined register that its own
// uninitialised-use check then reports; the values are never read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "engine/raster/Raster.h"
#include "engine/raster/RasterForms.h"

#define PELMO_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace {

struct Constants {
    __m512i tintEven;  // per pixel: global blue, global red
    __m512i tintOdd;   // per pixel: global green, 0 (the alpha byte takes no source term)
    __m512i alpha32;   // global alpha in every 32-bit lane
    __m512i alpha16;   // global alpha in every 16-bit lane
    __m512i keepOdd;   // per pixel: 255, 256; with weight 0 in the alpha lane, (d x 256) >> 8 keeps d's alpha
    PELMO_AVX512 explicit Constants(const RasterContext& ctx) {
        tintEven = _mm512_set1_epi32(ctx.global[0] | (ctx.global[2] << 16));
        tintOdd = _mm512_set1_epi32(ctx.global[1]);
        alpha32 = _mm512_set1_epi32(ctx.global[3]);
        alpha16 = _mm512_set1_epi16(static_cast<short>(ctx.global[3]));
        keepOdd = _mm512_set1_epi32(255 | (256 << 16));
    }
};

// Sixteen pixels; answers the mask of the pixels that change (0 when all are below the weight
// threshold), with their new values in d.
PELMO_AVX512 inline __mmask16 normal16(__m512i s, __m512i& d, const Constants& k) {
    // Per pixel (sA x gA) in each 32-bit lane; the weight a is this >> 8.
    const __m512i products = _mm512_mullo_epi16(_mm512_srli_epi32(s, 24), k.alpha32);
    const __mmask16 drawn = _mm512_cmpge_epi32_mask(products, _mm512_set1_epi32(10 << 8));
    if (drawn == 0) return 0;
    const __m512i a = _mm512_srli_epi32(products, 8);
    const __m512i aa = _mm512_or_si512(a, _mm512_slli_epi32(a, 16));
    // Each destination byte in the high byte of its lane: the high half of the product with
    // (255 - a) is (d x (255 - a)) >> 8.
    const __m512i dEven = _mm512_slli_epi16(d, 8);
    const __m512i dOdd = _mm512_and_si512(d, _mm512_set1_epi16(static_cast<short>(0xFF00)));
    const __m512i restEven = _mm512_sub_epi16(_mm512_set1_epi16(255), aa);
    const __m512i restOdd = _mm512_sub_epi16(k.keepOdd, a);
    const __m512i even = _mm512_add_epi16(
        _mm512_mulhi_epu16(dEven, restEven),
        _mm512_mulhi_epu16(_mm512_mullo_epi16(_mm512_and_si512(s, _mm512_set1_epi16(0x00FF)), k.tintEven), aa));
    const __m512i odd = _mm512_add_epi16(_mm512_mulhi_epu16(dOdd, restOdd),
                                         _mm512_mulhi_epu16(_mm512_mullo_epi16(_mm512_srli_epi16(s, 8), k.tintOdd), a));
    // Both sums stay below 256, so the odd one moves up a byte without spilling.
    d = _mm512_or_si512(even, _mm512_slli_epi16(odd, 8));
    return drawn;
}

// Sixteen pixels; the mask of those that gain a source term (0 when nothing is added).
// (s x g x a) >> 16 is taken as the high half of s x (g x a), as in the AVX2 form.
PELMO_AVX512 inline __mmask16 add16(__m512i s, __m512i& d, const Constants& k) {
    // Each pixel's alpha byte (3, 7, 11, 15 of its 128-bit quarter) into both of its 16-bit lanes.
    const __m512i spread = _mm512_set4_epi32(static_cast<int>(0x800F800Fu), static_cast<int>(0x800B800Bu),
                                             static_cast<int>(0x80078007u), static_cast<int>(0x80038003u));
    const __m512i sourceAlpha = _mm512_shuffle_epi8(s, spread);
    const __m512i aa = _mm512_srli_epi16(_mm512_mullo_epi16(sourceAlpha, k.alpha16), 8);
    const __m512i weightEven = _mm512_mullo_epi16(aa, k.tintEven);
    const __m512i weightOdd = _mm512_mullo_epi16(aa, k.tintOdd);
    const __m512i termEven = _mm512_mulhi_epu16(_mm512_and_si512(s, _mm512_set1_epi16(0x00FF)), weightEven);
    const __m512i termOdd = _mm512_mulhi_epu16(_mm512_srli_epi16(s, 8), weightOdd);
    const __m512i terms = _mm512_or_si512(termEven, _mm512_slli_epi16(termOdd, 8));
    const __mmask16 added = _mm512_test_epi32_mask(terms, terms);
    if (added == 0) return 0;
    d = _mm512_adds_epu8(d, terms);
    return added;
}

// Only the changed pixels are stored: unchanged ones keep their bytes without a merge, and the
// store skips groups that are wholly clear.
template <__mmask16 (*Step)(__m512i, __m512i&, const Constants&)>
PELMO_AVX512 void blendRows(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    if (w <= 0) return;
    const Constants k(ctx);
    const __mmask16 tail = static_cast<__mmask16>((1u << (w % 16)) - 1u);
    for (int y = 0; y < h; ++y, src += sp, dst += dp) {
        int x = 0;
        for (; x + 16 <= w; x += 16) {
            __m512i d = _mm512_loadu_si512(dst + x);
            const __mmask16 changed = Step(_mm512_loadu_si512(src + x), d, k);
            if (changed == 0xFFFF)
                _mm512_storeu_si512(dst + x, d);
            else if (changed != 0)
                _mm512_mask_storeu_epi32(dst + x, changed, d);
        }
        if (x == w) continue;
        // Lanes outside the mask are neither read nor written.
        __m512i d = _mm512_maskz_loadu_epi32(tail, dst + x);
        const __mmask16 changed = Step(_mm512_maskz_loadu_epi32(tail, src + x), d, k) & tail;
        if (changed != 0) _mm512_mask_storeu_epi32(dst + x, changed, d);
    }
}

}  // namespace

namespace raster {

PELMO_AVX512 void normalAvx512(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp,
                               int dp) {
    blendRows<normal16>(ctx, src, dst, w, h, sp, dp);
}

PELMO_AVX512 void addAvx512(const RasterContext& ctx, const uint32_t* src, uint32_t* dst, int w, int h, int sp, int dp) {
    blendRows<add16>(ctx, src, dst, w, h, sp, dp);
}

}  // namespace raster
