// Converter registry records, lookup, alpha levels, packing and the animation frame index.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/ConverterRegistry.h"
#include "storefront/core/os/CCpuInfo.h"

namespace {

// A concrete subclass, so the base registry's behaviour can be tested on its own.
class TestRegistry : public ConverterRegistry {
public:
    ~TestRegistry() override = default;
};

// Two distinct routines whose addresses show which registration won.
void RoutineA(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*) {}
void RoutineB(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*) {}

// A new registry is fully opaque (1.0, level 255, shift 0), has no entries, and selects no extra
// routine.
TEST(ConverterRegistry, EmptyRegistryFindsNothing)
{
    TestRegistry r;
    EXPECT_EQ(r.Lookup(16, 0, 16, 0), nullptr);
    EXPECT_EQ(r.GetAlpha(), 1.0f);
    EXPECT_EQ(r.GetAlpha255(), 255);
    EXPECT_EQ(r.GetPlaneShift(), 0u);
    EXPECT_TRUE(r.IsOneToOne());
    EXPECT_EQ(r.SelectExtra(nullptr, nullptr), nullptr);
}

// Registering the same four-part key again replaces the routine and adds no record, so the count
// stays 2.
TEST(ConverterRegistry, SameKeyReplacesTheRoutine)
{
    TestRegistry r;
    r.Register(16, 0, 16, 0, &RoutineA);
    r.Register(16, 4, 16, 0, &RoutineA);
    r.Register(16, 0, 16, 0, &RoutineB);
    EXPECT_EQ(r.GetEntryCount(), 2u);
    EXPECT_EQ(r.Lookup(16, 0, 16, 0), &RoutineB);
    EXPECT_EQ(r.Lookup(16, 4, 16, 0), &RoutineA);
    EXPECT_EQ(r.Lookup(16, 0, 24, 0), nullptr);
}

TEST(ConverterRegistry, RecordArrayGrowsByTheRule)
{
    TestRegistry r;
    // Capacity grows by one record up to 10, jumps to 12 at the eleventh and holds at 12 for the
    // twelfth.
    const uint32_t capacities[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 12};
    for (uint32_t i = 0; i < 12; ++i) {
        r.Register(i, 0, 8, 0, &RoutineA);
        EXPECT_EQ(r.GetEntryCapacity(), capacities[i]) << "after record " << i + 1;
    }
}

// The level is alpha × 255 rounded: 0.5 gives 127.5, which becomes 128, and 0.4 gives 102. Values
// above 1 clamp to 255; negative values and NaN give 0.
TEST(ConverterRegistry, AlphaLevels)
{
    struct Case {
        float alpha;
        int32_t level;
    } cases[] = {{0.5f, 128}, {1.0f, 255}, {0.4f, 102}, {0.6f, 153}, {0.0f, 0}, {2.0f, 255}, {-1.0f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        TestRegistry r;
        r.SetAlpha(c.alpha);
        EXPECT_EQ(r.GetAlpha255(), c.level) << "alpha " << c.alpha;
        EXPECT_LE(r.GetPlaneShift(), 4u);
    }
    TestRegistry r;
    r.SetAlpha(1.0f);
    EXPECT_TRUE(r.IsOpaque());
    EXPECT_EQ(r.GetPlaneShift(), 0u);
    // Zero alpha gives the largest plane shift, 4.
    r.SetAlpha(0.0f);
    EXPECT_EQ(r.GetPlaneShift(), 4u);
    // NaN must not count as opaque.
    r.SetAlpha(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(r.IsOpaque());
}

TEST(ConverterRegistry, AlphaTravelsAsFourRawBytes)
{
    TestRegistry a, b;
    a.SetAlpha(0.4f);
    uint8_t bytes[4];
    // The float's bytes are written lowest first, so byte 3 holds the sign and exponent.
    a.WriteAlpha(bytes);
    EXPECT_EQ(bytes[3], 0x3E);  // 0.4f is 0x3ECCCCCD
    EXPECT_EQ(bytes[0], 0xCD);
    b.ReadAlpha(bytes);
    // Reading the bytes back restores the exact float, and the level is recomputed from it.
    EXPECT_EQ(b.GetAlpha(), 0.4f);
    EXPECT_EQ(b.GetAlpha255(), 102);
}

// Row entry i is i × level / 255 rounded: 0 at i = 0 and the level itself at i = 255.
TEST(ConverterRegistry, AlphaRowsHoldRoundedWeights)
{
    for (uint32_t level : {0u, 1u, 102u, 128u, 255u}) {
        const uint32_t* row = GetAlphaRow(level);
        EXPECT_EQ(row[0], 0u);
        EXPECT_EQ(row[255], level);
        EXPECT_EQ(row[128], static_cast<uint32_t>(std::lround(128.0 * level / 255.0)));
    }
}

// Each channel is divided by its step and rounded. Red 252 / 8 = 31.5 rounds to 32 and clamps to
// 31, red 4 rounds up to 1, blue 3 rounds to 0, and green 251 / 8 rounds to 31.
TEST(PackRgb, NearestStepClampedAtTheTop)
{
    EXPECT_EQ(PackRgb565(255, 255, 255), 0xFFFFu);
    EXPECT_EQ(PackRgb565(0, 1, 0), 0u);
    EXPECT_EQ(PackRgb555(255, 0, 0), 31u << 10);
    EXPECT_EQ(PackRgb565(252, 0, 0), 31u << 11);
    EXPECT_EQ(PackRgb565(4, 0, 3), 1u << 11);
    EXPECT_EQ(PackRgb555(0, 251, 4), (31u << 5) | 1u);
}

TEST(ChannelExpansion, KnownEntries)
{
    EXPECT_EQ(kFiveToEight[11], 91u);
    EXPECT_EQ(kFiveToEight[31], 255u);
    EXPECT_EQ(kSixToEight[0], 0u);
    EXPECT_EQ(kSixToEight[1], 4u);
    EXPECT_EQ(kSixToEight[32], 130u);
    EXPECT_EQ(kSixToEight[63], 255u);
}

// Frame index is tick × fps / 1000, plus the phase, wrapped by the frame count. For example, 340
// ms gives 3, 400 ms gives 4, which wraps to 0, and 1000 ms gives 10, which wraps to 2. A zero
// frame count gives 0.
TEST(AnimationFrameIndex, StepsEveryHundredMillisecondsAtTenFramesPerSecond)
{
    struct Case {
        uint32_t tick;
        int32_t phase;
        uint32_t want;
    } cases[] = {{0, 0, 0}, {100, 0, 1}, {340, 0, 3}, {400, 0, 0}, {1000, 0, 2}, {0, 3, 3}, {0, 0x8002, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(GetAnimationFrameIndexAt(c.tick, 10.0f, 4, c.phase), c.want) << "tick " << c.tick;
    EXPECT_EQ(GetAnimationFrameIndexAt(12345, 10.0f, 0, 0), 0u);
}

// One switch chooses the plain forms for every pixel routine family; the blit layer's own switch
// only adds to it.
TEST(BlitUsesSimd, FollowsTheProcessorRecordAndBothPlainSwitches)
{
    // The process-wide switch is saved and restored so that later tests see the state they started
    // with.
    const bool wasForced = CCpuInfo::PlainRoutinesForced();
    CCpuInfo::ForcePlainRoutines(false);
    // With neither switch set, the result follows the processor's MMX flag.
    EXPECT_EQ(BlitUsesSimd(), CCpuInfo::Instance().HasMMX());
    CCpuInfo::ForcePlainRoutines(true);
    EXPECT_FALSE(BlitUsesSimd());
    CCpuInfo::ForcePlainRoutines(false);
    ForcePlainBlitRoutines(true);
    EXPECT_FALSE(BlitUsesSimd());
    ForcePlainBlitRoutines(false);
    CCpuInfo::ForcePlainRoutines(wasForced);
}

} // namespace
