// Palettes: kinds, entries, nearest-colour search, the 5-6-5 map, remaps and the colour-space helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"

namespace {

// A fresh remap table holds table[i] = i. Creating the same kind again keeps the contents, so the
// 77 survives. Switching to colours refills each 256-byte block with its offsets, so table[257] is
// 1. kNone clears the pointer, and an unknown kind has size 0.
TEST(CPalette, CreateFillsWithTheOffsetPatternAndKeepsASameKindTable)
{
    CPalette p;
    p.Create(CPalette::kRemap);
    ASSERT_NE(p.table, nullptr);
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(p.table[i], i);
    p.table[5] = 77;
    p.Create(CPalette::kRemap);
    EXPECT_EQ(p.table[5], 77);
    p.Create(CPalette::kColours);
    EXPECT_EQ(p.table[5], 5);
    EXPECT_EQ(p.table[256 + 1], 1);
    p.Create(CPalette::kNone);
    EXPECT_EQ(p.table, nullptr);
    EXPECT_EQ(CPalette::SizeOfKind(9), 0u);
}

TEST(CPalette, EntriesAreStoredBlueGreenRed)
{
    CPalette p;
    p.Create(CPalette::kColours);
    // Entry 3 takes bytes 9 to 11: blue at 9, green at 10, red at 11.
    p.SetEntry(3, 10, 20, 30);
    uint32_t r, g, b;
    p.GetEntry(3, r, g, b);
    EXPECT_EQ(r, 10u);
    EXPECT_EQ(g, 20u);
    EXPECT_EQ(b, 30u);
    EXPECT_EQ(p.table[9], 30);
    EXPECT_EQ(p.table[11], 10);
}

// The fourth argument is the first index searched. Searching (12, 0, 0) from 0 finds 4 ahead of
// the equal 6. Starting at 5 finds 6. Black hits 9 exactly. With every other entry at 200, 199
// grey ties and gives index 0. A palette with no table, and a remap palette, both return 0.
TEST(CPalette, NearestPrefersTheLowerIndexAndStopsAtAnExactMatch)
{
    CPalette p;
    p.Create(CPalette::kColours);
    for (uint32_t i = 0; i < 256; ++i)
        p.SetEntry(i, 200, 200, 200);
    p.SetEntry(4, 10, 0, 0);
    p.SetEntry(6, 10, 0, 0);
    p.SetEntry(9, 0, 0, 0);
    EXPECT_EQ(p.FindNearest(12, 0, 0, 0, 256), 4u);
    EXPECT_EQ(p.FindNearest(12, 0, 0, 5, 256), 6u);
    EXPECT_EQ(p.FindNearest(0, 0, 0, 0, 256), 9u);
    EXPECT_EQ(p.FindNearest(199, 199, 199, 0, 256), 0u);
    CPalette empty;
    EXPECT_EQ(empty.FindNearest(1, 2, 3, 0, 256), 0u);
    CPalette remap;
    remap.Create(CPalette::kRemap);
    EXPECT_EQ(remap.FindNearest(1, 2, 3, 0, 256), 0u);
}

TEST(CPalette, Map565EqualsBruteForceOnARandomPalette)
{
    std::mt19937 rng(42);
    CPalette colours;
    colours.Create(CPalette::kColours);
    for (uint32_t i = 0; i < 256; ++i)
        colours.SetEntry(i, rng() & 255, rng() & 255, rng() & 255);
    CPalette map;
    CPalette::Build565ToIndexMap(map, colours);
    ASSERT_EQ(map.kind, CPalette::kMap565);
    EXPECT_EQ(map.source, &colours);
    // Every seventh packed value is checked against a brute-force search. Channels are widened by
    // 8, 4 and 8, and the strict < keeps the lowest index among ties.
    for (uint32_t v = 0; v < 65536; v += 7) {
        uint32_t r = (v >> 11) * 8, g = ((v >> 5) & 63) * 4, b = (v & 31) * 8;
        uint32_t best = 0, bestDistance = 0xFFFFFFFFu;
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t er, eg, eb;
            colours.GetEntry(i, er, eg, eb);
            uint32_t distance = ColourDistance(r, g, b, er, eg, eb);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        ASSERT_EQ(map.table[v], best) << "value " << v;
    }
    // Kind 7 searches by packing the colour.
    EXPECT_EQ(map.FindNearest(255, 255, 255, 0, 256), map.table[0xFFFF]);
}

// A zeroed 15-bit cache over a grey palette: the search finds 100 and stores it at the packed
// 5-5-5 index.
TEST(CPalette, Cache555SearchesOnceAndRemembers)
{
    CPalette colours;
    colours.Create(CPalette::kColours);
    for (uint32_t i = 0; i < 256; ++i)
        colours.SetEntry(i, i, i, i);
    CPalette cache;
    cache.Create(CPalette::kCache555);
    std::fill(cache.table, cache.table + 32768, 0);
    cache.source = &colours;
    uint32_t found = cache.FindNearest(100, 100, 100, 0, 256);
    EXPECT_EQ(found, 100u);
    EXPECT_EQ(cache.table[PackRgb555(100, 100, 100)], 100);
}

TEST(CPalette, AssignmentCopiesTheTable)
{
    CPalette a, b;
    a.Create(CPalette::kColours);
    a.SetEntry(1, 1, 2, 3);
    // Assignment gives b its own buffer with the same 768 bytes.
    b = a;
    ASSERT_NE(b.table, a.table);
    EXPECT_EQ(b.kind, CPalette::kColours);
    EXPECT_EQ(std::memcmp(a.table, b.table, 768), 0);
}

TEST(CPalette, BrightnessRemap)
{
    CPalette colours;
    colours.Create(CPalette::kColours);
    for (uint32_t i = 0; i < 256; ++i)
        colours.SetEntry(i, i, i, i);
    CPalette remap;
    // Factor 128 gives the identity. 64 halves each index, so 200 becomes 100. 256 doubles them,
    // so 100 becomes 200, and 200 would become 400.
    remap.BuildBrightnessRemap(colours, 128, 128, 128, 1, 255, 1, 255, nullptr);
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(remap.table[i], i);
    remap.BuildBrightnessRemap(colours, 64, 64, 64, 1, 255, 1, 255, nullptr);
    EXPECT_EQ(remap.table[0], 0);
    EXPECT_EQ(remap.table[200], 100);
    EXPECT_EQ(remap.table[255], 255);
    remap.BuildBrightnessRemap(colours, 256, 256, 256, 1, 255, 1, 255, nullptr);
    EXPECT_EQ(remap.table[100], 200);
    EXPECT_EQ(remap.table[200], 254);  // clamped to white, searched within 1 .. 254
}

// Pure red gives hue 0, saturation 1 and lightness 0.5, and pure blue gives hue 240. HSL (120, 1,
// 0.25) is dark green (0, 0.5, 0). Clamp01 clamps all three arguments in place.
TEST(ColourSpace, RoundTripsAndKnownValues)
{
    float h, s, l;
    RgbToHsl(1.0f, 0.0f, 0.0f, h, s, l);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(l, 0.5f);
    RgbToHsl(0.0f, 0.0f, 1.0f, h, s, l);
    EXPECT_FLOAT_EQ(h, 240.0f);
    float r, g, b;
    HslToRgb(120.0f, 1.0f, 0.25f, r, g, b);
    EXPECT_FLOAT_EQ(r, 0.0f);
    EXPECT_FLOAT_EQ(g, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    r = -0.5f, g = 0.5f, b = 1.5f;
    Clamp01(r, g, b);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(g, 0.5f);
    EXPECT_EQ(b, 1.0f);
}

} // namespace
