// The row comparisons in their plain, SSE2 and AVX2 forms, and the once-made choice between them.
// A game usually changes the middle of its rows (a sprite, a counter) and leaves their ends alone,
// so the scans from both ends cross most of each changed row: a pixel at a time they cost several
// times a whole-frame compare.
#include "platform/sdl/RowScan.h"
#include "platform/PlainRoutines.h"

#include <immintrin.h>


#define PELMO_AVX2 __attribute__((target("avx2")))

namespace platform {

size_t equalPrefixPlain(const uint32_t* a, const uint32_t* b, size_t n) {
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

size_t equalSuffixPlain(const uint32_t* a, const uint32_t* b, size_t n) {
    size_t i = n;
    while (i > 0 && a[i - 1] == b[i - 1]) --i;
    return n - i;
}

// In the byte masks below a pixel owns four bits; a clear bit marks a differing byte.

size_t equalPrefixSse2(const uint32_t* a, const uint32_t* b, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i eq = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
        const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(eq)) & 0xFFFFu;
        if (differ != 0) return i + static_cast<size_t>(__builtin_ctz(differ)) / 4;
    }
    return i + equalPrefixPlain(a + i, b + i, n - i);
}

size_t equalSuffixSse2(const uint32_t* a, const uint32_t* b, size_t n) {
    size_t i = n;
    for (; i >= 4; i -= 4) {
        const __m128i eq = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i - 4)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i - 4)));
        const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(eq)) & 0xFFFFu;
        // The highest differing pixel of the group; the ones above it are equal.
        if (differ != 0) return (n - i) + 3 - static_cast<size_t>(31 - __builtin_clz(differ)) / 4;
    }
    return (n - i) + equalSuffixPlain(a, b, i);
}

namespace {

// Whether 32 pixels from a and b are all equal: four compares joined before one test, so long
// equal stretches (the usual case) cost one branch per 128 bytes.
PELMO_AVX2 inline bool equal32(const uint32_t* a, const uint32_t* b) {
    __m256i differ = _mm256_setzero_si256();
    for (int k = 0; k < 32; k += 8)
        differ = _mm256_or_si256(differ, _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + k)),
                                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k))));
    return _mm256_testz_si256(differ, differ) != 0;
}

}  // namespace

PELMO_AVX2 size_t equalPrefixAvx2(const uint32_t* a, const uint32_t* b, size_t n) {
    size_t i = 0;
    while (i + 32 <= n && equal32(a + i, b + i)) i += 32;
    for (; i + 8 <= n; i += 8) {
        const __m256i eq = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i)));
        const unsigned differ = ~static_cast<unsigned>(_mm256_movemask_epi8(eq));
        if (differ != 0) return i + static_cast<size_t>(__builtin_ctz(differ)) / 4;
    }
    return i + equalPrefixSse2(a + i, b + i, n - i);
}

PELMO_AVX2 size_t equalSuffixAvx2(const uint32_t* a, const uint32_t* b, size_t n) {
    size_t i = n;
    // The processor's prefetchers follow a falling address stream poorly: both rows are asked for
    // a kilobyte ahead of the scan.
    while (i >= 32) {
        if (i >= 288) {
            _mm_prefetch(reinterpret_cast<const char*>(a + i - 288), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(b + i - 288), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(a + i - 272), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(b + i - 272), _MM_HINT_T0);
        }
        if (!equal32(a + i - 32, b + i - 32)) break;
        i -= 32;
    }
    for (; i >= 8; i -= 8) {
        const __m256i eq = _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i - 8)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i - 8)));
        const unsigned differ = ~static_cast<unsigned>(_mm256_movemask_epi8(eq));
        if (differ != 0) return (n - i) + 7 - static_cast<size_t>(31 - __builtin_clz(differ)) / 4;
    }
    return (n - i) + equalSuffixSse2(a, b, i);
}

namespace {

RowScanForm detectedForm() {
    static const RowScanForm form = __builtin_cpu_supports("avx2") ? RowScanForm::Avx2 : RowScanForm::Sse2;
    return form;
}

}  // namespace

bool rowScanFormAvailable(RowScanForm form) { return static_cast<int>(form) <= static_cast<int>(detectedForm()); }

RowScan rowScanIn(RowScanForm form) {
    if (!rowScanFormAvailable(form)) form = detectedForm();
    switch (form) {
    case RowScanForm::Avx2: return {equalPrefixAvx2, equalSuffixAvx2};
    case RowScanForm::Sse2: return {equalPrefixSse2, equalSuffixSse2};
    default: return {equalPrefixPlain, equalSuffixPlain};
    }
}

const RowScan& rowScan() {
    static const RowScan chosen = rowScanIn(plainRoutinesAsked() ? RowScanForm::Plain : detectedForm());
    return chosen;
}

}  // namespace platform
