// The tiling registries: wrapping copies, recolouring of run-length codes and whole-source repetition.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "storefront/blit/Rect.h"
#include "storefront/blit/TileRegistry.h"
#include "tests/storefront/blit/BlitSurfaces_helpers.h"

namespace {

using blittest::Cell;
using blittest::Plane;
using blittest::Surface;

TEST(TileRegistry, SizeShiftIsTheFloorOfLog2)
{
    // Zero maps to 0 like 1 does. Non-powers round down; for example, 1000 lies between 512 and
    // 1024 and gives 9.
    const uint32_t cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {6, 2}, {8, 3}, {1000, 9}, {1024, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(SizeShift(c[0]), c[1]) << "size " << c[0];
}

// Source pixel values carry their own coordinates: value = 16 x y + x + 1.
Surface Numbered(uint32_t w, uint32_t h, uint32_t bytes)
{
    // Because the row stride is 16, each value names its own (x, y) for widths up to 16. The +1
    // keeps every value non-zero.
    Surface s(w, h, bytes);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            s.Set(x, y, 16 * y + x + 1);
    return s;
}

TEST(TileRegistry, WrappingCopiesPerRegistryAndDepth)
{
    // Both selects TileRegistry, Columns selects HorizontalTileRegistry and Rows selects
    // VerticalTileRegistry, as chosen further down.
    enum Kind { Both, Columns, Rows };
    struct Case {
        const char* name;
        Kind kind;
        uint32_t bytes, sw, sh;
        Rect sr, dr;
    };
    // The source rectangles act as offsets into the tiling, so they may run well past the source's
    // own size.
    const Case cases[] = {
        {"4x4 into 10x3 from column 1", Both, 1, 4, 4, {1, 0, 11, 3}, {0, 0, 10, 3}},
        {"6 wide tiles as 4", Both, 2, 6, 3, {0, 0, 9, 4}, {1, 1, 10, 5}},
        {"24-bit, offset both ways", Both, 3, 4, 2, {3, 1, 10, 6}, {0, 0, 7, 5}},
        {"columns wrap", Columns, 2, 4, 4, {2, 1, 12, 4}, {0, 0, 10, 3}},
        {"columns: rows past the source are not read", Columns, 1, 4, 3, {0, 1, 8, 6}, {0, 0, 8, 5}},
        {"rows wrap from column 0", Rows, 2, 4, 2, {3, 1, 7, 6}, {2, 0, 6, 5}},
        {"rows: no more than the source's width", Rows, 3, 3, 4, {0, 0, 7, 4}, {0, 1, 7, 5}},
    };
    std::mt19937 rng(31);
    for (const Case& c : cases) {
        Surface source = Numbered(c.sw, c.sh, c.bytes);
        Surface dest(12, 7, c.bytes);
        dest.Randomise(rng);
        Surface expected = dest;
        // The masks come from the power of two at or below each source size. A 6-wide source
        // therefore tiles as 4 (SizeShift(6) = 2, mask 3), and its columns 4 and 5 are never read.
        const uint32_t wmask = (1u << SizeShift(c.sw)) - 1, hmask = (1u << SizeShift(c.sh)) - 1;
        for (int32_t j = 0; j < c.dr.y2 - c.dr.y1; ++j)
            for (int32_t i = 0; i < c.dr.x2 - c.dr.x1; ++i) {
                uint32_t x = 0, y = 0;
                if (c.kind == Both) {
                    x = static_cast<uint32_t>(c.sr.x1 + i) & wmask;
                    y = static_cast<uint32_t>(c.sr.y1 + j) & hmask;
                } else if (c.kind == Columns) {
                    x = static_cast<uint32_t>(c.sr.x1 + i) & wmask;
                    y = static_cast<uint32_t>(c.sr.y1 + j);
                    if (y >= c.sh)
                        continue;
                } else {
                    x = static_cast<uint32_t>(i);
                    y = static_cast<uint32_t>(c.sr.y1 + j) & hmask;
                    if (x >= c.sw)
                        continue;
                }
                expected.Set(static_cast<uint32_t>(c.dr.x1 + i), static_cast<uint32_t>(c.dr.y1 + j), source.Get(x, y));
            }
        ConverterRegistry* registry = c.kind == Both      ? static_cast<ConverterRegistry*>(&TileRegistry::Instance())
                                      : c.kind == Columns ? static_cast<ConverterRegistry*>(&HorizontalTileRegistry::Instance())
                                                          : static_cast<ConverterRegistry*>(&VerticalTileRegistry::Instance());
        const PixelView sv = source.View(), dv = dest.View();
        // The routine is chosen from the two views' formats. A null result fails the case before
        // any call is made.
        ConverterRoutine routine = registry->SelectFor(&sv, &dv);
        ASSERT_NE(routine, nullptr) << c.name;
        routine(&sv, &c.sr, &dv, &c.dr, registry);
        EXPECT_EQ(dest.pixels, expected.pixels) << c.name;
    }
}

// The frame is a wide run-length 16-bit view. Its main codes form the opaque plane, the edge
// plane's codes sit in run block 3 and the edge coverage in run block 2. Recolour must be the
// routine selected for it.
TEST(TileRegistry, RecolourKeepsCodesAndCoverageAndTakesTextureColours)
{
    std::mt19937 rng(37);
    const uint32_t w = 13, h = 4;
    const auto opaqueCells = blittest::RandomCells(rng, w, h, 0xFFFF, false);
    const auto edgeCells = blittest::RandomCells(rng, w, h, 0xFFFF, true);
    Plane opaque(opaqueCells, 2), edge(edgeCells, 2);
    const Plane opaqueBefore = opaque, edgeBefore = edge;
    PixelView frame(opaque.codes.data(), opaque.rows.data(), w, PixelFormat::kDepth16 | PixelFormat::kRunLengthWide);
    frame.SetSize(w, h);
    frame.SetRunBlock(3, edge.codes.data(), edge.rows.data());
    frame.SetRunBlock(2, edge.coverage.data(), edge.coverageRows.data());
    Surface texture = Numbered(4, 4, 2);
    // Only x1 and y1 of sr matter in this check: they shift the texture by (1, 2). Every other
    // field is zero.
    const Rect sr{1, 2, 1, 2}, dr{0, 0, 0, 0};
    const PixelView tv = texture.View();
    ConverterRoutine routine = TileRegistry::Instance().SelectFor(&tv, &frame);
    ASSERT_EQ(routine, &TileRoutines::Recolour);
    routine(&tv, &sr, &frame, &dr, &TileRegistry::Instance());
    EXPECT_EQ(edge.coverage, edgeBefore.coverage);
    // Walk both planes' codes: every code byte is kept, each stored value is the texture pixel of its
    // first column (a repeat) or its own column (a literal).
    for (const auto* pair : {&opaque, &edge}) {
        const Plane& after = *pair;
        const Plane& before = pair == &opaque ? opaqueBefore : edgeBefore;
        for (uint32_t y = 0; y < h; ++y) {
            size_t at = after.rows[y];
            uint32_t x = 0;
            // Decoding a code byte works as follows. With the top bit set, it is a skip of c & 127
            // pixels that stores nothing. Otherwise, the low six bits give the run length n. Bit
            // 0x40 marks a literal that stores n two-byte values; without it, the code is a repeat
            // that stores one value for all n pixels.
            while (x < w) {
                const uint32_t c = after.codes[at];
                ASSERT_EQ(c, before.codes[at]) << "code byte at " << at;
                ++at;
                if (c & 0x80) {
                    x += c & 127;
                    continue;
                }
                const uint32_t n = c & 63, stored = c & 0x40 ? n : 1;
                for (uint32_t k = 0; k < stored; ++k, at += 2) {
                    const uint32_t v = after.codes[at] | (after.codes[at + 1] << 8);
                    // The texture is indexed at the column plus one and the row plus two, wrapped
                    // by the 4-wide texture. A repeat checks only k = 0, so its value comes from
                    // its first column. For example, row 0, column 5 expects texture (2, 2).
                    ASSERT_EQ(v, texture.Get((x + k + 1) & 3, (y + 2) & 3)) << "row " << y << " column " << x + k;
                }
                x += n;
            }
        }
    }
}

TEST(TileRegistry, RecolourGoesOnAfterASkipOfNoPixels)
{
    // One 5-pixel row recoloured from texture row 0 (values x + 1); stored values start as 0xEEEE.
    struct Case {
        const char* name;
        std::vector<uint8_t> codes, expected;
    };
    // Tracing the first case: 0x81 skips one pixel and 0x80 skips none. 0x42 is a literal of two
    // at columns 1 and 2, giving values 2 and 3. 0x02 is a repeat of two from column 3, giving 4.
    // The row totals 5.
    const Case cases[] = {
        {"between a skip and a literal",
         {0x81, 0x80, 0x42, 0xEE, 0xEE, 0xEE, 0xEE, 0x02, 0xEE, 0xEE},
         {0x81, 0x80, 0x42, 2, 0, 3, 0, 0x02, 4, 0}},
        {"first in the row", {0x80, 0x43, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x82}, {0x80, 0x43, 1, 0, 2, 0, 3, 0, 0x82}},
        {"two in a row before a repeat", {0x80, 0x80, 0x05, 0xEE, 0xEE}, {0x80, 0x80, 0x05, 1, 0}},
        {"after a repeat", {0x01, 0xEE, 0xEE, 0x80, 0x44, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE},
         {0x01, 1, 0, 0x80, 0x44, 2, 0, 3, 0, 4, 0, 1, 0}},
    };
    Surface texture = Numbered(4, 4, 2);
    const PixelView tv = texture.View();
    for (const Case& c : cases) {
        std::vector<uint8_t> codes = c.codes;
        // The one row starts at offset 0 in codes.
        uint32_t rows[2] = {0, 0};
        PixelView frame(codes.data(), rows, 5, PixelFormat::kDepth16 | PixelFormat::kRunLengthWide);
        frame.SetSize(5, 1);
        const Rect sr{0, 0, 0, 0}, dr{0, 0, 0, 0};
        ConverterRoutine routine = TileRegistry::Instance().SelectFor(&tv, &frame);
        ASSERT_EQ(routine, &TileRoutines::Recolour) << c.name;
        routine(&tv, &sr, &frame, &dr, &TileRegistry::Instance());
        EXPECT_EQ(codes, c.expected) << c.name;
    }
}

// Unlike the wrapping registries, this wraps with the real source size rather than a power of two.
// The destination rectangle bounds the drawing, and sr.x1 and sr.y1 set the phase.
TEST(TileRegistry, RepeatDrawsWholeTilesClippedToTheRectangle)
{
    struct Case {
        const char* name;
        uint32_t sw, sh;
        Rect sr, dr;
    };
    const Case cases[] = {
        {"offset 3 starts a tile 3 to the left", 5, 2, {3, 0, 0, 0}, {1, 1, 11, 6}},
        {"no offset", 3, 3, {0, 0, 0, 0}, {0, 0, 12, 8}},
        {"offset past a whole tile", 4, 3, {9, 7, 0, 0}, {2, 0, 10, 8}},
        {"1x1 source fills", 1, 1, {0, 0, 0, 0}, {4, 2, 9, 5}},
    };
    std::mt19937 rng(41);
    for (const Case& c : cases) {
        Surface source = Numbered(c.sw, c.sh, 2);
        Surface dest(12, 8, 2);
        dest.Randomise(rng);
        Surface expected = dest;
        for (int32_t y = c.dr.y1; y < c.dr.y2; ++y)
            for (int32_t x = c.dr.x1; x < c.dr.x2; ++x) {
                // For example, in the first case sw = 5 and sr.x1 = 3, so destination x = 1 reads
                // u = 3. In the third case, 9 % 4 gives 1.
                const int32_t u = ((x - c.dr.x1 + c.sr.x1) % static_cast<int32_t>(c.sw));
                const int32_t v = ((y - c.dr.y1 + c.sr.y1) % static_cast<int32_t>(c.sh));
                expected.Set(static_cast<uint32_t>(x), static_cast<uint32_t>(y), source.Get(static_cast<uint32_t>(u), static_cast<uint32_t>(v)));
            }
        const PixelView sv = source.View(), dv = dest.View();
        ConverterRoutine routine = RepeatTileRegistry::Instance().SelectFor(&sv, &dv);
        ASSERT_EQ(routine, &TileRoutines::Repeat) << c.name;
        routine(&sv, &c.sr, &dv, &c.dr, &RepeatTileRegistry::Instance());
        EXPECT_EQ(dest.pixels, expected.pixels) << c.name;
    }
}

// A zero-size source with null pixels must return without touching the destination, through all
// four tiling routines.
TEST(TileRegistry, EmptySourcesDrawNothingAndReturn)
{
    Surface dest(4, 4, 2);
    Surface before = dest;
    Surface empty(0, 0, 2);
    PixelView sv(nullptr, nullptr, 0, PixelFormat::kDepth16);
    const PixelView dv = dest.View();
    const Rect sr{0, 0, 4, 4}, dr{0, 0, 4, 4};
    TileRoutines::Repeat(&sv, &sr, &dv, &dr, &RepeatTileRegistry::Instance());
    TileRoutines::WrapBoth<2>(&sv, &sr, &dv, &dr, &TileRegistry::Instance());
    TileRoutines::WrapColumns<2>(&sv, &sr, &dv, &dr, &HorizontalTileRegistry::Instance());
    TileRoutines::WrapRows<2>(&sv, &sr, &dv, &dr, &VerticalTileRegistry::Instance());
    EXPECT_EQ(dest.pixels, before.pixels);
}

} // namespace
