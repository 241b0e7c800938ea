// The four-lane 5-6-5 blend step on sixteen AVX2 lanes, lane for lane the SSE2 step (Blend565QuadSse2);
// for code built with AVX2 enabled on the function.
#pragma once

#include <immintrin.h>

// Blends sixteen 5-6-5 pixels of s over d, one pixel per 16-bit lane, with a weight w per lane.
// Green uses the top six bits of w, and red and blue use its top five.
__attribute__((target("avx2"), always_inline)) inline __m256i Blend565Step16(__m256i s, __m256i d, __m256i w)
{
    const __m256i blueMask = _mm256_set1_epi16(0x001F);
    const __m256i greenField = _mm256_set1_epi16(0x07E0);
    const __m256i greenTimes16 = _mm256_set1_epi16(0x03F0);
    // With w at most 255, kG runs 0 to 63 and kRB runs 0 to 31. So cG and cRB stay non-negative,
    // and each pair of weights sums to 63 or 31.
    const __m256i kG = _mm256_srli_epi16(w, 2);
    const __m256i kRB = _mm256_srli_epi16(kG, 1);
    const __m256i cG = _mm256_sub_epi16(_mm256_set1_epi16(0x003F), kG);
    const __m256i cRB = _mm256_sub_epi16(blueMask, kRB);

    // Shifting right by one and masking with 0x03F0 leaves green times 16, so the weighted sum
    // fits a 16-bit lane: 63 x 16 x 63 + 512 = 64,016.
    const __m256i gS = _mm256_and_si256(_mm256_srli_epi16(s, 1), greenTimes16);
    const __m256i gD = _mm256_and_si256(_mm256_srli_epi16(d, 1), greenTimes16);
    const __m256i x = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(gS, kG), _mm256_mullo_epi16(gD, cG)),
                                       _mm256_set1_epi16(0x0200));
    // (x + x >> 6) >> 5 divides by about 63 and lands green in its field. For green 63 at w = 255,
    // x = 64,016, the sum is 65,016, the shift gives 2,031 and the mask gives 2,016, which is 63
    // << 5.
    const __m256i green = _mm256_and_si256(_mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 6)), 5), greenField);

    const __m256i y = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, blueMask), kRB),
                                                        _mm256_mullo_epi16(_mm256_and_si256(d, blueMask), cRB)),
                                       _mm256_set1_epi16(0x0010));
    // This is the same division for weights summing to 31. y is at most 31 x 31 + 16 = 977, so the
    // result stays below 32 and needs no mask; red repeats this on its top five bits.
    const __m256i blue = _mm256_srli_epi16(_mm256_add_epi16(y, _mm256_srli_epi16(y, 5)), 5);

    const __m256i z = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 11), kRB), _mm256_mullo_epi16(_mm256_srli_epi16(d, 11), cRB)),
        _mm256_set1_epi16(0x0010));
    const __m256i red = _mm256_slli_epi16(_mm256_srli_epi16(_mm256_add_epi16(z, _mm256_srli_epi16(z, 5)), 5), 11);

    return _mm256_or_si256(_mm256_or_si256(blue, green), red);
}

