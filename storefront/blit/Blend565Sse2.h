// The 5-6-5 blend steps on SSE2 16-bit lanes: the four-lane rounding step and the plain truncating blend.
#pragma once

#include <emmintrin.h>

// Lanes are independent; every intermediate fits an unsigned 16-bit lane (green at most
// 16 x 63 x 63 + 512 before the fold, red and blue at most 31 x 31 + 16).
inline __attribute__((always_inline)) __m128i Blend565QuadSse2(__m128i s, __m128i d, __m128i w)
{
    const __m128i blueMask = _mm_set1_epi16(0x001F);
    const __m128i greenField = _mm_set1_epi16(0x07E0);
    const __m128i greenTimes16 = _mm_set1_epi16(0x03F0);
    const __m128i roundRB = _mm_set1_epi16(0x0010);
    const __m128i roundG = _mm_set1_epi16(0x0200);
    const __m128i sixtyThree = _mm_set1_epi16(0x003F);

    __m128i kG = _mm_srli_epi16(w, 2);
    __m128i kRB = _mm_srli_epi16(kG, 1);
    __m128i cG = _mm_sub_epi16(sixtyThree, kG);
    __m128i cRB = _mm_sub_epi16(blueMask, kRB);

    __m128i gS = _mm_and_si128(_mm_srli_epi16(s, 1), greenTimes16);
    __m128i gD = _mm_and_si128(_mm_srli_epi16(d, 1), greenTimes16);
    __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(gS, kG), _mm_mullo_epi16(gD, cG)), roundG);
    __m128i green = _mm_and_si128(_mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 6)), 5), greenField);

    __m128i y = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, blueMask), kRB), _mm_mullo_epi16(_mm_and_si128(d, blueMask), cRB)),
        roundRB);
    __m128i blue = _mm_srli_epi16(_mm_add_epi16(y, _mm_srli_epi16(y, 5)), 5);

    __m128i z = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(s, 11), kRB), _mm_mullo_epi16(_mm_srli_epi16(d, 11), cRB)), roundRB);
    __m128i red = _mm_slli_epi16(_mm_srli_epi16(_mm_add_epi16(z, _mm_srli_epi16(z, 5)), 5), 11);

    return _mm_or_si128(_mm_or_si128(blue, green), red);
}

// Blend565Plain on every lane, each at its own weight (0-255): d + floor((s - d) x k / 32 or / 64) per
// channel. Differences and products stay within +-63 x 63, and the arithmetic shift floors as the
// plain form's does.
inline __attribute__((always_inline)) __m128i Blend565PlainSse2(__m128i s, __m128i d, __m128i w)
{
    const __m128i five = _mm_set1_epi16(31), six = _mm_set1_epi16(63);
    const __m128i kG = _mm_srli_epi16(w, 2);
    const __m128i kRB = _mm_srli_epi16(w, 3);
    const __m128i dr = _mm_srli_epi16(d, 11);
    const __m128i dg = _mm_and_si128(_mm_srli_epi16(d, 5), six);
    const __m128i db = _mm_and_si128(d, five);
    const __m128i r = _mm_add_epi16(dr, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(s, 11), dr), kRB), 5));
    const __m128i g =
        _mm_add_epi16(dg, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(_mm_srli_epi16(s, 5), six), dg), kG), 6));
    const __m128i b = _mm_add_epi16(db, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(s, five), db), kRB), 5));
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
}
