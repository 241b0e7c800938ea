// The whole-row 5-6-5 routines on SSE2, eight pixels per step. The channel expansion tables are
// (v x 1053 + 65) >> 7 for five bits and (v x 259 + 33) >> 6 for six, entry for entry, so the
// lanes compute them; every intermediate fits a 16-bit lane.
#include <emmintrin.h>

#include <cstring>

#include "storefront/blit/Blend565Sse2.h"
#include "storefront/blit/Rows565.h"

namespace {

struct Wide8 {
    __m128i low;   // pixels 0-3 as blue, green, red, 255
    __m128i high;  // pixels 4-7
};

inline Wide8 Expand8(__m128i p)
{
    const __m128i five = _mm_set1_epi16(31);
    const __m128i b5 = _mm_and_si128(p, five);
    const __m128i g6 = _mm_and_si128(_mm_srli_epi16(p, 5), _mm_set1_epi16(63));
    const __m128i r5 = _mm_srli_epi16(p, 11);
    const __m128i mul5 = _mm_set1_epi16(1053), add5 = _mm_set1_epi16(65);
    const __m128i b8 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(b5, mul5), add5), 7);
    const __m128i r8 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(r5, mul5), add5), 7);
    const __m128i g8 = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(g6, _mm_set1_epi16(259)), _mm_set1_epi16(33)), 6);
    const __m128i blueGreen = _mm_or_si128(b8, _mm_slli_epi16(g8, 8));
    const __m128i redAlpha = _mm_or_si128(r8, _mm_set1_epi16(static_cast<short>(0xFF00)));
    return {_mm_unpacklo_epi16(blueGreen, redAlpha), _mm_unpackhi_epi16(blueGreen, redAlpha)};
}

inline __m128i Load8(const uint8_t* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }

} // namespace

namespace Rows565 {

void Expand565To32Sse2(uint8_t* d, const uint8_t* s, uint32_t n)
{
    uint32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const Wide8 w = Expand8(Load8(s + 2 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x), w.low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x + 16), w.high);
    }
    Expand565To32Plain(d + 4 * x, s + 2 * x, n - x);
}

void Expand565To24Sse2(uint8_t* d, const uint8_t* s, uint32_t n)
{
    uint32_t x = 0;
    // Each pixel is stored as four bytes whose last lands on the next pixel's first, which that
    // pixel then writes; so a group runs only while a pixel of this row follows it.
    for (; x + 8 < n; x += 8) {
        const Wide8 w = Expand8(Load8(s + 2 * x));
        uint32_t px[8];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px), w.low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + 4), w.high);
        uint8_t* out = d + 3 * x;
        for (int k = 0; k < 8; ++k)
            std::memcpy(out + 3 * k, &px[k], 4);
    }
    Expand565To24Plain(d + 3 * x, s + 2 * x, n - x);
}

void Blend565Sse2(uint8_t* d, const uint8_t* s, uint32_t n, uint32_t weight)
{
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight & 0xFF));
    uint32_t x = 0;
    for (; x + 8 <= n; x += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * x), Blend565PlainSse2(Load8(s + 2 * x), Load8(d + 2 * x), w));
    Blend565Plain(d + 2 * x, s + 2 * x, n - x, weight);
}

} // namespace Rows565
