// The scaled registry: filter weights, contribution lists and their cache, and resampled pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/ScaledRegistry.h"
#include "tests/storefront/blit/BlitSurfaces_helpers.h"

namespace {

using blittest::Surface;

float Sum(const std::vector<Contribution>& list)
{
    float s = 0.0f;
    for (const Contribution& c : list)
        s += c.weight;
    return s;
}

// The registry is expected to hold exactly two routines, each keyed by matching source and
// destination depths, so a 16-to-24 request finds nothing and Lookup returns null.
TEST(ScaledRegistry, RegistersTwoPairsAndIsNotOneToOne)
{
    ScaledRegistry& r = ScaledRegistry::Instance();
    EXPECT_EQ(r.Lookup(8, 0, 8, 0), &ScaledRoutines::Scaled8);
    EXPECT_EQ(r.Lookup(16, 0, 16, 0), &ScaledRoutines::Scaled16);
    EXPECT_EQ(r.Lookup(16, 0, 24, 0), nullptr);
    EXPECT_EQ(r.GetEntryCount(), 2u);
    EXPECT_FALSE(r.IsOneToOne());
}

TEST(ScaledRegistry, FilterAtWholeOffsets)
{
    const struct {
        float x, expected;
    } cases[] = {{0.0f, 16.0f / 18.0f}, {1.0f, 1.0f / 18.0f}, {-1.0f, 1.0f / 18.0f}, {2.0f, 0.0f}, {-2.5f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(MitchellFilter(c.x), c.expected, 1e-6f) << "x = " << c.x;
}

// Enlarging or 1:1 keeps a destination pixel to at most five source taps. Halving doubles the
// filter's reach in source pixels, so up to nine taps are expected.
TEST(ScaledRegistry, ContributionListsPerScale)
{
    struct Case {
        const char* name;
        uint32_t n, m;
        size_t interiorCount;  // records of a destination pixel away from the edges
    };
    const Case cases[] = {
        {"1:1", 16, 16, 5},
        {"2x enlarges with five", 16, 32, 5},
        {"0.5x shrinks with up to nine", 32, 16, 9},
        {"odd ratio 3/7", 21, 9, 10},
    };
    for (const Case& c : cases) {
        FrameRescaler r;
        // Scale is destination size over source size, e.g. 9/21 ≈ 0.43 for the odd case, and the
        // same value is passed alongside the two sizes.
        const float scale = static_cast<float>(c.m) / static_cast<float>(c.n);
        r.BuildColumnContributions(c.n, c.m, scale);
        ASSERT_EQ(r.GetColumnCount(), c.m) << c.name;
        // The middle column lies far from both edges, so its total stands for an unmirrored list.
        const float interior = Sum(r.GetColumn(c.m / 2));
        EXPECT_LE(r.GetColumn(c.m / 2).size(), c.interiorCount) << c.name;
        for (uint32_t i = 0; i < c.m; ++i) {
            // Mirrored indices keep every list's total, edges included, at the interior's (which moves
            // a little with the sampling phase at odd ratios).
            EXPECT_NEAR(Sum(r.GetColumn(i)), interior, 0.005f) << c.name << " column " << i;
            for (const Contribution& k : r.GetColumn(i)) {
                // Every index must fall inside the source row, so taps past an edge are folded
                // back in rather than read out of range.
                ASSERT_GE(k.index, 0) << c.name;
                ASSERT_LT(k.index, static_cast<int32_t>(c.n)) << c.name;
            }
        }
        EXPECT_NEAR(interior, 1.0f, 0.02f) << c.name;
    }
    // At 1:1 column 8 centres on source 8. Its five records cover sources 6 to 10, and the outer
    // two carry the filter's zero at ±2 but are still listed.
    FrameRescaler one;
    one.BuildColumnContributions(16, 16, 1.0f);
    const std::vector<Contribution>& mid = one.GetColumn(8);
    ASSERT_EQ(mid.size(), 5u);
    const float expected[5] = {0.0f, 1.0f / 18, 16.0f / 18, 1.0f / 18, 0.0f};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(mid[k].index, 6 + k);
        EXPECT_NEAR(mid[k].weight, expected[k], 1e-6f) << "record " << k;
    }
}

TEST(ScaledRegistry, TinySourcesMirrorInsideTheirPixels)
{
    FrameRescaler r;
    // A one-pixel source enlarged sevenfold may only refer to index 0, and a two-row source halved
    // only to rows 0 and 1.
    r.BuildColumnContributions(1, 7, 7.0f);
    r.BuildRowContributions(2, 1, 0.5f);
    for (uint32_t i = 0; i < 7; ++i)
        for (const Contribution& c : r.GetColumn(i))
            ASSERT_EQ(c.index, 0);
    for (const Contribution& c : r.GetRow(0))
        ASSERT_LT(c.index, 2);
}

// Packs 5-6-5: red in bits 11 to 15, green in 5 to 10, blue in 0 to 4; Solid(31, 63, 31) is
// 0xFFFF.
uint32_t Solid(uint32_t r, uint32_t g, uint32_t b) { return (r << 11) | (g << 5) | b; }

TEST(ScaledRegistry, SolidColoursKeepTheirColourAtEveryScale)
{
    struct Case {
        const char* name;
        uint32_t sw, sh, dw, dh;
    };
    const Case cases[] = {{"1:1", 8, 6, 8, 6}, {"2x", 8, 6, 16, 12}, {"0.5x", 16, 12, 8, 6}, {"stretch", 5, 9, 13, 4}};
    for (const Case& c : cases)
        for (uint32_t colour : {Solid(31, 63, 31), Solid(0, 0, 0), Solid(20, 40, 10)}) {
            // The destination has a one-pixel border that must stay zero, showing the routine
            // writes only inside dr.
            Surface source(c.sw, c.sh, 2), dest(c.dw + 2, c.dh + 2, 2);
            for (uint32_t i = 0; i < c.sw * c.sh; ++i)
                source.Set(i % c.sw, i / c.sw, colour);
            const Rect sr{0, 0, static_cast<int32_t>(c.sw), static_cast<int32_t>(c.sh)};
            // The second corner is exclusive: {1, 1, dw + 1, dh + 1} covers x from 1 to dw,
            // matching the inside test below.
            const Rect dr{1, 1, static_cast<int32_t>(c.dw) + 1, static_cast<int32_t>(c.dh) + 1};
            const PixelView sv = source.View(), dv = dest.View();
            ScaledRoutines::Scaled16(&sv, &sr, &dv, &dr, &ScaledRegistry::Instance());
            for (uint32_t y = 0; y < c.dh + 2; ++y)
                for (uint32_t x = 0; x < c.dw + 2; ++x) {
                    const bool inside = x >= 1 && y >= 1 && x <= c.dw && y <= c.dh;
                    ASSERT_EQ(dest.Get(x, y), inside ? colour : 0u) << c.name << " colour " << colour << " at " << x << "," << y;
                }
        }
}

TEST(ScaledRegistry, OneToOneSoftensADotByTheFilter)
{
    Surface source(7, 7, 2), dest(7, 7, 2);
    source.Set(3, 3, 0xFFFF);
    const Rect r{0, 0, 7, 7};
    const PixelView sv = source.View(), dv = dest.View();
    // Each pass weighs the dot by 16/18 at its centre, so blue there is 31 × (16/18)² ≈ 24.5. A
    // side neighbour gets 31 × 16/18 × 1/18 ≈ 1.5, and the 1.5 tolerance absorbs quantising.
    ScaledRoutines::Scaled16(&sv, &r, &dv, &r, &ScaledRegistry::Instance());
    auto blue = [&](uint32_t x, uint32_t y) { return static_cast<double>(dest.Get(x, y) & 31); };
    EXPECT_NEAR(blue(3, 3), 31.0 * 16 / 18 * 16 / 18, 1.5);
    EXPECT_NEAR(blue(2, 3), 31.0 * 16 / 18 / 18, 1.5);
    EXPECT_NEAR(blue(3, 4), 31.0 * 16 / 18 / 18, 1.5);
    EXPECT_EQ(dest.Get(0, 0), 0u);
    // Two pixels from the dot every tap weight is zero, so the pixel stays black.
    EXPECT_EQ(dest.Get(3, 5), 0u);
}

TEST(ScaledRegistry, SameSizesReuseTheLists)
{
    // The shared rescaler rebuilds a list only when its sizes change; Rescale takes the
    // destination first, then the source.
    FrameRescaler& r = FrameRescaler::Instance();
    Surface a(10, 10, 2), b(10, 10, 2), out(25, 4, 2);
    std::mt19937 rng(47);
    a.Randomise(rng);
    b.Randomise(rng);
    r.Rescale(out.View(), a.View());
    const uint32_t builds = r.GetBuildCount();
    r.Rescale(out.View(), b.View());
    EXPECT_EQ(r.GetBuildCount(), builds);
    Surface other(9, 4, 2);
    // A 9×4 destination keeps the height of 4, so only the column list is rebuilt, adding one
    // build.
    r.Rescale(other.View(), b.View());
    EXPECT_EQ(r.GetBuildCount(), builds + 1) << "only the column list changes";
}

// Sharp edges make the filter's lobes reach below 0 and above 255; they quantise to the ends.
TEST(ScaledRegistry, OvershootQuantisesToTheChannelEnds)
{
    Surface source(8, 1, 2), dest(32, 1, 2);
    for (uint32_t x = 0; x < 8; ++x)
        source.Set(x, 0, (x / 2) % 2 ? 0xFFFF : 0);
    const Rect sr{0, 0, 8, 1}, dr{0, 0, 32, 1};
    const PixelView sv = source.View(), dv = dest.View();
    ScaledRoutines::Scaled16(&sv, &sr, &dv, &dr, &ScaledRegistry::Instance());
    for (uint32_t x = 0; x < 32; ++x) {
        const uint32_t v = dest.Get(x, 0);
        // Grey stays grey: every channel at the same level, within one 6-bit step of green.
        EXPECT_NEAR(static_cast<int>((v >> 5) & 63) / 2.0, static_cast<int>(v & 31), 1.0) << "pixel " << x;
    }
}

// Writes 77 to every index whatever the picture holds, so the test can see exactly which
// destination pixels the 8-bit routine copied from the dither's output.
bool MarkAll(const uint16_t*, uint32_t width, uint32_t height, uint8_t* indices)
{
    for (uint32_t i = 0; i < width * height; ++i)
        indices[i] = 77;
    return true;
}

TEST(ScaledRegistry, EightBitRoutineHandsItsPictureToTheDither)
{
    Surface source(4, 4, 1), dest(6, 6, 1);
    // The dither hook is global, so it is cleared again right after the call to keep later tests
    // unaffected.
    SetScaledPaletteDither(&MarkAll);
    // dr covers x from 1 to 4 and y from 1 to 2; everything else in the 6×6 destination must stay
    // zero.
    const Rect sr{0, 0, 4, 4}, dr{1, 1, 5, 3};
    const PixelView sv = source.View(), dv = dest.View();
    ScaledRoutines::Scaled8(&sv, &sr, &dv, &dr, &ScaledRegistry::Instance());
    SetScaledPaletteDither(nullptr);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(dest.Get(x, y), (x >= 1 && x < 5 && y >= 1 && y < 3) ? 77u : 0u) << x << "," << y;
}

} // namespace

// The separable filter written the plain way: each output pixel sums its row list's taps, in order,
// over values of the across pass, which sums its column list's taps, in order, and quantises.
uint32_t QuantiseChannel(double sum, float top)
{
    // Adding 128.5 biases the sum so the cast rounds to nearest for negatives too. A sum at or
    // below -128.5, or NaN, gives -128, and from 382.5 up it gives 383; e.g. 200.3 becomes 328.8
    // and then 200.
    const double at = sum + 128.5;
    const int32_t v = !(at > 0.0) ? -128 : (at >= 511.0 ? 383 : static_cast<int32_t>(at) - 128);
    // Maps the 8-bit level onto the channel's range with rounding: 200 × 31/255 + 0.5 ≈ 24.8
    // becomes 24.
    float x = static_cast<float>(v) * (top / 255.0f) + 0.5f;
    // Overshoot below 0 or above top is clamped to the channel's ends, which the overshoot test
    // relies on.
    x = x < 0.0f ? 0.0f : (x > top ? top : x);
    return static_cast<uint32_t>(x);
}

// Widens each channel to 8 bits through the tables, sums the weighted taps in double in list
// order, then quantises each channel back into 5-6-5. The at argument maps a contribution's index
// to the pixel it reads.
uint32_t PlainTaps(const std::vector<Contribution>& list, const std::function<uint32_t(int32_t)>& at)
{
    double r = 0.0, g = 0.0, b = 0.0;
    for (const Contribution& c : list) {
        const uint32_t p = at(c.index);
        r += kFiveToEight[(p >> 11) & 31] * static_cast<double>(c.weight);
        g += kSixToEight[(p >> 5) & 63] * static_cast<double>(c.weight);
        b += kFiveToEight[p & 31] * static_cast<double>(c.weight);
    }
    return (QuantiseChannel(r, 31.0f) << 11) | (QuantiseChannel(g, 63.0f) << 5) | QuantiseChannel(b, 31.0f);
}

// Equality is exact, so the rescaler must apply the same two passes in the same order and
// precision: across each source row first, then down.
TEST(ScaledRegistry, RescaleEqualsThePlainSeparableFilterPixelForPixel)
{
    struct Case {
        const char* name;
        uint32_t sw, sh, dw, dh;
    };
    const Case cases[] = {{"menu background 0.625x", 64, 48, 40, 30}, {"2x", 9, 7, 18, 14},
                          {"stretch one way, shrink the other", 5, 17, 13, 6}, {"one column", 1, 9, 3, 4},
                          {"1:1", 11, 8, 11, 8}};
    std::mt19937 rng(1234);
    for (const Case& c : cases) {
        Surface source(c.sw, c.sh, 2), dest(c.dw, c.dh, 2);
        source.Randomise(rng);
        FrameRescaler r;
        r.Rescale(dest.View(), source.View());
        // The intermediate picture is dw wide and sh tall, indexed y × dw + x.
        std::vector<uint32_t> across(static_cast<size_t>(c.dw) * c.sh);
        for (uint32_t y = 0; y < c.sh; ++y)
            for (uint32_t x = 0; x < c.dw; ++x)
                across[static_cast<size_t>(y) * c.dw + x] =
                    PlainTaps(r.GetColumn(x), [&](int32_t i) { return source.Get(static_cast<uint32_t>(i), y); });
        for (uint32_t y = 0; y < c.dh; ++y)
            for (uint32_t x = 0; x < c.dw; ++x)
                ASSERT_EQ(dest.Get(x, y), PlainTaps(r.GetRow(y), [&](int32_t i) {
                              // Row-list indices name source rows, which are rows of the across
                              // buffer.
                              return across[static_cast<size_t>(i) * c.dw + x];
                          })) << c.name << " at " << x << "," << y;
    }
}

// Taken a few lines at a time, the scaled blit draws what the routine draws in one go, each call
// doing at most the lines it is given (source lines across, the intermediate rows, destination lines
// down), and the shared rescaler's lists stay as they were.
TEST(ScaledRegistry, SteppedBlitEqualsTheRoutineInBoundedSteps)
{
    struct Case {
        const char* name;
        uint32_t sw, sh, dw, dh, lines;
        Rect sr, dr;
    };
    const Case cases[] = {
        {"menu background 1.25x, a line a step", 32, 24, 44, 34, 1, {0, 0, 32, 24}, {2, 2, 42, 32}},
        {"shrink, seven lines a step", 40, 30, 20, 16, 7, {4, 2, 36, 28}, {0, 0, 20, 15}},
        {"all in one step", 9, 7, 18, 14, 1000, {0, 0, 9, 7}, {0, 0, 18, 14}},
    };
    std::mt19937 rng(99);
    for (const Case& c : cases) {
        Surface source(c.sw, c.sh, 2), whole(c.dw, c.dh, 2), stepped(c.dw, c.dh, 2);
        source.Randomise(rng);
        const PixelView sv = source.View(), wv = whole.View(), tv = stepped.View();
        ScaledRoutines::Scaled16(&sv, &c.sr, &wv, &c.dr, &ScaledRegistry::Instance());
        // The stepped blit must leave the shared rescaler's lists as they are; this count is
        // checked again at the end.
        const uint32_t builds = FrameRescaler::Instance().GetBuildCount();
        SteppedScaledBlit blit(sv, c.sr, tv, c.dr, &ScaledRegistry::Instance());
        // The source is copied at once: changing it now changes nothing drawn.
        source.Randomise(rng);
        // Two passes over the source lines plus the destination lines; e.g. the first case has 2 ×
        // 24 + 34 = 82 lines, one per call.
        const uint32_t total = 2 * static_cast<uint32_t>(c.sr.y2 - c.sr.y1) + static_cast<uint32_t>(c.dr.y2 - c.dr.y1);
        uint32_t calls = 1;
        // Continue returns true once drawing is finished. The bound stops the loop if it never
        // finishes.
        while (!blit.Continue(c.lines)) {
            ++calls;
            ASSERT_LE(calls, total + 1) << c.name;
        }
        // Calls equal total divided by lines, rounded up; with 1000 lines a step the second case,
        // 2 × 7 + 14 = 28 lines, finishes in one call.
        EXPECT_EQ(calls, (total + c.lines - 1) / c.lines) << c.name;
        EXPECT_TRUE(blit.Continue(c.lines)) << c.name << ": stays done";
        EXPECT_EQ(stepped.pixels, whole.pixels) << c.name;
        EXPECT_EQ(FrameRescaler::Instance().GetBuildCount(), builds) << c.name;
    }
}
