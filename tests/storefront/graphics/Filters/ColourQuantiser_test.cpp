// The colour quantiser's box splitting and the ditherer's error shares and retry guard.
#include <gtest/gtest.h>

#include <cstring>
#include <array>
#include <memory>
#include <vector>

#include "storefront/blit/CPalette.h"
#include "storefront/graphics/Filters/ColourQuantiser.h"

TEST(ColourQuantiser, BoxesFollowTheDistinctCells)
{
    struct Case {
        const char* name;
        std::vector<std::array<uint8_t, 3>> colours;  // blue, green, red
        uint32_t asked;
        uint32_t made;
    } cases[] = {
        {"one cell", {{10, 20, 30}, {11, 21, 31}}, 8, 1},
        {"two cells, many asked", {{0, 0, 0}, {255, 255, 255}}, 16, 2},
        {"three cells, two asked", {{0, 0, 0}, {128, 0, 0}, {255, 255, 255}}, 2, 2},
    };
    for (const Case& c : cases) {
        auto h = std::make_unique<ColourHistogram>();
        for (auto& col : c.colours)
            h->Add(col[0], col[1], col[2]);
        uint8_t entries[256 * 3] = {};
        uint32_t count = 99;
        EXPECT_EQ(QuantisePalette(*h, c.asked, entries, count), 0u) << c.name;
        EXPECT_EQ(count, c.made) << c.name;
    }
}

TEST(ColourQuantiser, MeansStayRightPastTwoBillionMoments)
{
    // 400k pixels at level 63 on each axis: 32-bit sums of squares would wrap.
    auto h = std::make_unique<ColourHistogram>();
    for (int i = 0; i < 400000; ++i) {
        h->Add(255, 255, 255);
        h->Add(0, 0, 0);
    }
    uint8_t entries[6] = {};
    uint32_t count = 0;
    ASSERT_EQ(QuantisePalette(*h, 2, entries, count), 0u);
    ASSERT_EQ(count, 2u);
    // The lower box (black) keeps the first record; white comes second.
    EXPECT_EQ(entries[0], 0);
    EXPECT_EQ(entries[3], 252);  // (63 x 4), the mean level scaled to 8 bits
    EXPECT_EQ(entries[5], 252);
}

TEST(ColourQuantiser, QuantiseIntoLeavesBlackZeroAndWhiteTop)
{
    auto h = std::make_unique<ColourHistogram>();
    h->Add(40, 80, 120);
    CPalette palette;
    EXPECT_EQ(QuantiseInto(palette, *h, 1, 254), 0u);
    uint32_t r, g, b;
    palette.GetEntry(0, r, g, b);
    EXPECT_EQ(r + g + b, 0u);
    palette.GetEntry(255, r, g, b);
    EXPECT_EQ(r + g + b, 765u);
    palette.GetEntry(1, r, g, b);
    EXPECT_EQ(b, 40u);
    EXPECT_EQ(g, 80u);
    EXPECT_EQ(r, 120u);
}

TEST(ErrorDiffusionDither, SharesSkipTheEdgesAndWrapToTheNextRow)
{
    // Width 3: feed one pixel whose choice is 0.16 too dark, then read back what reaches the
    // neighbours through the zero-colour pixels that follow.
    struct Case {
        const char* name;
        uint32_t column;   // column of the erring pixel
        float next;        // error arriving at the next pixel in row order
    } cases[] = {{"first column", 0, 0.07f}, {"last column", 2, 0.07f}};
    for (const Case& c : cases) {
        ErrorDiffusionDither d(3, 100.0f, nullptr, nullptr);
        for (uint32_t i = 0; i < c.column; ++i) {
            float r = 0, g = 0, b = 0;
            d.AddError(r, g, b);
            (void)d.DistributeError(r, g, b);
        }
        float r = 0.5f, g = 0.5f, b = 0.5f;
        d.AddError(r, g, b);
        float cr = 0.34f, cg = 0.5f, cb = 0.5f;
        ASSERT_FALSE(d.DistributeError(cr, cg, cb)) << c.name;
        // Next pixel in row order (the first of the next row for the last column).
        float nr = 0.5f, ng = 0.5f, nb = 0.5f;
        d.AddError(nr, ng, nb);
        EXPECT_NEAR(nr, 0.5f + c.next, 1e-5) << c.name;
    }
}

TEST(ErrorDiffusionDither, FarChoiceIsRetriedFromTheOwnColour)
{
    ErrorDiffusionDither d(4, 0.1f, nullptr, nullptr);
    float r = 0.5f, g = 0.5f, b = 0.5f;
    d.AddError(r, g, b);
    float cr = 1.0f, cg = 0.5f, cb = 0.5f;
    EXPECT_TRUE(d.DistributeError(cr, cg, cb));
    EXPECT_FLOAT_EQ(cr, 0.5f) << "the caller's colour becomes the incoming one";
    EXPECT_FALSE(d.DistributeError(cr, cg, cb)) << "one retry only";
}

TEST(ErrorDiffusionDither, LevelsOfFlatGreyAverageToTheGrey)
{
    ErrorDiffusionDither d(8, 0.5f, nullptr, nullptr);
    double sum = 0;
    for (int i = 0; i < 64; ++i) {
        uint32_t r5, g6, b5;
        d.PickLevels565(0.5f, 0.5f, 0.5f, r5, g6, b5);
        sum += r5 / 31.0;
    }
    EXPECT_NEAR(sum / 64, 0.5, 0.02);
}

// Floyd-Steinberg over a ring one longer than a row, written with plain index arithmetic: the levels
// the ditherer picks for a picture, pixel for pixel, at widths where the edge shares overlap.
TEST(ErrorDiffusionDither, LevelsMatchThePlainRingAtEveryWidth)
{
    struct Case {
        const char* name;
        uint32_t width;
        float threshold;
    };
    const Case cases[] = {{"one column", 1, 100.8f},  {"two columns", 2, 100.8f}, {"three columns", 3, 100.8f},
                          {"a row of 7", 7, 100.8f},  {"retry guard on", 5, 0.05f}};
    for (const Case& c : cases) {
        const uint32_t n = c.width + 1, pixels = c.width * 6;
        std::vector<float> ring[3];
        for (auto& r : ring) r.assign(n, 0.0f);
        uint32_t position = 0, column = 0;
        ErrorDiffusionDither dither(c.width, c.threshold, nullptr, nullptr);
        uint32_t seed = 12345;
        for (uint32_t i = 0; i < pixels; ++i) {
            float in[3];
            for (float& v : in) {
                seed = seed * 1103515245u + 12345u;
                v = static_cast<float>((seed >> 16) & 255) / 255.0f;
            }
            uint32_t r5 = 0, g6 = 0, b5 = 0;
            dither.PickLevels565(in[0], in[1], in[2], r5, g6, b5);
            float adjusted[3];
            for (int k = 0; k < 3; ++k) {
                adjusted[k] = in[k] - ring[k][position];
                ring[k][position] = 0.0f;
                adjusted[k] = adjusted[k] < 0.0f ? 0.0f : (adjusted[k] > 1.0f ? 1.0f : adjusted[k]);
            }
            position = (position + 1) % n;
            const uint32_t pixelColumn = column;
            column = (column + 1) % c.width;
            const float tops[3] = {31.0f, 63.0f, 31.0f};
            uint32_t levels[3];
            float chosen[3], distance = 0.0f;
            for (int k = 0; k < 3; ++k) {
                levels[k] = static_cast<uint32_t>(adjusted[k] * tops[k]);
                chosen[k] = levels[k] / tops[k];
                distance += (in[k] - chosen[k]) * (in[k] - chosen[k]);
            }
            if (distance > c.threshold * c.threshold)
                for (int k = 0; k < 3; ++k) {
                    adjusted[k] = in[k];
                    levels[k] = static_cast<uint32_t>(in[k] * tops[k]);
                    chosen[k] = levels[k] / tops[k];
                }
            ASSERT_EQ(r5, levels[0]) << c.name << " pixel " << i;
            ASSERT_EQ(g6, levels[1]) << c.name << " pixel " << i;
            ASSERT_EQ(b5, levels[2]) << c.name << " pixel " << i;
            for (int k = 0; k < 3; ++k) {
                const float e = chosen[k] - adjusted[k];
                ring[k][position] += e * (7.0f / 16.0f);
                if (pixelColumn != 0) ring[k][(position + c.width - 2 + n) % n] += e * (3.0f / 16.0f);
                ring[k][(position + c.width - 1) % n] += e * (5.0f / 16.0f);
                if (pixelColumn + 1 != c.width) ring[k][(position + c.width) % n] += e * (1.0f / 16.0f);
            }
        }
    }
}
