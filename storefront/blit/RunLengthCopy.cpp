// Whole-row decoders of 16-bit two-plane frames. Opaque runs: 16-byte moves (SSE2) or 32-byte moves
// (AVX2), the last move of a run overlapping the one before, so no byte outside the run is read or
// written. Edge runs: the four-lane blend steps in line.
#include "storefront/blit/RunLengthCopy.h"

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/Blend565Step16.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/blit/Span565Steps.h"

#include <immintrin.h>

#include <algorithm>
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

// The first and last `half` bytes (16 x lanes each) of a run of 2 x half bytes or fewer, all loads first.
template <int Lanes>
inline void CopyEnds128(uint8_t* d, const uint8_t* s, size_t bytes)
{
    __m128i head[Lanes], tail[Lanes];
    for (int i = 0; i < Lanes; ++i) {
        head[i] = Load128(s + 16 * i);
        tail[i] = Load128(s + bytes - 16 * (Lanes - i));
    }
    for (int i = 0; i < Lanes; ++i) {
        Store128(d + 16 * i, head[i]);
        Store128(d + bytes - 16 * (Lanes - i), tail[i]);
    }
}

// Runs up to 128 bytes (every run: they are at most 63 pixels) by fixed patterns of overlapping
// moves, with no loop whose count changes from row to row.
inline void CopySse2(uint8_t* d, const uint8_t* s, size_t bytes)
{
    if (bytes < 16) {
        CopySmall(d, s, bytes);
        return;
    }
    if (bytes <= 32) {
        CopyEnds128<1>(d, s, bytes);
        return;
    }
    if (bytes <= 64) {
        CopyEnds128<2>(d, s, bytes);
        return;
    }
    if (bytes <= 128) {
        CopyEnds128<4>(d, s, bytes);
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

// Runs are at most 63 pixels (126 bytes): every run up to 128 bytes is moved by one of four fixed
// patterns of overlapping moves, with no loop whose count changes from row to row (a small
// sprite's rows differ in length, and a loop's exit was mispredicted on nearly every row).
OMBRISK_AVX2 inline __m256i Load256(const uint8_t* s) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)); }
OMBRISK_AVX2 inline void Store256(uint8_t* d, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), v); }

OMBRISK_AVX2 inline void CopyAvx2(uint8_t* d, const uint8_t* s, size_t bytes)
{
    using V = __m256i;
    if (bytes < 16) {
        CopySmall(d, s, bytes);
    } else if (bytes <= 32) {
        const __m128i head = Load128(s), tail = Load128(s + bytes - 16);
        Store128(d, head);
        Store128(d + bytes - 16, tail);
    } else if (bytes <= 64) {
        const V head = Load256(s), tail = Load256(s + bytes - 32);
        Store256(d, head);
        Store256(d + bytes - 32, tail);
    } else if (bytes <= 128) {
        const V a = Load256(s), b = Load256(s + 32), c = Load256(s + bytes - 64), e = Load256(s + bytes - 32);
        Store256(d, a);
        Store256(d + 32, b);
        Store256(d + bytes - 64, c);
        Store256(d + bytes - 32, e);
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

namespace RunLengthCopy {

namespace {

// Appends one plane row's runs (skips left out) as the whole-row decoder cuts them, and answers how
// many. Literal runs keep their values' offset from `block`, the plane's start; edge runs keep their
// coverage bytes' offset from `coverBlock` (cover is the row's first coverage byte, null for the opaque
// plane). `columns` holds width + 1 bytes: a run's column is its place in it.
uint32_t DecodeRow(const uint8_t* code, const uint8_t* block, const uint8_t* cover, const uint8_t* coverBlock,
                   uint32_t width, uint8_t* columns, std::vector<DecodedRuns16::Run>& out)
{
    uint32_t count = 0;
    auto add = [&](const uint8_t* at, uint32_t literal, uint32_t source, const uint8_t* c, uint32_t m) {
        if (m == 0)
            return;
        DecodedRuns16::Run run;
        run.x = static_cast<uint16_t>(at - columns);
        run.n = static_cast<uint16_t>(m);
        run.literal = literal;
        run.source = source;
        run.coverage = c != nullptr ? static_cast<uint32_t>(c - coverBlock) : 0;
        out.push_back(run);
        ++count;
    };
    DecodeWholeRleRow<2, 1>(
        code, cover, columns, width,
        [&](uint8_t* at, const uint8_t* data, const uint8_t* c, uint32_t m) {
            add(at, 1, static_cast<uint32_t>(data - block), c, m);
        },
        [&](uint8_t* at, uint32_t value, const uint8_t* c, uint32_t m) { add(at, 0, value, c, m); });
    return count;
}

// Puts the run's pixels that fall in the window of `count` pixels from wx into lanes first ...
void FillLanes(const DecodedRuns16::Run& run, uint32_t wx, uint32_t count, uint32_t first, const uint8_t* edge,
               const uint8_t* cover, DecodedRuns16::Lanes& l)
{
    const uint32_t grouped = run.n & ~3u;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t p = static_cast<int32_t>(wx + i) - static_cast<int32_t>(run.x);
        if (p < 0 || p >= static_cast<int32_t>(run.n))
            continue;
        const uint32_t lane = first + i;
        l.keep[lane] = 0;
        if (run.literal) {
            l.value[lane] = static_cast<uint16_t>(edge[run.source + 2 * p] | edge[run.source + 2 * p + 1] << 8);
            l.weight[lane] = cover[run.coverage + p];
        } else {
            l.value[lane] = static_cast<uint16_t>(run.source);
            l.weight[lane] = cover[run.coverage];
        }
        if (static_cast<uint32_t>(p) < grouped) {
            l.quad[lane] = 0xFFFF;
            l.anyQuad = 1;
        }
        if (!run.literal)
            l.repeated[lane] = 0xFFFF;
    }
}

DecodedRuns16::Lanes EmptyLanes(DecodedRuns16::Shape shape, uint32_t x0, uint32_t x1)
{
    DecodedRuns16::Lanes l = {};
    for (uint16_t& k : l.keep)
        k = 0xFFFF;
    l.shape = shape;
    l.x[0] = static_cast<uint16_t>(x0);
    l.x[1] = static_cast<uint16_t>(x1);
    return l;
}

// Where a run's windows of `span` pixels start: the extra pixels go on the side away from the row's
// opaque pixels where there is room (a window reading pixels the opaque copies have just stored waits
// for those stores), else on the other side; false when the row has room on neither.
bool WindowStart(const DecodedRuns16::Run& run, uint32_t span, uint32_t width, const std::vector<uint8_t>& opaque,
                 uint32_t& start)
{
    const uint32_t end = run.x + run.n;
    const bool fitsAfter = run.x + span <= width, fitsBefore = end >= span;
    const bool opaqueAfter = end < width && opaque[end] != 0;
    if (fitsBefore && (opaqueAfter || !fitsAfter)) {
        start = end - span;
        return true;
    }
    start = run.x;
    return fitsAfter;
}

// Splits a row's edge runs into lane groups; runs without room for their windows go to `alone`.
void GroupRow(const std::vector<DecodedRuns16::Run>& runs, uint32_t width, const std::vector<uint8_t>& opaque,
              const uint8_t* edge, const uint8_t* cover, std::vector<DecodedRuns16::Lanes>& lanes,
              std::vector<DecodedRuns16::Run>& alone)
{
    using L = DecodedRuns16;
    const DecodedRuns16::Run* pending = nullptr;  // a short run waiting for a partner window
    uint32_t pendingStart = 0;
    auto flushPending = [&] {
        if (pending != nullptr) {
            L::Lanes l = EmptyLanes(L::kOneFour, pendingStart, 0);
            FillLanes(*pending, pendingStart, 4, 0, edge, cover, l);
            lanes.push_back(l);
            pending = nullptr;
        }
    };
    for (const DecodedRuns16::Run& run : runs) {
        uint32_t start = 0;
        if (run.n <= 4 && WindowStart(run, 4, width, opaque, start)) {
            if (pending != nullptr && pendingStart + 4u <= start) {
                L::Lanes l = EmptyLanes(L::kTwoFours, pendingStart, start);
                FillLanes(*pending, pendingStart, 4, 0, edge, cover, l);
                FillLanes(run, start, 4, 4, edge, cover, l);
                lanes.push_back(l);
                pending = nullptr;
            } else {
                flushPending();
                pending = &run;
                pendingStart = start;
            }
            continue;
        }
        // Eight-pixel windows along the run.
        const uint32_t windows = (run.n + 7u) / 8u;
        if (!WindowStart(run, 8u * windows, width, opaque, start)) {
            alone.push_back(run);
            continue;
        }
        for (uint32_t k = 0; k < windows; ++k) {
            L::Lanes l = EmptyLanes(L::kEight, start + 8u * k, 0);
            FillLanes(run, start + 8u * k, 8, 0, edge, cover, l);
            lanes.push_back(l);
        }
    }
    flushPending();
}

inline __m128i LoadLanes(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

inline __m128i Select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// A lane group's windows as eight lanes: one window of eight pixels, one of four, or two of four.
inline __m128i ReadWindows(const DecodedRuns16::Lanes& lanes, const uint8_t* row)
{
    const uint8_t* first = row + 2 * static_cast<size_t>(lanes.x[0]);
    if (lanes.shape == DecodedRuns16::kEight) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
    if (lanes.shape != DecodedRuns16::kTwoFours) return d;
    const uint8_t* second = row + 2 * static_cast<size_t>(lanes.x[1]);
    return _mm_unpacklo_epi64(d, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second)));
}

// The eight lanes written back into the windows they were read from.
inline void WriteWindows(const DecodedRuns16::Lanes& lanes, uint8_t* row, __m128i out)
{
    uint8_t* first = row + 2 * static_cast<size_t>(lanes.x[0]);
    if (lanes.shape == DecodedRuns16::kEight) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first), out);
        return;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(first), out);
    if (lanes.shape == DecodedRuns16::kTwoFours)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + 2 * static_cast<size_t>(lanes.x[1])), _mm_unpackhi_epi64(out, out));
}

// One lane group: its windows read, blended lane by lane at each lane's step, written back whole.
// Windows of one group never overlap, and every pixel outside the runs goes back as read.
inline void BlendLanes(const DecodedRuns16::Lanes& lanes, uint8_t* row)
{
    const __m128i d = ReadWindows(lanes, row);
    const __m128i s = LoadLanes(lanes.value), w = LoadLanes(lanes.weight);
    __m128i out = Blend565PlainSse2(s, d, w);
    if (lanes.anyQuad)
        out = Select(LoadLanes(lanes.quad), Blend565QuadSse2(s, d, w), out);
    out = Select(LoadLanes(lanes.keep), d, out);
    WriteWindows(lanes, row, out);
}

} // namespace

std::unique_ptr<DecodedRuns16> DecodedRuns16::Build(const PixelView& source)
{
    const uint32_t width = source.GetWidth(), height = source.GetHeight();
    if (PixelFormat::BitsPerPixel(source.GetFormat()) != 16 || !(source.GetFormat() & PixelFormat::kRunLengthWide) ||
        width == 0 || height == 0 || width > 0xFFFF || source.GetPixels() == nullptr || source.GetRowOffsets() == nullptr)
        return nullptr;
    RunLength::Plane edge, coverage;
    const bool edges = RunLength::EdgePlanesOf(&source, edge, coverage);
    auto out = std::make_unique<DecodedRuns16>();
    out->m_width = width;
    out->m_height = height;
    out->m_rows.resize(height);
    std::vector<Run> edgeRuns, alone;
    std::vector<uint8_t> opaqueAt(width), columns(width + 1);
    for (uint32_t y = 0; y < height; ++y) {
        Row& row = out->m_rows[y];
        row.firstRun = static_cast<uint32_t>(out->m_runs.size());
        row.opaqueRuns = DecodeRow(source.GetPixels() + source.GetRowOffsets()[y], source.GetPixels(), nullptr,
                                   nullptr, width, columns.data(), out->m_runs);
        row.firstLanes = static_cast<uint32_t>(out->m_lanes.size());
        if (!edges)
            continue;
        std::fill(opaqueAt.begin(), opaqueAt.end(), 0);
        for (uint32_t k = 0; k < row.opaqueRuns; ++k) {
            const Run& run = out->m_runs[row.firstRun + k];
            std::fill(opaqueAt.begin() + run.x, opaqueAt.begin() + run.x + run.n, 1);
        }
        edgeRuns.clear();
        alone.clear();
        DecodeRow(edge.codes + edge.rows[y], edge.codes, coverage.codes + coverage.rows[y], coverage.codes, width,
                  columns.data(), edgeRuns);
        GroupRow(edgeRuns, width, opaqueAt, edge.codes, coverage.codes, out->m_lanes, alone);
        row.lanes = static_cast<uint32_t>(out->m_lanes.size()) - row.firstLanes;
        row.edgeRuns = static_cast<uint32_t>(alone.size());
        out->m_runs.insert(out->m_runs.end(), alone.begin(), alone.end());
    }
    out->m_opaqueOnly = height <= 0x10000 && out->m_lanes.empty() && std::all_of(out->m_rows.begin(), out->m_rows.end(), [](const Row& r) {
        return r.edgeRuns == 0;
    });
    out->JoinCopies(source.GetPixels());
    // Kept for the frame's life: no room left over from growing.
    out->m_runs.shrink_to_fit();
    out->m_lanes.shrink_to_fit();
    out->m_copies.shrink_to_fit();
    out->m_copyValues.shrink_to_fit();
    return out;
}

void DecodedRuns16::JoinCopies(const uint8_t* plane)
{
    for (uint32_t y = 0; y < m_height; ++y) {
        Row& row = m_rows[y];
        row.firstCopy = static_cast<uint32_t>(m_copies.size());
        const Run* run = m_runs.data() + row.firstRun;
        for (const Run* end = run + row.opaqueRuns; run != end;) {
            const Run* last = run + 1;
            while (last != end && last->x == last[-1].x + last[-1].n)
                ++last;
            Run copy = *run;
            if (last - run > 1 || run->literal) {
                // Joined runs become one literal: repeat values spelled out beside the literal ones.
                copy.literal = 1;
                copy.source = static_cast<uint32_t>(m_copyValues.size());
                copy.n = 0;
                for (; run != last; ++run) {
                    for (uint32_t k = 0; k < run->n; ++k) {
                        const uint8_t* value = run->literal ? plane + run->source + 2 * k : nullptr;
                        m_copyValues.push_back(value != nullptr ? value[0] : static_cast<uint8_t>(run->source));
                        m_copyValues.push_back(value != nullptr ? value[1] : static_cast<uint8_t>(run->source >> 8));
                    }
                    copy.n = static_cast<uint16_t>(copy.n + run->n);
                }
            } else {
                run = last;
            }
            m_copies.push_back(copy);
            if (m_opaqueOnly)
                m_copyRows.push_back(static_cast<uint16_t>(y));
        }
        row.copies = static_cast<uint32_t>(m_copies.size()) - row.firstCopy;
    }
}

namespace {

// Copies and fills of one opaque run (2 to 126 bytes; joined copy runs may be longer and loop) with few
// ways through, chosen by its length: a run of 65 to 128 bytes takes four 32-byte moves whose places
// are clamped into the run (some may land on the same bytes), one of 32 to 64 bytes two, so a small
// sprite's rows of differing lengths mostly take the same way and the length's branches are seldom
// mispredicted. No byte outside the run is read or written.
OMBRISK_AVX2 inline void CopyRunAvx2(uint8_t* d, const uint8_t* s, size_t bytes)
{
    if (bytes >= 32 && bytes <= 64) {
        const __m256i head = Load256(s), tail = Load256(s + bytes - 32);
        Store256(d, head);
        Store256(d + bytes - 32, tail);
    } else if (bytes > 128) {
        // Joined runs: a loop of stores aligned to 32 bytes (an unaligned one splits a cache line every
        // other time), the first and last moves unaligned and overlapping it.
        const __m256i head = Load256(s), tail = Load256(s + bytes - 32);
        const size_t skew = 32 - (reinterpret_cast<uintptr_t>(d) & 31);
        for (size_t i = skew; i + 32 < bytes; i += 32)
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), Load256(s + i));
        Store256(d, head);
        Store256(d + bytes - 32, tail);
    } else if (bytes > 64) {
        const size_t last = bytes - 32, c = last < 64 ? last : 64;
        const __m256i v0 = Load256(s), v1 = Load256(s + 32), v2 = Load256(s + c), v3 = Load256(s + last);
        Store256(d, v0);
        Store256(d + 32, v1);
        Store256(d + c, v2);
        Store256(d + last, v3);
    } else if (bytes >= 16) {
        const __m128i head = Load128(s), tail = Load128(s + bytes - 16);
        Store128(d, head);
        Store128(d + bytes - 16, tail);
    } else {
        CopySmall(d, s, bytes);
    }
}

OMBRISK_AVX2 inline void FillRunAvx2(uint8_t* d, uint64_t four, size_t bytes)
{
    if (bytes >= 32) {
        const __m256i v = _mm256_set1_epi64x(static_cast<long long>(four));
        const size_t last = bytes - 32;
        Store256(d, v);
        Store256(d + (last < 32 ? last : 32), v);
        Store256(d + (last < 64 ? last : 64), v);
        Store256(d + last, v);
    } else if (bytes >= 16) {
        const __m128i v = _mm_set1_epi64x(static_cast<long long>(four));
        Store128(d, v);
        Store128(d + bytes - 16, v);
    } else {
        FillSmall(d, four, bytes);
    }
}

// The same with 16-byte moves: four clamped moves up to 64 bytes, eight beyond.
template <int Moves>
inline void CopyClamped128(uint8_t* d, const uint8_t* s, size_t bytes)
{
    const size_t last = bytes - 16;
    __m128i v[Moves];
    for (int i = 0; i < Moves; ++i)
        v[i] = Load128(s + (last < 16u * i ? last : 16u * i));
    for (int i = 0; i < Moves; ++i)
        Store128(d + (last < 16u * i ? last : 16u * i), v[i]);
}

inline void CopyRunSse2(uint8_t* d, const uint8_t* s, size_t bytes)
{
    if (bytes > 128) {
        for (size_t i = 0; i + 16 < bytes; i += 16)
            Store128(d + i, Load128(s + i));
        Store128(d + bytes - 16, Load128(s + bytes - 16));
    } else if (bytes > 64)
        CopyClamped128<8>(d, s, bytes);
    else if (bytes >= 16)
        CopyClamped128<4>(d, s, bytes);
    else
        CopySmall(d, s, bytes);
}

inline void FillRunSse2(uint8_t* d, uint64_t four, size_t bytes)
{
    if (bytes < 16) {
        FillSmall(d, four, bytes);
        return;
    }
    const __m128i v = _mm_set1_epi64x(static_cast<long long>(four));
    const size_t last = bytes - 16;
    const int moves = bytes > 64 ? 8 : 4;
    for (int i = 0; i < moves; ++i)
        Store128(d + (last < 16u * i ? last : 16u * i), v);
}

inline void OpaqueRunSse2(uint8_t* at, const uint8_t* opaque, const DecodedRuns16::Run& run)
{
    const size_t bytes = 2 * static_cast<size_t>(run.n);
    if (run.literal)
        CopyRunSse2(at, opaque + run.source, bytes);
    else
        FillRunSse2(at, static_cast<uint64_t>(run.source) * 0x0001000100010001ull, bytes);
}

OMBRISK_AVX2 inline void OpaqueRunAvx2(uint8_t* at, const uint8_t* opaque, const DecodedRuns16::Run& run)
{
    const size_t bytes = 2 * static_cast<size_t>(run.n);
    if (run.literal)
        CopyRunAvx2(at, opaque + run.source, bytes);
    else
        FillRunAvx2(at, static_cast<uint64_t>(run.source) * 0x0001000100010001ull, bytes);
}

} // namespace

template <bool Avx2>
__attribute__((always_inline)) inline void DecodedRuns16::Draw(const PixelView& source, const Rect& sr, const PixelView* d, const Rect& dr) const
{
    using SpanParts::Weight;
    // Everything the loops need is held in locals: the moves store through byte pointers, which
    // could otherwise alias the tables and rectangles and have them read again on every run.
    uint8_t* const pixels = d->GetPixels();
    const uint32_t* const destRows = d->GetRowOffsets();
    const uint32_t rows = static_cast<uint32_t>(dr.y2 - dr.y1);
    const uint32_t firstRow = static_cast<uint32_t>(sr.y1);
    const size_t left = static_cast<size_t>(dr.x1);
    const Row* const rowTable = m_rows.data() + firstRow;
    const Run* const runs = m_runs.data();
    const Run* const copies = m_copies.data();
    const uint8_t* const values = m_copyValues.data();
    auto opaqueRun = [values](uint8_t* at, const Run& run) {
        if constexpr (Avx2)
            OpaqueRunAvx2(at, values, run);
        else
            OpaqueRunSse2(at, values, run);
    };
    if (rows == 0)
        return;
    if (m_opaqueOnly) {
        // No edge runs anywhere: the rows' runs lie one after another, each knowing its row, so one
        // loop walks them with no per-row loop to enter and leave.
        const Run* run = copies + rowTable[0].firstCopy;
        const Run* const end = copies + rowTable[rows - 1].firstCopy + rowTable[rows - 1].copies;
        const uint32_t* const rowOffsets = destRows + dr.y1;
        const uint16_t* rowOf = m_copyRows.data() + (run - copies);
        for (; run != end; ++run, ++rowOf) {
            const uint32_t y = *rowOf - firstRow;
            uint8_t* at = pixels + (static_cast<size_t>(rowOffsets[y]) + left + run->x) * 2;
            opaqueRun(at, *run);
        }
        return;
    }
    const uint8_t* const edge = source.GetRunBlock(3);
    const uint8_t* const cover = source.GetRunBlock(2);
    const Lanes* const lanesTable = m_lanes.data();
    for (uint32_t y = 0; y < rows; ++y) {
        const Row r = rowTable[y];
        uint8_t* row = pixels + (static_cast<size_t>(destRows[dr.y1 + static_cast<int32_t>(y)]) + left) * 2;
        const Run* copy = copies + r.firstCopy;
        for (const Run* end = copy + r.copies; copy != end; ++copy)
            opaqueRun(row + 2 * static_cast<size_t>(copy->x), *copy);
        const Run* run = runs + r.firstRun + r.opaqueRuns;
        const Lanes* lanes = lanesTable + r.firstLanes;
        for (const Lanes* end = lanes + r.lanes; lanes != end; ++lanes)
            BlendLanes(*lanes, row);
        for (const Run* end = run + r.edgeRuns; run != end; ++run) {
            uint8_t* at = row + 2 * static_cast<size_t>(run->x);
            if (run->literal)
                SpanParts::QuadLiteralCoverage<Weight::Coverage>(at, edge + run->source, cover + run->coverage, run->n);
            else
                SpanParts::QuadRepeatCoverage<Weight::Coverage>(at, run->source, cover[run->coverage], run->n);
        }
    }
}

namespace {

// Row L's entries (round(c x L / 255), the alpha row) computed in lanes: exact for 8-bit c and L.
inline __m128i AlphaRowLanes(__m128i product)
{
    const __m128i t = _mm_add_epi16(product, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// One lane group of edge runs at the combined weight of level L: groups of a literal run take
// (c x L) >> 8, groups of a repeat run and every run's tail take row L's entry for c.
inline void BlendLanesAt(const DecodedRuns16::Lanes& lanes, uint8_t* row, __m128i level)
{
    const __m128i d = ReadWindows(lanes, row);
    const __m128i s = LoadLanes(lanes.value);
    const __m128i product = _mm_mullo_epi16(LoadLanes(lanes.weight), level);
    const __m128i rowWeight = AlphaRowLanes(product);
    __m128i out = Blend565PlainSse2(s, d, rowWeight);
    if (lanes.anyQuad) {
        const __m128i quadWeight = Select(LoadLanes(lanes.repeated), rowWeight, _mm_srli_epi16(product, 8));
        out = Select(LoadLanes(lanes.quad), Blend565QuadSse2(s, d, quadWeight), out);
    }
    out = Select(LoadLanes(lanes.keep), d, out);
    WriteWindows(lanes, row, out);
}

// One opaque run blended at one weight: its whole groups of four by the four-lane step (sixteen lanes
// at a time in the AVX2 form, then eight, then four), its last n mod 4 pixels plainly, in lanes.
// `values` are the run's literal pixels, or null for a repeat run of `splat`'s value. This part takes
// the run from pixel k on, once fewer than sixteen of its grouped pixels are left.
__attribute__((always_inline)) inline void BlendOpaqueRunFrom(uint32_t k, uint8_t* d, const uint8_t* values,
                                                              __m128i splat, uint32_t n, __m128i weight)
{
    using namespace SpanParts;
    const uint32_t grouped = n & ~3u;
    for (; k + 8 <= grouped; k += 8)
        Store8(d + 2 * k, Blend565QuadSse2(values != nullptr ? Load8(values + 2 * k) : splat, Load8(d + 2 * k), weight));
    if (k < grouped)
        Store4(d + 2 * k, Blend565QuadSse2(values != nullptr ? Load4(values + 2 * k) : splat, Load4(d + 2 * k), weight));
    const uint32_t t = n - grouped;
    if (t != 0) {
        uint8_t* at = d + 2 * grouped;
        const __m128i s = values != nullptr ? LoadTail(values + 2 * grouped, t) : splat;
        StoreTail(at, Blend565PlainSse2(s, LoadTail(at, t), weight), t);
    }
}

inline void BlendOpaqueRunSse2(uint8_t* d, const uint8_t* values, uint32_t value, uint32_t n, __m128i weight)
{
    BlendOpaqueRunFrom(0, d, values, _mm_set1_epi16(static_cast<short>(value)), n, weight);
}

OMBRISK_AVX2 inline void BlendOpaqueRunAvx2(uint8_t* d, const uint8_t* values, uint32_t value, uint32_t n,
                                            __m128i weight)
{
    const __m128i splat = _mm_set1_epi16(static_cast<short>(value));
    const __m256i wide = _mm256_broadcastsi128_si256(weight);
    const __m256i splatWide = _mm256_broadcastsi128_si256(splat);
    const uint32_t grouped = n & ~3u;
    uint32_t k = 0;
    for (; k + 16 <= grouped; k += 16) {
        const __m256i s = values != nullptr ? Load256(values + 2 * k) : splatWide;
        Store256(d + 2 * k, Blend565Step16(s, Load256(d + 2 * k), wide));
    }
    BlendOpaqueRunFrom(k, d, values, splat, n, weight);
}

} // namespace

template <bool Avx2>
__attribute__((always_inline)) inline void DecodedRuns16::DrawBlend(const PixelView& source, const Rect& sr,
                                                                    const PixelView* d, const Rect& dr,
                                                                    uint32_t level) const
{
    using SpanParts::Weight;
    uint8_t* const pixels = d->GetPixels();
    const uint32_t* const destRows = d->GetRowOffsets();
    const uint8_t* const opaque = source.GetPixels();
    const uint8_t* const edge = source.GetRunBlock(3);
    const uint8_t* const cover = source.GetRunBlock(2);
    const uint32_t rows = static_cast<uint32_t>(dr.y2 - dr.y1);
    const size_t left = static_cast<size_t>(dr.x1);
    const Row* const rowTable = m_rows.data() + sr.y1;
    const Run* const runs = m_runs.data();
    const Lanes* const lanesTable = m_lanes.data();
    const __m128i weight = _mm_set1_epi16(static_cast<short>(level & 0xFF));
    for (uint32_t y = 0; y < rows; ++y) {
        const Row r = rowTable[y];
        uint8_t* row = pixels + (static_cast<size_t>(destRows[dr.y1 + static_cast<int32_t>(y)]) + left) * 2;
        const Run* run = runs + r.firstRun;
        for (const Run* end = run + r.opaqueRuns; run != end; ++run)
            if constexpr (Avx2)
                BlendOpaqueRunAvx2(row + 2 * static_cast<size_t>(run->x),
                                   run->literal ? opaque + run->source : nullptr, run->source, run->n, weight);
            else
                BlendOpaqueRunSse2(row + 2 * static_cast<size_t>(run->x),
                                   run->literal ? opaque + run->source : nullptr, run->source, run->n, weight);
        const Lanes* lanes = lanesTable + r.firstLanes;
        for (const Lanes* end = lanes + r.lanes; lanes != end; ++lanes)
            BlendLanesAt(*lanes, row, weight);
        for (const Run* end = run + r.edgeRuns; run != end; ++run) {
            uint8_t* at = row + 2 * static_cast<size_t>(run->x);
            if (run->literal)
                SpanParts::QuadLiteralCoverage<Weight::Combined>(at, edge + run->source, cover + run->coverage, run->n);
            else
                SpanParts::QuadRepeatCoverage<Weight::Combined>(at, run->source, cover[run->coverage], run->n);
        }
    }
}

void DecodedRuns16::DrawBlendSse2(const PixelView& source, const Rect& sr, const PixelView* d, const Rect& dr,
                                  uint32_t level) const
{
    ++m_draws;
    DrawBlend<false>(source, sr, d, dr, level);
}

OMBRISK_AVX2 void DecodedRuns16::DrawBlendAvx2(const PixelView& source, const Rect& sr, const PixelView* d,
                                               const Rect& dr, uint32_t level) const
{
    ++m_draws;
    DrawBlend<true>(source, sr, d, dr, level);
}

void DecodedRuns16::DrawSse2(const PixelView& source, const Rect& sr, const PixelView* d, const Rect& dr) const
{
    ++m_draws;
    Draw<false>(source, sr, d, dr);
}

OMBRISK_AVX2 void DecodedRuns16::DrawAvx2(const PixelView& source, const Rect& sr, const PixelView* d,
                                          const Rect& dr) const
{
    ++m_draws;
    Draw<true>(source, sr, d, dr);
}

} // namespace RunLengthCopy
