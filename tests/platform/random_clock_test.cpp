// The 15-bit random generator and the replaceable clock.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Random.h"

namespace {

// Seeding with 1 must give exactly these eight values in this order, so any change to how the
// generator steps or what it returns fails here.
TEST(Random, SeedOneGivesTheKnownSequence) {
    platform::seedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int e : expected) EXPECT_EQ(platform::nextRandom(), e);
}

// Every value must lie between 0 and kRandMax, and seeding again with the same number must give
// back the same 64 values in order.
TEST(Random, ValuesStayInFifteenBitsAndReseedRepeats) {
    platform::seedRandom(12345);
    int first[64];
    for (int& v : first) {
        v = platform::nextRandom();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, platform::kRandMax);
    }
    platform::seedRandom(12345);
    for (int v : first) EXPECT_EQ(platform::nextRandom(), v);
}

TEST(Random, OwnGeneratorLeavesTheSharedOneAlone) {
    platform::seedRandom(7);
    const int a = platform::nextRandom();
    platform::seedRandom(7);
    // An Lcg15 keeps its own state, so stepping it twice after the reseed must leave the shared
    // generator's next value equal to a.
    platform::Lcg15 own;
    own.state = 99;
    own.next();
    own.next();
    EXPECT_EQ(platform::nextRandom(), a);
}

// Once a ManualClock is installed, the counter, Sleep and tick calls read it; passing nullptr
// restores a source whose frequency is positive.
TEST(Clock, ManualSourceDrivesCounterSleepAndTicks) {
    platform::ManualClock manual;
    manual.freq = 1000;
    platform::setClockSource(&manual);
    int64_t f = 0, c = 0;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f, 1000);
    // 2.5 seconds at 1000 counts per second gives 2500.
    manual.advanceSeconds(2.5);
    ASSERT_TRUE(QueryPerformanceCounter(&c));
    EXPECT_EQ(c, 2500);
    // Sleep does not wait here: the clock records 40 and the counter moves 40 counts, giving 2540.
    Sleep(40);
    EXPECT_EQ(manual.slept, 40u);
    QueryPerformanceCounter(&c);
    EXPECT_EQ(c, 2540);
    // The tick count reads the same time in milliseconds: 2.54 seconds gives 2540.
    EXPECT_EQ(GetTickCount(), 2540u);
    platform::setClockSource(nullptr);
    QueryPerformanceFrequency(&f);
    EXPECT_GT(f, 0);
}

}  // namespace
