// "Transparent Mask": its registrations, the colour-0 copies and the two-plane 24-bit decoder.
#include <gtest/gtest.h>

#include <random>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/TransparentMaskRegistry.h"
#include "tests/storefront/blit/BlitSurfaces_helpers.h"

namespace {

using blittest::Cell;
using blittest::Plane;
using blittest::Surface;

TEST(TransparentMaskRegistry, RegistersItsPairsInOrder)
{
    using namespace TransparentMaskRoutines;
    struct Case {
        uint32_t sb, sf, db, df;
        ConverterRoutine expected;
    };
    TransparentMaskRegistry& r = TransparentMaskRegistry::Instance();
    const Case cases[] = {
        {8, 0, 8, 0, &Index8To8},
        {8, 0, 16, 0, &Index8To565},
        {8, 0, 24, 0, &Index8To24},
        {8, 0, 32, 0, &Index8To32},
        {16, 0, 16, 0, &Rgb565To565},
        {16, 0, 24, 0, &Rgb565To24},
        {16, 0, 32, 0, &NormalRoutines::Rgb565To32},
        {24, 0, 24, 0, &NormalRoutines::Copy24To24},
        {24, 0, 32, 0, &NormalRoutines::Rgb24To32},
        {32, 0, 24, 0, &NormalRoutines::Rgb32To24},
        {32, 0, 32, 0, &NormalRoutines::Copy32To32},
        {8, 2, 8, 0, &NormalRoutines::RunLength8To8},
        {8, 2, 16, 0, &NormalRoutines::RunLength8To565},
        {16, 4, 16, 0, NormalRoutines::RunLength16To16For(r.UsesSimd())},
        {16, 4, 32, 0, &NormalRoutines::RunLength16To32},
        {24, 4, 24, 0, &RunLength24To24},
        {24, 4, 32, 0, &RunLength24To32},
        {16, 0, 8, 0, nullptr},
        {24, 0, 16, 0, nullptr},
        {16, 4, 24, 0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.Lookup(c.sb, c.sf, c.db, c.df), c.expected) << c.sb << "/" << c.sf << " -> " << c.db << "/" << c.df;
    // 17 is the number of non-null rows in the table above.
    EXPECT_EQ(r.GetEntryCount(), 17u);
}

// The value a destination pixel gets from a non-zero source value, per pair.
uint32_t Converted(uint32_t sourceBytes, uint32_t destBytes, uint32_t v, const uint8_t* colours)
{
    // Covers only the pairs that the test uses. 8 to 8 keeps the index and 8 to 16 uses the low 16
    // bits of g_EightTo16. 8 to 24 or 32 reads a three-byte palette entry, adding a 0xFF top byte
    // for 32. 16 to 16 keeps the value. 16 to 24 expands the low five, middle six and top five
    // bits into three bytes.
    if (sourceBytes == 1 && destBytes == 1)
        return v;
    if (sourceBytes == 1 && destBytes == 2)
        return g_EightTo16[v] & 0xFFFF;
    if (sourceBytes == 1)
        return (colours[3 * v] | (colours[3 * v + 1] << 8) | (colours[3 * v + 2] << 16)) | (destBytes == 4 ? 0xFF000000u : 0);
    if (destBytes == 2)
        return v;
    return kFiveToEight[v & 31] | (kSixToEight[(v >> 5) & 63] << 8) | (kFiveToEight[(v >> 11) & 31] << 16);
}

// The cases at 0.4 alpha expect the same unblended result as those at 1.0.
TEST(TransparentMaskRegistry, PlainCopiesSkipValueZeroAtAnyAlpha)
{
    struct Case {
        const char* name;
        uint32_t sourceBytes, destBytes;
        float alpha;
    };
    const Case cases[] = {
        {"8 to 8", 1, 1, 1.0f},   {"8 to 16", 1, 2, 1.0f}, {"8 to 24", 1, 3, 1.0f},  {"8 to 32", 1, 4, 1.0f},
        {"16 to 16", 2, 2, 1.0f}, {"16 to 24", 2, 3, 1.0f}, {"8 to 24 at 0.4", 1, 3, 0.4f},
        {"16 to 16 at 0.4", 2, 2, 0.4f}, {"16 to 24 at 0.4", 2, 3, 0.4f},
    };
    std::mt19937 rng(7);
    // Each index gets a distinct value, so a wrong index shows in the output.
    for (uint32_t i = 0; i < 256; ++i)
        g_EightTo16[i] = (i * 257u) & 0xFFFF;
    for (const Case& c : cases) {
        // Each case uses a fresh registry with its own 768-byte palette, three bytes for each of
        // 256 indices.
        TransparentMaskRegistry registry;
        registry.GetPalette().Create(CPalette::kColours);
        for (uint32_t i = 0; i < 768; ++i)
            registry.GetPalette().table[i] = static_cast<uint8_t>(rng());
        registry.SetAlpha(c.alpha);
        Surface source(7, 5, c.sourceBytes), dest(9, 6, c.destBytes);
        source.Randomise(rng);
        dest.Randomise(rng);
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 7; ++x)
                if (rng() % 3 == 0)
                    source.Set(x, y, 0);
        // The lowest possible value is drawn: 0x0001 is the darkest blue, not a hole.
        source.Set(0, 0, 1);
        Surface before = dest;
        // The rectangles are both 5 × 4. Destination (x, y) takes source (x − 1, y + 1).
        const Rect sr{1, 1, 6, 5}, dr{2, 0, 7, 4};
        const PixelView sv = source.View(), dv = dest.View();
        ConverterRoutine routine = registry.Lookup(c.sourceBytes * 8, 0, c.destBytes * 8, 0);
        ASSERT_NE(routine, nullptr) << c.name;
        routine(&sv, &sr, &dv, &dr, &registry);
        for (uint32_t y = 0; y < 6; ++y)
            for (uint32_t x = 0; x < 9; ++x) {
                uint32_t expected = before.Get(x, y);
                if (x >= 2 && x < 7 && y < 4) {
                    uint32_t v = source.Get(x - 1, y + 1);
                    if (v != 0)
                        expected = Converted(c.sourceBytes, c.destBytes, v, registry.GetPalette().table);
                }
                ASSERT_EQ(dest.Get(x, y), expected) << c.name << " at " << x << "," << y;
            }
        // The routine must not leave the registry's palette installed in the global.
        EXPECT_EQ(g_RegistryPaletteTable, nullptr) << c.name;
    }
}

uint8_t Blend8(uint32_t s, uint32_t d, uint32_t w)
{
    // Computes d + (s − d) × w / 256 in signed arithmetic, with the division truncating toward
    // zero. For example, s = 0, d = 100, w = 128 gives 100 − 50 = 50.
    return static_cast<uint8_t>(static_cast<int32_t>(d) + (static_cast<int32_t>(s) - static_cast<int32_t>(d)) * static_cast<int32_t>(w) / 256);
}

// The opaque plane is applied first and the edge plane is blended over it, so where both are
// present the edge plane decides the final blend.
TEST(TransparentMaskRegistry, TwoPlane24DecoderAgainstPerPixelReference)
{
    struct Case {
        const char* name;
        uint32_t destBytes;
        float alpha;
        Rect sr, dr;
    };
    const Case cases[] = {
        {"24 whole at 1.0", 3, 1.0f, {0, 0, 23, 6}, {1, 1, 24, 7}},
        {"24 whole at 0.4", 3, 0.4f, {0, 0, 23, 6}, {1, 1, 24, 7}},
        {"24 from column 0 to before the width", 3, 1.0f, {0, 1, 15, 5}, {0, 0, 15, 4}},
        {"24 clipped both sides at 0.4", 3, 0.4f, {3, 0, 20, 6}, {5, 2, 22, 8}},
        {"32 whole at 1.0", 4, 1.0f, {0, 0, 23, 6}, {1, 1, 24, 7}},
        {"32 clipped at 0.6", 4, 0.6f, {4, 1, 19, 6}, {0, 0, 15, 5}},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        const auto opaque = blittest::RandomCells(rng, 23, 6, 0xFFFFFF, false);
        auto edge = blittest::RandomCells(rng, 23, 6, 0xFFFFFF, true);
        Plane op(opaque, 3), ed(edge, 3);
        PixelView sv(op.codes.data(), op.rows.data(), 23, PixelFormat::kDepth24 | PixelFormat::kRunLengthWide);
        sv.SetSize(23, 6);
        sv.SetRunBlock(3, ed.codes.data(), ed.rows.data());
        sv.SetRunBlock(2, ed.coverage.data(), ed.coverageRows.data());
        Surface dest(26, 9, c.destBytes);
        dest.Randomise(rng);
        Surface expected = dest;
        TransparentMaskRegistry registry;
        registry.SetAlpha(c.alpha);
        // Builds the same alpha row that the routine will use for the registry's 0..255 alpha.
        const uint32_t* row = GetAlphaRow(static_cast<uint32_t>(registry.GetAlpha255()));
        for (int32_t y = c.dr.y1; y < c.dr.y2; ++y)
            for (int32_t x = c.dr.x1; x < c.dr.x2; ++x) {
                const uint32_t sx = static_cast<uint32_t>(x - c.dr.x1 + c.sr.x1);
                const uint32_t sy = static_cast<uint32_t>(y - c.dr.y1 + c.sr.y1);
                uint8_t* d = expected.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                const Cell& o = opaque[sy][sx];
                // At full alpha an opaque pixel is copied. Otherwise it is blended with the low
                // byte of the row's 255 entry.
                if (o.present)
                    for (int i = 0; i < 3; ++i)
                        d[i] = c.alpha == 1.0f ? static_cast<uint8_t>(o.value >> (8 * i)) : Blend8(o.value >> (8 * i) & 255, d[i], row[255] & 255);
                const Cell& e = edge[sy][sx];
                // At full alpha the edge coverage is used directly as the weight. Otherwise it is
                // first mapped through the alpha row.
                if (e.present)
                    for (int i = 0; i < 3; ++i)
                        d[i] = Blend8(e.value >> (8 * i) & 255, d[i], c.alpha == 1.0f ? e.coverage : row[e.coverage] & 255);
            }
        const PixelView dv = dest.View();
        ConverterRoutine routine = registry.Lookup(24, 4, c.destBytes * 8, 0);
        ASSERT_NE(routine, nullptr) << c.name;
        routine(&sv, &c.sr, &dv, &c.dr, &registry);
        EXPECT_EQ(dest.pixels, expected.pixels) << c.name;
        // The routine must clear the global alpha row before returning.
        EXPECT_EQ(g_CurrentAlphaRow, nullptr) << c.name;
    }
}

} // namespace
