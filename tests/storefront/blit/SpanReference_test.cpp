// Every static span family, every count from 1 to 20 (exact members and the general routine), against a
// per-pixel reference written from the families' rules rather than from their bodies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "storefront/blit/Blend565.h"
#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/blit/SpanRoutines.h"

namespace {

enum class Form { Literal, Repeat, LiteralCoverage, RepeatCoverage };

// Holds everything one span call can read. The test sizes dest and source at three bytes per
// pixel, so every family's depth fits. value and cover are used only by the repeat-style families.
struct Inputs {
    std::vector<uint8_t> dest, source, coverage;
    uint32_t value = 0, cover = 0;
};

// Reads pixel i as `bytes` little-endian bytes. For example, with bytes 2 and i 3, it returns b[6]
// | b[7] << 8.
uint32_t Get(const std::vector<uint8_t>& b, uint32_t i, uint32_t bytes)
{
    uint32_t v = 0;
    for (uint32_t k = 0; k < bytes; ++k)
        v |= static_cast<uint32_t>(b[i * bytes + k]) << (8 * k);
    return v;
}

// Writes the low `bytes` bytes of v, lowest byte first, which is the inverse of Get. Higher bits
// of v are dropped.
void Put(std::vector<uint8_t>& b, uint32_t i, uint32_t bytes, uint32_t v)
{
    for (uint32_t k = 0; k < bytes; ++k)
        b[i * bytes + k] = static_cast<uint8_t>(v >> (8 * k));
}

// Maps a coverage byte through the current alpha row and keeps the low byte of the entry. The
// index is masked to 0..255. g_CurrentAlphaRow must already be set, which the test does for each
// level.
uint32_t Row(uint32_t c) { return g_CurrentAlphaRow[c & 255] & 255; }

// Blends each of the three channels on its own with BlendByte, using the same weight w for all of
// them.
uint32_t Blend24(uint32_t s, uint32_t d, uint32_t w)
{
    uint32_t out = 0;
    for (uint32_t k = 0; k < 3; ++k)
        out |= static_cast<uint32_t>(BlendByte((s >> (8 * k)) & 255, (d >> (8 * k)) & 255, w)) << (8 * k);
    return out;
}

// The expected destination after family f over n pixels.
std::vector<uint8_t> Reference(uint32_t f, const Inputs& in, uint32_t n)
{
    // The family number chooses the depth: 1 to 10 use one byte, 11 to 24 use two and 25 to 32 use
    // three. Odd families read a source pixel and a coverage byte per pixel; even ones use value
    // and cover. grouped rounds n down to a multiple of four. The quad-lane blends apply only to
    // pixels inside those groups. For example, n = 7 gives grouped = 4: pixels 0 to 3 use the quad
    // path and 4 to 6 use the plain one.
    std::vector<uint8_t> d = in.dest;
    const uint8_t* shade0 = GetShadeTable0().table;
    const uint8_t* shade1 = GetShadeTable1().table;
    const uint32_t grouped = n & ~3u;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t bytes = f <= 10 ? 1 : (f <= 24 ? 2 : 3);
        const bool literal = f % 2 == 1;
        // A repeat value is cut to the pixel width, so a random 32-bit value gives 0xFF, 0xFFFF or
        // 0xFFFFFF worth of bits.
        const uint32_t s = literal ? Get(in.source, i, bytes) : in.value & (bytes == 1 ? 0xFF : bytes == 2 ? 0xFFFF : 0xFFFFFF);
        const uint32_t c = literal ? in.coverage[i] : in.cover & 255;
        const uint32_t old = Get(d, i, bytes);
        const bool inGroup = i < grouped;
        uint32_t out = old;
        switch (f) {
        case 1: case 2: case 11: case 12: case 25: case 26: out = s; break;
        // The shade tables are indexed as 256 × row + column. Families 3/4 and 9/10 use table 1
        // and 5/6 and 7/8 use table 0, with the destination and source swapping row and column
        // between each pair.
        case 3: case 4: out = shade1[old * 256 + s]; break;
        case 5: case 6: out = shade0[old * 256 + s]; break;
        case 7: case 8: out = shade0[s * 256 + old]; break;
        case 9: case 10: out = shade1[s * 256 + old]; break;
        case 13: case 14: out = Blend565Plain(s, old, c); break;
        case 15: case 16: out = Blend565Plain(s, old, Row(255)); break;
        case 17: case 18: out = Blend565Plain(s, old, Row(c)); break;
        case 19: case 20: out = inGroup ? Blend565QuadLane(s, old, c) : Blend565Plain(s, old, c); break;
        case 21: case 22: out = inGroup ? Blend565QuadLane(s, old, Row(255)) : Blend565Plain(s, old, Row(255)); break;
        // Inside a group, family 23 scales the coverage by the full-alpha entry. For example, c =
        // 128 with Row(255) = 200 gives a weight of 128 × 200 >> 8 = 100. The tail pixels map c
        // through the row instead.
        case 23: out = inGroup ? Blend565QuadLane(s, old, (c * Row(255)) >> 8) : Blend565Plain(s, old, Row(c)); break;
        case 24: out = inGroup ? Blend565QuadLane(s, old, Row(c)) : Blend565Plain(s, old, Row(c)); break;
        case 27: case 28: out = Blend24(s, old, c); break;
        case 29: case 30: out = Blend24(s, old, Row(255)); break;
        case 31: case 32: out = Blend24(s, old, Row(c)); break;
        default: break;
        }
        Put(d, i, bytes, out);
    }
    return d;
}

// Calls entry e of family f (1 to 32) with the count n.
void Call(uint32_t f, uint32_t e, Inputs& in, uint32_t n)
{
    // Maps each family number straight to its table, grouped by call signature. Slot 0 stays
    // unused so that f indexes directly. Families 13/14, 17 to 20, 23/24, 27/28 and 31/32 take
    // coverage; the rest are plain literal (odd) or repeat (even).
    StaticSpanTables& t = g_SpanTables;
    const SpanTable<LiteralSpan>* literal[33] = {};
    const SpanTable<RepeatSpan>* repeat[33] = {};
    const SpanTable<LiteralCoverageSpan>* lc[33] = {};
    const SpanTable<RepeatCoverageSpan>* rc[33] = {};
    literal[1] = &t.f1; repeat[2] = &t.f2; literal[3] = &t.f3; repeat[4] = &t.f4; literal[5] = &t.f5;
    repeat[6] = &t.f6; literal[7] = &t.f7; repeat[8] = &t.f8; literal[9] = &t.f9; repeat[10] = &t.f10;
    literal[11] = &t.f11; repeat[12] = &t.f12; lc[13] = &t.f13; rc[14] = &t.f14; literal[15] = &t.f15;
    repeat[16] = &t.f16; lc[17] = &t.f17; rc[18] = &t.f18; lc[19] = &t.f19; rc[20] = &t.f20;
    literal[21] = &t.f21; repeat[22] = &t.f22; lc[23] = &t.f23; rc[24] = &t.f24; literal[25] = &t.f25;
    repeat[26] = &t.f26; lc[27] = &t.f27; rc[28] = &t.f28; literal[29] = &t.f29; repeat[30] = &t.f30;
    lc[31] = &t.f31; rc[32] = &t.f32;
    // The arrays are checked in a fixed order. A family found in none of the first three goes to
    // the repeat-with-coverage table.
    if (literal[f] != nullptr)
        (*literal[f])[e](in.dest.data(), in.source.data(), n);
    else if (repeat[f] != nullptr)
        (*repeat[f])[e](in.dest.data(), in.value, n);
    else if (lc[f] != nullptr)
        (*lc[f])[e](in.dest.data(), in.source.data(), in.coverage.data(), n);
    else
        (*rc[f])[e](in.dest.data(), in.value, in.cover, n);
}

TEST(SpanReference, EveryFamilyAndCountMatchesThePerPixelRule)
{
    // Fills the span tables before any entry is looked up.
    InitialiseSpanTables();
    // A fixed seed makes any failing case reproduce exactly.
    std::mt19937 rng(2024);
    // Both 256 × 256 shade tables are filled with random bytes, so a swapped row or column index
    // changes the result.
    for (CPalette* shade : {&GetShadeTable0(), &GetShadeTable1()}) {
        shade->Create(CPalette::kShade);
        for (uint32_t i = 0; i < 65536; ++i)
            shade->table[i] = static_cast<uint8_t>(rng());
    }
    // Four alpha levels, including both ends. g_CurrentAlphaRow is global and is read both by Row
    // in the reference and by the routines under test.
    for (uint32_t level : {0u, 77u, 153u, 255u}) {
        g_CurrentAlphaRow = GetAlphaRow(level);
        for (uint32_t f = 1; f <= 32; ++f)
            for (uint32_t n = 1; n <= 20; ++n) {
                Inputs in;
                in.dest.resize(3 * n);
                in.source.resize(3 * n);
                in.coverage.resize(n);
                for (auto* v : {&in.dest, &in.source, &in.coverage})
                    for (auto& b : *v)
                        b = static_cast<uint8_t>(rng());
                in.value = rng();
                in.cover = rng();
                const std::vector<uint8_t> expected = Reference(f, in, n);
                // Entries 1 to 16 are exact-count members; 17 to 63 the general routine, given n.
                Inputs got = in;
                // Counts up to 16 pick the member for that exact count. Larger counts use entry
                // 17, the general routine, which receives n.
                Call(f, n <= 16 ? n : 17, got, n);
                ASSERT_EQ(got.dest, expected) << "family " << f << " n=" << n << " level=" << level;
            }
    }
    // Clears the global row and frees both tables so later tests start without them.
    g_CurrentAlphaRow = nullptr;
    GetShadeTable0().Free();
    GetShadeTable1().Free();
}

} // namespace
