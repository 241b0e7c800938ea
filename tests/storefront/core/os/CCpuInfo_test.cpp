// Processor detection with real and failing probes, the rounding helpers and the counter.
#include "storefront/core/os/CCpuInfo.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "storefront/core/os/NumericRoutines.h"

namespace {

// These are fake probes: cpuid can fail, or report edx with or without bit 23 (the MMX feature
// flag). A second probe says whether an MMX instruction actually runs.
bool NoCpuid(uint32_t, uint32_t*) { return false; }
bool CpuidWithMmx(uint32_t, uint32_t* edx) {
    *edx = 1u << 23;
    return true;
}
bool CpuidWithoutMmx(uint32_t, uint32_t* edx) {
    *edx = 0;
    return true;
}
bool MmxRuns() { return true; }
bool MmxFaults() { return false; }

// MMX is detected only when all three checks pass: cpuid works, bit 23 is set, and the run probe
// succeeds.
TEST(CCpuInfo, DetectionRules) {
    struct Case {
        const char* name;
        CCpuInfo::Probes probes;
        bool expected;
    };
    const Case cases[] = {
        {"no cpuid", {&NoCpuid, &MmxRuns}, false},
        {"mmx reported and runs", {&CpuidWithMmx, &MmxRuns}, true},
        {"mmx reported but faults", {&CpuidWithMmx, &MmxFaults}, false},
        {"mmx not reported", {&CpuidWithoutMmx, &MmxRuns}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CCpuInfo::DetectMmx(c.probes), c.expected) << c.name;
}

TEST(CCpuInfo, ThisProcessorHasMmxUnlessPlainIsForced) {
    EXPECT_TRUE(CCpuInfo::DetectMmx(CCpuInfo::DefaultProbes()));  // every x86-64 processor has it
    CCpuInfo& info = CCpuInfo::Instance();
    EXPECT_EQ(&info, &CCpuInfo::Instance());
    const bool wasForced = CCpuInfo::PlainRoutinesForced();
    // Forcing plain routines overrides the processor's answer. The previous setting is restored
    // afterwards so that other tests see it unchanged.
    CCpuInfo::ForcePlainRoutines(false);
    EXPECT_TRUE(info.HasMMX());
    CCpuInfo::ForcePlainRoutines(true);
    EXPECT_FALSE(info.HasMMX());
    CCpuInfo::ForcePlainRoutines(wasForced);
}

// FloorToInt rounds toward negative infinity, so -2.5 gives -3 and -0.5 gives -1. CeilFloat rounds
// up, so -2.1 gives -2.
TEST(NumericRoutines, Rounding) {
    struct FloorCase {
        float in;
        int32_t out;
    };
    for (const FloorCase& c : {FloorCase{2.5f, 2}, {-2.5f, -3}, {3.0f, 3}, {-0.5f, -1}, {0.49f, 0}, {-3.0f, -3}})
        EXPECT_EQ(FloorToInt(c.in), c.out) << c.in;
    struct CeilCase {
        float in;
        float out;
    };
    for (const CeilCase& c : {CeilCase{2.1f, 3.0f}, {-2.1f, -2.0f}, {4.0f, 4.0f}, {2.5f, 3.0f}, {-0.5f, -0.0f}})
        EXPECT_EQ(CeilFloat(c.in), c.out) << c.in;
}

// BitLength gives the position of the highest set bit. For example, 0 gives 0, 255 gives 8 and 256
// gives 9.
TEST(NumericRoutines, BitLength) {
    struct Case {
        uint32_t in;
        uint32_t out;
    };
    for (const Case& c : {Case{0, 0}, {1, 1}, {2, 2}, {255, 8}, {256, 9}, {0x80000000u, 32}, {0xFFFFFFFFu, 32}})
        EXPECT_EQ(BitLength(c.in), c.out) << c.in;
}

// The manual clock replaces the tick source. Passing null restores the real clock, which must
// report a positive frequency.
TEST(NumericRoutines, PerformanceCounterFollowsTheClock) {
    platform::ManualClock clock;
    clock.ticks = 12345;
    clock.freq = 1000;
    platform::setClockSource(&clock);
    EXPECT_EQ(GetPerformanceCounter(), 12345);
    EXPECT_EQ(GetPerformanceFrequency(), 1000);
    platform::setClockSource(nullptr);
    EXPECT_GT(GetPerformanceFrequency(), 0);
    InitFastMathTables();
}

}  // namespace
