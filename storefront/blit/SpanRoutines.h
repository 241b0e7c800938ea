// Span routines gathered into 64-entry tables indexed by run length, and the shared row decoder.
#pragma once

#include <cstdint>

#include "storefront/blit/Rect.h"

// Literal families take the run's source pixels; repeat families the pixel value (low 16 or 24 bits).
// Coverage families take one coverage byte per literal pixel, or one byte for a repeat run.
using LiteralSpan = void (*)(uint8_t* dest, const uint8_t* source, uint32_t count);
using RepeatSpan = void (*)(uint8_t* dest, uint32_t value, uint32_t count);
using LiteralCoverageSpan = void (*)(uint8_t* dest, const uint8_t* source, const uint8_t* coverage, uint32_t count);
using RepeatCoverageSpan = void (*)(uint8_t* dest, uint32_t value, uint32_t coverage, uint32_t count);

// Entry n handles exactly n pixels; entries 1 to 16 of a static table are exact-count members,
// 17 to 63 the family's general routine once the tables are initialised.
template <typename Routine>
struct SpanTable {
    Routine entry[64];
    Routine operator[](uint32_t n) const { return entry[n]; }
};

// The 32 static families (numbered as in the catalogue of span families).
struct StaticSpanTables {
    SpanTable<LiteralSpan> f1;            // 8: copy
    SpanTable<RepeatSpan> f2;             // 8: store
    SpanTable<LiteralSpan> f3, f5, f7, f9; // 8: shading lookups
    SpanTable<RepeatSpan> f4, f6, f8, f10;
    SpanTable<LiteralSpan> f11;           // 16: copy
    SpanTable<RepeatSpan> f12;            // 16: store
    SpanTable<LiteralCoverageSpan> f13;   // 565 plain blend at the coverage
    SpanTable<RepeatCoverageSpan> f14;
    SpanTable<LiteralSpan> f15;           // 565 plain blend at the registry alpha
    SpanTable<RepeatSpan> f16;
    SpanTable<LiteralCoverageSpan> f17;   // 565 plain blend at the combined alpha
    SpanTable<RepeatCoverageSpan> f18;
    SpanTable<LiteralCoverageSpan> f19;   // four-lane forms of 13 to 18
    SpanTable<RepeatCoverageSpan> f20;
    SpanTable<LiteralSpan> f21;
    SpanTable<RepeatSpan> f22;
    SpanTable<LiteralCoverageSpan> f23;
    SpanTable<RepeatCoverageSpan> f24;
    SpanTable<LiteralSpan> f25;           // 24: copy
    SpanTable<RepeatSpan> f26;            // 24: fill
    SpanTable<LiteralCoverageSpan> f27;   // 24-bit blend at the coverage
    SpanTable<RepeatCoverageSpan> f28;
    SpanTable<LiteralSpan> f29;           // 24-bit blend at the registry alpha
    SpanTable<RepeatSpan> f30;
    SpanTable<LiteralCoverageSpan> f31;   // 24-bit blend at the combined alpha
    SpanTable<RepeatCoverageSpan> f32;
};

// Run-time tables: the general routine in every entry.
struct RunTimeSpanTables {
    SpanTable<LiteralSpan> index8To565;
    SpanTable<RepeatSpan> index8To565Repeat;
    SpanTable<LiteralSpan> rgb565To24;
    SpanTable<LiteralCoverageSpan> rgb565To24Coverage;  // coverage ignored
    SpanTable<RepeatSpan> rgb565To24Repeat;
    SpanTable<RepeatCoverageSpan> rgb565To24RepeatCoverage;
    SpanTable<LiteralSpan> rgb565To32;                  // alpha byte 255
    SpanTable<RepeatSpan> rgb565To32Repeat;
    SpanTable<LiteralCoverageSpan> rgb565To32Coverage;  // alpha byte = coverage
    SpanTable<RepeatCoverageSpan> rgb565To32RepeatCoverage;
    // 24-bit two-plane sources into 32-bit frames: families 25 to 32 with a 4-byte destination step.
    SpanTable<LiteralSpan> rgb24To32;
    SpanTable<RepeatSpan> rgb24To32Repeat;
    SpanTable<LiteralCoverageSpan> rgb24To32Coverage;
    SpanTable<RepeatCoverageSpan> rgb24To32RepeatCoverage;
    SpanTable<LiteralSpan> rgb24To32Alpha;
    SpanTable<RepeatSpan> rgb24To32AlphaRepeat;
    SpanTable<LiteralCoverageSpan> rgb24To32Combined;
    SpanTable<RepeatCoverageSpan> rgb24To32CombinedRepeat;
};

extern StaticSpanTables g_SpanTables;
extern RunTimeSpanTables g_RunTimeSpans;

// Completes entries 17 to 63 of the static tables and fills the run-time tables. Runs once; every
// registry constructor calls it before it registers routines, so no blit can meet an empty entry.
void InitialiseSpanTables();
bool SpanTablesInitialised();

// The exact-count members and general routines of each family, for tests and the table filling.
namespace SpanParts {
void FillStaticTables();
void FillRunTimeTables();
}

// A repeat run's value: its SourceBytes bytes, little-endian.
template <uint32_t SourceBytes>
inline uint32_t RunValue(const uint8_t* data)
{
    uint32_t value = data[0];
    if constexpr (SourceBytes > 1)
        value |= static_cast<uint32_t>(data[1]) << 8;
    if constexpr (SourceBytes > 2)
        value |= static_cast<uint32_t>(data[2]) << 16;
    return value;
}

// Decodes one run-length row: x starts at the destination column of source column 0; codes left of
// dest.x1 are consumed without drawing, runs are cut at both edges, decoding stops at dest.x2.
// The row's codes must reach dest.x2 (frames check their rows when they are made).
template <uint32_t SourceBytes, uint32_t DestBytes, typename LiteralCall, typename RepeatCall>
inline void DecodeRleRow(const uint8_t* code, const uint8_t* coverage, const Rect& sourceRect, uint8_t* destRow,
                         const Rect& destRect, LiteralCall literal, RepeatCall repeat)
{
    int32_t x = destRect.x1 - sourceRect.x1;
    const int32_t left = destRect.x1;
    const int32_t right = destRect.x2;
    if (x >= right)
        return;
    do {
        uint32_t c = *code++;
        if (c & 0x80) {
            x += static_cast<int32_t>(c & 127);
            continue;
        }
        int32_t n = static_cast<int32_t>(c & 63);
        bool isLiteral = (c & 0x40) != 0;
        const uint8_t* data = code;
        const uint8_t* cover = coverage;
        code += isLiteral ? n * SourceBytes : SourceBytes;
        if (coverage != nullptr)
            coverage += isLiteral ? n : 1;
        if (x < left) {
            if (x + n < left) {
                x += n;
                continue;
            }
            int32_t k = left - x < n ? left - x : n;
            if (isLiteral) {
                data += k * SourceBytes;
                if (cover != nullptr)
                    cover += k;
            }
            x += k;
            n -= k;
        }
        if (n > 0) {
            int32_t end = x + n < right ? x + n : right;
            uint32_t m = static_cast<uint32_t>(end - x);
            if (isLiteral) {
                literal(destRow + x * static_cast<int32_t>(DestBytes), data, cover, m);
            } else {
                uint32_t value = RunValue<SourceBytes>(data);
                repeat(destRow + x * static_cast<int32_t>(DestBytes), value, cover, m);
            }
            x = end;
        }
    } while (x < right);
}

// Decodes one whole run-length row into destRow (the destination of source column 0) without the
// edge tests: for blits that take whole source rows unclipped. A run that would cross the row's end
// is cut there, so damaged codes never write past the row.
template <uint32_t SourceBytes, uint32_t DestBytes, typename LiteralCall, typename RepeatCall>
inline void DecodeWholeRleRow(const uint8_t* code, const uint8_t* coverage, uint8_t* destRow, uint32_t width,
                              LiteralCall literal, RepeatCall repeat)
{
    uint32_t x = 0;
    while (x < width) {
        uint32_t c = *code++;
        if (c & 0x80) {
            x += c & 127;
            continue;
        }
        uint32_t n = c & 63;
        uint32_t m = n < width - x ? n : width - x;
        uint8_t* at = destRow + static_cast<size_t>(x) * DestBytes;
        if (c & 0x40) {
            literal(at, code, coverage, m);
            code += n * SourceBytes;
            if (coverage != nullptr)
                coverage += n;
        } else {
            uint32_t value = RunValue<SourceBytes>(code);
            repeat(at, value, coverage, m);
            code += SourceBytes;
            if (coverage != nullptr)
                coverage += 1;
        }
        x += m;
    }
}
