// The output thread's core taken apart from a set of allowed cores: the highest, the others left to
// the game's other threads; with one core allowed, nothing is split.
#include <gtest/gtest.h>

#include <sched.h>

#include <initializer_list>
#include <thread>
#include <vector>

#include "platform/audio/CoreSplit.h"

namespace {

// Starts from CPU_ZERO because a declared cpu_set_t holds unspecified bits; each listed core is
// then set, and a repeated core just sets the same bit again.
cpu_set_t setOf(std::initializer_list<int> cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int core : cores) CPU_SET(core, &set);
    return set;
}

// Scans every index up to CPU_SETSIZE rather than stopping early, so cores beyond the first word,
// such as 70 or CPU_SETSIZE - 1, are found; the result is ascending.
std::vector<int> coresIn(const cpu_set_t& set) {
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &set)) cores.push_back(core);
    return cores;
}

TEST(CoreSplit, TheHighestAllowedCoreForTheOutputTheRestForTheOthers) {
    struct Case {
        const char* name;
        std::initializer_list<int> allowed;
        int output;
        std::vector<int> rest;
    };
    const Case cases[] = {
        {"two cores", {0, 1}, 1, {0}},
        {"two apart", {2, 7}, 7, {2}},
        {"a whole machine", {0, 1, 2, 3, 4, 5, 6, 7}, 7, {0, 1, 2, 3, 4, 5, 6}},
        {"a core past the first word", {3, 70}, 70, {3}},
        {"the last core the set can name", {0, CPU_SETSIZE - 1}, CPU_SETSIZE - 1, {0}},
        {"one core: nothing split", {5}, -1, {5}},
        {"none", {}, -1, {}},
    };
    // SCOPED_TRACE labels both expectations below with the case name, so a failure shows which
    // allowed set produced it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cpu_set_t allowed = setOf(c.allowed);
        EXPECT_EQ(platform::outputCoreOf(allowed), c.output);
        EXPECT_EQ(coresIn(platform::coresBesideOutput(allowed)), c.rest);
    }
}

// Each on a thread of its own, so the test process's main thread keeps its cores.
TEST(CoreSplit, ThreadsBoundApartOutOfTheProcessCores) {
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
    // Computed from the main thread's mask, which each new thread below starts with, so it
    // predicts what the binds should pick.
    const int output = platform::outputCoreOf(process);
    cpu_set_t onOutput, beside;
    bool boundOutput = false, boundBeside = false;
    std::thread([&] {
        boundOutput = platform::bindToOutputCore();
        sched_getaffinity(0, sizeof onOutput, &onOutput);
    }).join();
    std::thread([&] {
        boundBeside = platform::bindBesideOutputCore();
        sched_getaffinity(0, sizeof beside, &beside);
    }).join();
    // A set with fewer than two cores gives -1, as in the one-core and empty cases above; then
    // both binds report failure and leave each thread's mask as inherited.
    if (output < 0) {
        EXPECT_FALSE(boundOutput);
        EXPECT_FALSE(boundBeside);
        EXPECT_EQ(coresIn(onOutput), coresIn(process));
        EXPECT_EQ(coresIn(beside), coresIn(process));
        return;
    }
    EXPECT_TRUE(boundOutput);
    EXPECT_TRUE(boundBeside);
    EXPECT_EQ(coresIn(onOutput), std::vector<int>{output});
    EXPECT_EQ(coresIn(beside), coresIn(platform::coresBesideOutput(process)));
}

}  // namespace
