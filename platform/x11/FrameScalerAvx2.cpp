// The scaler's two mixes eight pixels a step, rounded exactly as the plain and SSE2 forms round, so
// every form draws the same pixels; the full-screen title mixes about 430,000 of them a frame.
#include "platform/x11/FrameScalerAvx2.h"

#include <immintrin.h>

#include "platform/x11/FrameScaler.h"

#define PELMO_AVX2 __attribute__((target("avx2")))

namespace platform {
namespace {

// a + (b - a) * w / 256 per byte in 16-bit lanes, as the SSE2 form's four-pixel mix. Unpacking and
// packing both work within each 128-bit half, so the pixels come out in their order; `wlo` holds
// the weights of pixels 0-1 and 4-5, `whi` of 2-3 and 6-7.
PELMO_AVX2 inline __m256i mixEight(__m256i a, __m256i b, __m256i wlo, __m256i whi) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi16(0x80);
    __m256i lo = _mm256_unpacklo_epi8(a, zero);
    __m256i hi = _mm256_unpackhi_epi8(a, zero);
    const __m256i dlo = _mm256_sub_epi16(_mm256_unpacklo_epi8(b, zero), lo);
    const __m256i dhi = _mm256_sub_epi16(_mm256_unpackhi_epi8(b, zero), hi);
    lo = _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(lo, 8), _mm256_mullo_epi16(dlo, wlo)), half);
    hi = _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(hi, 8), _mm256_mullo_epi16(dhi, whi)), half);
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

// Mixes pixels x..x+7 of a scaled row from their taps' pixels `a` and `b`. Four weights a pixel:
// pixels 0-3 in one load, 4-7 in the next, regrouped by half.
PELMO_AVX2 inline void mixStore(const uint16_t* weights, uint32_t* out, int x, __m256i a, __m256i b) {
    const uint16_t* w = weights + static_cast<size_t>(x) * 4;
    const __m256i w03 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w));
    const __m256i w47 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), mixEight(a, b, _mm256_permute2x128_si256(w03, w47, 0x20),
                                                                      _mm256_permute2x128_si256(w03, w47, 0x31)));
}

// Taps that spread wider than one load read their pixels one by one: a gather is slower here than
// the loads it stands for on processors patched against gather data sampling.
template <typename Tap>
PELMO_AVX2 inline void mixReadApart(const uint32_t* src, const Tap* taps, const uint16_t* weights, uint32_t* out,
                                    int x) {
    const Tap* t = taps + x;
    mixStore(weights, out, x,
             _mm256_setr_epi32(static_cast<int>(src[t[0].first]), static_cast<int>(src[t[1].first]),
                               static_cast<int>(src[t[2].first]), static_cast<int>(src[t[3].first]),
                               static_cast<int>(src[t[4].first]), static_cast<int>(src[t[5].first]),
                               static_cast<int>(src[t[6].first]), static_cast<int>(src[t[7].first])),
             _mm256_setr_epi32(static_cast<int>(src[t[0].next]), static_cast<int>(src[t[1].next]),
                               static_cast<int>(src[t[2].next]), static_cast<int>(src[t[3].next]),
                               static_cast<int>(src[t[4].next]), static_cast<int>(src[t[5].next]),
                               static_cast<int>(src[t[6].next]), static_cast<int>(src[t[7].next])));
}

}  // namespace

PELMO_AVX2 void mixDownAvx2(const uint32_t* above, const uint32_t* below, uint32_t weight, uint32_t* out,
                            int count) {
    int i = 0;
    const __m256i w = _mm256_set1_epi16(static_cast<short>(weight));
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            mixEight(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + i)),
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + i)), w, w));
    for (; i < count; ++i) out[i] = mixPixels(above[i], below[i], weight);
}

PELMO_AVX2 void FrameScaler::mixAcrossAvx2(const uint32_t* src, const Tap* taps, const uint16_t* weights,
                                           const AcrossBlock* blocks, uint32_t* out, int from, int to) {
    if (to - from < 8) {
        for (int x = from; x < to; ++x) out[x] = mixPixels(src[taps[x].first], src[taps[x].next], taps[x].weight);
        return;
    }
    // The blocks start at multiples of eight; the pixels before the first and after the last are
    // mixed eight at once too, drawing a few pixels twice alike rather than any one at a time.
    int x = from;
    if (x & 7) {
        mixReadApart(src, taps, weights, out, x);
        x = (x + 7) & ~7;
    }
    for (; x + 8 <= to; x += 8) {
        const AcrossBlock& block = blocks[x / 8];
        if (block.base < 0) {
            mixReadApart(src, taps, weights, out, x);
            continue;
        }
        const __m256i row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + block.base));
        mixStore(weights, out, x,
                 _mm256_permutevar8x32_epi32(row, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.first))),
                 _mm256_permutevar8x32_epi32(row, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block.next))));
    }
    if (x < to) mixReadApart(src, taps, weights, out, to - 8);
}

}  // namespace platform
