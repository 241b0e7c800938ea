// The stream's latency without real time: a step up per spell of underruns (not per underrun),
// never past the bound, and a step down per steady stretch, never under the base.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio/StreamLatency.h"

namespace {

// One look: the time (ms) and the underruns counted so far; the latency then expected.
struct Look {
    // Milliseconds on the clock the latency is judged by; each case's looks go forward in time.
    int64_t at;
    // A running total, not the count since the last look, so a step is taken only when it has
    // grown.
    uint64_t underruns;
    int expected;
};

TEST(StreamLatency, GrowsOnUnderrunsUpToTheBoundAndComesBackWhenSteady) {
    // The cases bear out a base of 46 ms, a bound of 150 ms, steps of 26 ms, a settling time of
    // 1000 ms after a step, and a steady stretch of 30000 ms before a step down.
    const platform::StreamLatencyRule rule{46, 150, 26, 1000, 30000};
    struct Case {
        const char* name;
        std::vector<Look> looks;
    };
    const Case cases[] = {
        {"steady: stays at the base", {{0, 0, 46}, {10000, 0, 46}, {600000, 0, 46}}},
        {"underruns before the first look are not news", {{0, 7, 46}, {500, 7, 46}}},
        {"an underrun: one step up", {{0, 0, 46}, {2000, 1, 72}}},
        {"underruns while a stream made late starts (its first settling time, the server's buffer still "
         "filling): no step, and none at once after it",
         {{5000, 0, 46}, {5300, 1, 46}, {5999, 2, 46}, {6000, 2, 46}, {6500, 2, 46}}},
        {"a spell of underruns within the settling time: one step",
         {{0, 0, 46}, {2000, 1, 72}, {2300, 3, 72}, {2900, 4, 72}}},
        {"trouble past the settling time: another step", {{0, 0, 46}, {2000, 1, 72}, {3000, 2, 98}}},
        {"never past the bound",
         {{0, 0, 46}, {2000, 1, 72}, {4000, 2, 98}, {6000, 3, 124}, {8000, 4, 150}, {10000, 5, 150}}},
        {"steady for the stretch after the last trouble: one step down, then another",
         {{0, 0, 46}, {2000, 1, 72}, {4000, 2, 98}, {4500, 3, 98}, {34000, 3, 98}, {34500, 3, 72}, {64000, 3, 72},
          {64600, 3, 46}}},
        {"never under the base", {{0, 0, 46}, {2000, 1, 72}, {32000, 1, 46}, {100000, 1, 46}}},
        {"trouble in the steady stretch starts it again",
         {{0, 0, 46}, {2000, 1, 72}, {3000, 1, 72}, {20000, 2, 98}, {40000, 2, 98}, {50000, 2, 72}}},
    };
    for (const Case& c : cases) {
        // A fresh latency for each case, so no step or steady stretch carries over from the one
        // before.
        platform::StreamLatency latency(rule);
        for (const Look& look : c.looks)
            EXPECT_EQ(latency.update(look.at, look.underruns), look.expected) << c.name << " at " << look.at << " ms";
    }
}

TEST(StreamLatency, SaysTheHighestAskedAndHowOftenItChanged) {
    platform::StreamLatency latency({46, 150, 26, 1000, 30000});
    // Traced: 46 at the first look, 72 at 2000, 98 at 4000 (past the settling time), then 72 at
    // 40000 after 36000 ms without a new underrun; three changes, with 98 the highest.
    latency.update(0, 0);
    latency.update(2000, 1);
    latency.update(4000, 2);
    latency.update(40000, 2);
    EXPECT_EQ(latency.millis(), 72);
    EXPECT_EQ(latency.highest(), 98);
    EXPECT_EQ(latency.changes(), 3);
}

}  // namespace
