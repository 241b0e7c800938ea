// The whole-row 5-6-5 routines on AVX2, sixteen pixels per step, with the SSE2 forms' lane arithmetic.
// Widening works within each 128-bit half, so the halves are put back in pixel order before storing.
#include <immintrin.h>

#include "storefront/blit/Rows565.h"

// The target attribute lets these functions use AVX2 instructions, so they must only be reached
// after BlitFormAvailable(BlitForm::Avx2) is true, as the selectors check.
#define OMBRISK_AVX2 __attribute__((target("avx2")))

namespace {

struct Wide16 {
    __m256i first;   // pixels 0-7 as blue, green, red, 255
    __m256i second;  // pixels 8-15
};

// Each channel is widened by multiply, add and shift. For example, blue 31 gives (31·1053 + 65) >>
// 7 = 32708 >> 7 = 255, and green 63 gives (63·259 + 33) >> 6 = 16350 >> 6 = 255. Every sum stays
// below 65536, so the logical shift is exact.
OMBRISK_AVX2 inline Wide16 Expand16(__m256i p)
{
    const __m256i b5 = _mm256_and_si256(p, _mm256_set1_epi16(31));
    const __m256i g6 = _mm256_and_si256(_mm256_srli_epi16(p, 5), _mm256_set1_epi16(63));
    const __m256i r5 = _mm256_srli_epi16(p, 11);
    const __m256i mul5 = _mm256_set1_epi16(1053), add5 = _mm256_set1_epi16(65);
    const __m256i b8 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(b5, mul5), add5), 7);
    const __m256i r8 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(r5, mul5), add5), 7);
    const __m256i g8 =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(g6, _mm256_set1_epi16(259)), _mm256_set1_epi16(33)), 6);
    // Each 16-bit lane pairs blue (low byte) with green, and red with 0xFF, so interleaving the
    // two vectors yields blue, green, red, 255 per 32-bit pixel.
    const __m256i blueGreen = _mm256_or_si256(b8, _mm256_slli_epi16(g8, 8));
    const __m256i redAlpha = _mm256_or_si256(r8, _mm256_set1_epi16(static_cast<short>(0xFF00)));
    const __m256i lo = _mm256_unpacklo_epi16(blueGreen, redAlpha);  // pixels 0-3 | 8-11
    const __m256i hi = _mm256_unpackhi_epi16(blueGreen, redAlpha);  // pixels 4-7 | 12-15
    // Selector 0x20 joins the low halves of lo and hi (pixels 0-7), and 0x31 joins their high
    // halves (pixels 8-15).
    return {_mm256_permute2x128_si256(lo, hi, 0x20), _mm256_permute2x128_si256(lo, hi, 0x31)};
}

OMBRISK_AVX2 inline __m256i Load16Px(const uint8_t* s) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)); }

} // namespace

namespace Rows565 {

OMBRISK_AVX2 void Expand565To32Avx2(uint8_t* d, const uint8_t* s, uint32_t n)
{
    uint32_t x = 0;
    // Each step reads 32 source bytes and writes 64 destination bytes in two stores.
    for (; x + 16 <= n; x += 16) {
        const Wide16 w = Expand16(Load16Px(s + 2 * x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * x), w.first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * x + 32), w.second);
    }
    // The remaining 0 to 15 pixels go to the SSE2 form, which passes its own tail to the plain
    // form.
    Expand565To32Sse2(d + 4 * x, s + 2 * x, n - x);
}

OMBRISK_AVX2 void Expand565To24Avx2(uint8_t* d, const uint8_t* s, uint32_t n)
{
    // Four pixels packed to twelve bytes and stored as sixteen: the last four land on the next two
    // pixels, which are written after; so a group runs only while two pixels of this row follow it.
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    uint32_t x = 0;
    // The last 16-byte store reaches four bytes past the group, into pixels x+16 and x+17, so two
    // more pixels must follow. For example, n = 34 runs groups at x = 0 and x = 16 and leaves 2
    // pixels for SSE2, while n = 33 runs only x = 0 and leaves 17.
    for (; x + 18 <= n; x += 16) {
        const Wide16 w = Expand16(Load16Px(s + 2 * x));
        // The four quads hold pixels 0-3, 4-7, 8-11 and 12-15, in row order.
        const __m128i quads[4] = {_mm256_castsi256_si128(w.first), _mm256_extracti128_si256(w.first, 1),
                                  _mm256_castsi256_si128(w.second), _mm256_extracti128_si256(w.second, 1)};
        uint8_t* out = d + 3 * x;
        for (int q = 0; q < 4; ++q)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12 * q), _mm_shuffle_epi8(quads[q], pack));
    }
    Expand565To24Sse2(d + 3 * x, s + 2 * x, n - x);
}

OMBRISK_AVX2 void Blend565Avx2(uint8_t* d, const uint8_t* s, uint32_t n, uint32_t weight)
{
    // The weight is cut to 5 bits for red and blue and 6 bits for green. Each channel becomes d +
    // ((s - d)·k >> shift), an arithmetic shift. For example, weight 255 gives k = 31, so red 0
    // blended toward 31 becomes (31·31) >> 5 = 30.
    const __m256i kRB = _mm256_set1_epi16(static_cast<short>((weight & 0xFF) >> 3));
    const __m256i kG = _mm256_set1_epi16(static_cast<short>((weight & 0xFF) >> 2));
    const __m256i five = _mm256_set1_epi16(31), six = _mm256_set1_epi16(63);
    uint32_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m256i sp = Load16Px(s + 2 * x);
        const __m256i dp = Load16Px(d + 2 * x);
        const __m256i dr = _mm256_srli_epi16(dp, 11);
        const __m256i dg = _mm256_and_si256(_mm256_srli_epi16(dp, 5), six);
        const __m256i db = _mm256_and_si256(dp, five);
        const __m256i r = _mm256_add_epi16(
            dr, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_srli_epi16(sp, 11), dr), kRB), 5));
        const __m256i g = _mm256_add_epi16(
            dg, _mm256_srai_epi16(
                    _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(_mm256_srli_epi16(sp, 5), six), dg), kG), 6));
        const __m256i b = _mm256_add_epi16(
            db, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(sp, five), db), kRB), 5));
        // Each blended channel lies between its two inputs, so the shifted fields never overlap
        // when they are ORed together.
        const __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 11), _mm256_slli_epi16(g, 5)), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * x), out);
    }
    // The remaining pixels go to the SSE2 form with the same weight.
    Blend565Sse2(d + 2 * x, s + 2 * x, n - x, weight);
}

} // namespace Rows565
