// The four-lane 5-6-5 blend step widened to sixteen 16-bit lanes on AVX2, lane for lane the SSE2 step.
#include "storefront/blit/Blend565QuadAvx2.h"

#include <immintrin.h>

#include <cstring>

#include "storefront/blit/Blend565.h"
#include "storefront/blit/Blend565Sse2.h"
#include "storefront/blit/Blend565Step16.h"

#define OMBRISK_AVX2 __attribute__((target("avx2")))

// Written only by WideQuadSpanScope; false outside one.
bool g_QuadSpansWide = false;

// After the sixteen-lane chunks, what is left of grouped is 0, 4, 8 or 12, so one eight-lane and
// one four-lane block finish it: n = 30 gives grouped 28, one chunk (k 16), one eight (k 24), one
// four (k 28), then pixels 28 and 29 plainly.
OMBRISK_AVX2 void Blend565QuadRunAvx2(uint8_t* d, const uint8_t* s, uint32_t n, uint32_t weight)
{
    const __m256i w = _mm256_set1_epi16(static_cast<short>(weight));
    const uint32_t grouped = n & ~3u;
    uint32_t k = 0;
    for (; k + 16 <= grouped; k += 16) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 2 * k));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 2 * k));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * k), Blend565Step16(sv, dv, w));
    }
    // The low half of the broadcast weight serves the SSE2 blocks.
    const __m128i w8 = _mm256_castsi256_si128(w);
    if (k + 8 <= grouped) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * k));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 2 * k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * k), Blend565QuadSse2(sv, dv, w8));
        k += 8;
    }
    if (k < grouped) {
        const __m128i sv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 2 * k));
        const __m128i dv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + 2 * k));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 2 * k), Blend565QuadSse2(sv, dv, w8));
    }
    // The count mod 4 tail takes the plain truncating blend, not the rounding step; memcpy because
    // the runs carry no alignment.
    for (k = grouped; k < n; ++k) {
        uint16_t sp, dp;
        std::memcpy(&sp, s + 2 * k, 2);
        std::memcpy(&dp, d + 2 * k, 2);
        const uint16_t out = static_cast<uint16_t>(Blend565Plain(sp, dp, weight));
        std::memcpy(d + 2 * k, &out, 2);
    }
}
