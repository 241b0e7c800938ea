// Whole-row decoders of 16-bit two-plane frames. Opaque runs: 16-byte moves (SSE2) or 32-byte moves
// (AVX2), the last move of a run overlapping the one before, so no byte outside the run is read or
// written. Edge runs: the four-lane blend steps in line.
#include "storefront/blit/RunLengthCopy.h"

#include "storefront/blit/Span565Steps.h"

#include <immintrin.h>

#include <cstring>

#define OMBRISK_AVX2 __attribute__((target("avx2")))

namespace {

inline void CopySmall(uint8_t* d, const uint8_t* s, size_t bytes)
{
    if (bytes >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, s, 8);
        std::memcpy(&tail, s + bytes - 8, 8);
        std::memcpy(d, &head, 8);
        std::memcpy(d + bytes - 8, &tail, 8);
    } else if (bytes >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, s, 4);
        std::memcpy(&tail, s + bytes - 4, 4);
        std::memcpy(d, &head, 4);
        std::memcpy(d + bytes - 4, &tail, 4);
    } else if (bytes >= 2) {
        std::memcpy(d, s, 2);
    }
}

inline void FillSmall(uint8_t* d, uint64_t four, size_t bytes)
{
    if (bytes >= 8) {
        std::memcpy(d, &four, 8);
        std::memcpy(d + bytes - 8, &four, 8);
    } else if (bytes >= 4) {
        std::memcpy(d, &four, 4);
        std::memcpy(d + bytes - 4, &four, 4);
    } else if (bytes >= 2) {
        std::memcpy(d, &four, 2);
    }
}

inline __m128i Load128(const uint8_t* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }
inline void Store128(uint8_t* d, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v); }

inline void CopySse2(uint8_t* d, const uint8_t* s, size_t bytes)
{
    if (bytes < 16) {
        CopySmall(d, s, bytes);
        return;
    }
    for (size_t i = 0; i + 16 < bytes; i += 16)
        Store128(d + i, Load128(s + i));
    Store128(d + bytes - 16, Load128(s + bytes - 16));
}

inline void FillSse2(uint8_t* d, uint64_t four, size_t bytes)
{
    if (bytes < 16) {
        FillSmall(d, four, bytes);
        return;
    }
    const __m128i v = _mm_set1_epi64x(static_cast<long long>(four));
    for (size_t i = 0; i + 16 < bytes; i += 16)
        Store128(d + i, v);
    Store128(d + bytes - 16, v);
}

OMBRISK_AVX2 inline void CopyAvx2(uint8_t* d, const uint8_t* s, size_t bytes)
{
    if (bytes < 16) {
        CopySmall(d, s, bytes);
    } else if (bytes <= 32) {
        const __m128i head = Load128(s), tail = Load128(s + bytes - 16);
        Store128(d, head);
        Store128(d + bytes - 16, tail);
    } else {
        for (size_t i = 0; i + 32 < bytes; i += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + bytes - 32),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + bytes - 32)));
    }
}

OMBRISK_AVX2 inline void FillAvx2(uint8_t* d, uint64_t four, size_t bytes)
{
    if (bytes < 32) {
        FillSse2(d, four, bytes);
        return;
    }
    const __m256i v = _mm256_set1_epi64x(static_cast<long long>(four));
    for (size_t i = 0; i + 32 < bytes; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + bytes - 32), v);
}

} // namespace

// One row of the opaque plane: runs copied and filled with the form's moves.
#define OMBRISK_OPAQUE_ROW_16(COPY, FILL)                                                                     \
    {                                                                                                         \
        uint32_t x = 0;                                                                                       \
        while (x < width) {                                                                                   \
            const uint32_t c = *code++;                                                                       \
            if (c & 0x80) {                                                                                   \
                x += c & 127;                                                                                 \
                continue;                                                                                     \
            }                                                                                                 \
            const uint32_t n = c & 63;                                                                        \
            const uint32_t m = n < width - x ? n : width - x;                                                 \
            if (c & 0x40) {                                                                                   \
                COPY(row + 2 * x, code, 2 * static_cast<size_t>(m));                                          \
                code += 2 * n;                                                                                \
            } else {                                                                                          \
                const uint64_t value = code[0] | static_cast<uint64_t>(code[1]) << 8;                         \
                FILL(row + 2 * x, value * 0x0001000100010001ull, 2 * static_cast<size_t>(m));                \
                code += 2;                                                                                    \
            }                                                                                                 \
            x += m;                                                                                           \
        }                                                                                                     \
    }

// One row of the edge plane: runs blended at each pixel's coverage by the four-lane steps.
inline void EdgeRow16(const uint8_t* code, const uint8_t* cover, uint8_t* row, uint32_t width)
{
    using SpanParts::Weight;
    uint32_t x = 0;
    while (x < width) {
        const uint32_t c = *code++;
        if (c & 0x80) {
            x += c & 127;
            continue;
        }
        const uint32_t n = c & 63;
        const uint32_t m = n < width - x ? n : width - x;
        if (c & 0x40) {
            SpanParts::QuadLiteralCoverage<Weight::Coverage>(row + 2 * x, code, cover, m);
            code += 2 * n;
            cover += n;
        } else {
            SpanParts::QuadRepeatCoverage<Weight::Coverage>(row + 2 * x, code[0] | static_cast<uint32_t>(code[1]) << 8,
                                                            *cover, m);
            code += 2;
            cover += 1;
        }
        x += m;
    }
}

// Each row's opaque runs, then its edge runs while the row is still in the cache; rows are
// independent, so this gives the bytes of drawing one plane whole and then the other.
#define OMBRISK_WHOLE_ROWS_16(ATTRIBUTES, NAME, COPY, FILL)                                                     \
    ATTRIBUTES void NAME(const RunLength::Plane& opaque, const RunLength::Plane* edge,                          \
                         const RunLength::Plane* coverage, const Rect& sr, const PixelView* d, const Rect& dr)   \
    {                                                                                                         \
        uint8_t* pixels = d->GetPixels();                                                                     \
        const uint32_t* destRows = d->GetRowOffsets();                                                        \
        const uint32_t width = opaque.width;                                                                  \
        for (int32_t y = 0; y < dr.y2 - dr.y1; ++y) {                                                          \
            const uint32_t sourceRow = static_cast<uint32_t>(sr.y1 + y);                                      \
            uint8_t* row = pixels + (static_cast<size_t>(destRows[dr.y1 + y]) + static_cast<size_t>(dr.x1)) * 2; \
            const uint8_t* code = opaque.codes + opaque.rows[sourceRow];                                      \
            OMBRISK_OPAQUE_ROW_16(COPY, FILL)                                                                 \
            if (edge != nullptr)                                                                              \
                EdgeRow16(edge->codes + edge->rows[sourceRow], coverage->codes + coverage->rows[sourceRow], row, \
                          width);                                                                             \
        }                                                                                                     \
    }

namespace RunLengthCopy {

OMBRISK_WHOLE_ROWS_16(, WholeRows16Sse2, CopySse2, FillSse2)
OMBRISK_WHOLE_ROWS_16(OMBRISK_AVX2, WholeRows16Avx2, CopyAvx2, FillAvx2)

} // namespace RunLengthCopy
