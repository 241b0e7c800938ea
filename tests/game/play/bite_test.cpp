// Bite scoring, the gain a bite offers for bonuses, the bonus it buys and the chomper's catch.
#include <gtest/gtest.h>

#include <vector>

#include "game/GameDoubles.h"
#include "game/level/LevelEngine.h"
#include "game/level/LevelRecord.h"
#include "game/play/Bite.h"

namespace {

// Feeds the points in order, one eat per food, so an empty list gives a bite that has eaten
// nothing.
Bite biteOf(const std::vector<int>& foods) {
    Bite bite;
    for (int points : foods) bite.eat(points);
    return bite;
}

TEST(BiteTest, ScoringTable) {
    struct Case {
        const char* name;
        std::vector<int> foods;
        float factor;
        bool hurried, autoFeed;
        int scoreGain, awardGain, shown;  // shown with level score 1000
    };
    // The expected gains fit points times factor times count, e.g. 30 x 1.5 x 3 = 135 and 25 x 2.0
    // x 2 = 100. Below a factor of one the plain points are paid (20, not 8). The shown score
    // ignores hurry and feeding and the plain-points floor, so 0.2 shows 1000 + 8 = 1008.
    const Case cases[] = {
        {"3 x 10 at 1.5", {10, 10, 10}, 1.5f, false, false, 135, 135, 1135},
        {"single food keeps its points", {25}, 1.0f, false, false, 25, 25, 1025},
        {"factor below one pays the plain points", {10, 10}, 0.2f, false, false, 20, 20, 1008},
        {"hurried doubles", {10, 10, 10}, 1.5f, true, false, 270, 270, 1135},
        {"fed doubles the score, triples the award", {10, 10, 10}, 1.5f, false, true, 270, 405, 1135},
        {"both: doubled once, award x6", {10, 10, 10}, 1.5f, true, true, 270, 810, 1135},
        {"empty bite", {}, 1.5f, false, false, 0, 0, 1000},
        {"mixed points", {5, 20}, 2.0f, false, false, 100, 100, 1100},
    };
    for (const Case& c : cases) {
        const Bite bite = biteOf(c.foods);
        EXPECT_EQ(bite.scoreGain(c.factor, c.hurried, c.autoFeed), c.scoreGain) << c.name;
        EXPECT_EQ(bite.awardGain(c.factor, c.hurried, c.autoFeed), c.awardGain) << c.name;
        // 1000 stands for the level score already earned, the base every shown value in the table
        // adds to.
        EXPECT_EQ(bite.shownScore(1000, c.factor), c.shown) << c.name;
    }
}

TEST(BiteTest, FiveFoodsEarnTheBannerAndClearingEmpties) {
    Bite bite = biteOf({1, 1, 1, 1});
    EXPECT_FALSE(bite.earnsBanner());
    // The fifth food is the one that earns the banner; four are not enough.
    bite.eat(1);
    EXPECT_TRUE(bite.earnsBanner());
    bite.clear();
    EXPECT_EQ(bite.getCount(), 0);
    EXPECT_EQ(bite.getPoints(), 0);
}

// The banner's figure: what the walk scored against its foods eaten one at a time, never rounded up.
TEST(BiteTest, EarnedTenthsSayWhatTheWalkPaidAgainstItsFoods) {
    const struct {
        const char* name;
        std::vector<int> foods;
        float factor;
        bool hurried;
        int tenths;
    } cases[] = {
        {"five apples at 0.6: three times", {100, 100, 100, 100, 100}, 0.6f, false, 30},
        {"six apples at 0.6", {100, 100, 100, 100, 100, 100}, 0.6f, false, 36},
        {"five at 0.63, rounded down", {100, 100, 100, 100, 100}, 0.63f, false, 31},
        {"hurried doubles what the walk earns", {100, 100, 100, 100, 100}, 0.6f, true, 60},
        {"a single food pays its points", {150}, 0.6f, false, 10},
        {"an empty bite earns nothing", {}, 0.6f, false, 0},
    };
    // The gain is passed back in with hurry but never autoFeed. Six apples at 0.6 score 600 x 0.6
    // x 6 = 2160 against 600 plain points, giving 3.6 or 36 tenths. A single 150 pays its plain
    // 150, giving 10.
    for (const auto& c : cases) {
        const Bite bite = biteOf(c.foods);
        EXPECT_EQ(bite.earnedTenths(bite.scoreGain(c.factor, c.hurried, false)), c.tenths) << c.name;
    }
}

TEST(BiteTest, CatchNeverLeavesANegativeScore) {
    // The catch takes its amount off the score and stops at zero rather than going below it.
    EXPECT_EQ(scoreAfterCatch(500, 200), 300);
    EXPECT_EQ(scoreAfterCatch(100, 200), 0);
}

class BonusChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setEngine(&engine);
        // Only bonus slots 0, 2 and 3 are offered, at 0, 100 and 400. A -1 slot is never offered.
        engine.files["map1"] = {{"winScore", "1000"}, {"bonus0", "0"},  {"bonus1", "-1"},
                                {"bonus2", "100"},    {"bonus3", "400"}, {"bonus4", "-1"},
                                {"bonus5", "-1"},     {"bonus6", "-1"}};
    }
    // Clears the global engine pointer, which would otherwise point at the fixture's destroyed
    // engine in the next test.
    void TearDown() override { setEngine(nullptr); }
    LevelEngine engine;
    ScriptedRandom random;
};

TEST_F(BonusChoiceTest, Table) {
    struct Case {
        const char* name;
        int levelScore, gain;
        std::vector<int> busy, inForce;
        int expected;
    };
    const Case cases[] = {
        {"highest slot the gain covers", 0, 150, {}, {}, 2},
        {"never offered slots are skipped", 0, 5000, {}, {}, 3},
        {"a busy item gives way to the next", 0, 150, {2}, {}, 0},
        {"gain 0 buys only a free bonus", 0, 0, {}, {}, 0},
        {"a bonus in force blocks the offer", 0, 150, {}, {2}, -1},
        {"nothing affordable", 0, 0, {0}, {}, -1},
        {"the goal once the winning score is reached", 1000, 0, {}, {}, 7},
        {"the goal already on the board", 1200, 0, {7}, {}, -1},
    };
    // One level record serves every case, so each case sets its own level score before choosing.
    LevelRecord level(engine, random);
    // Loads level 1 as a map, not a tutorial level, from the "map1" values set in SetUp.
    level.loadLevelConfig(1, false);
    for (const Case& c : cases) {
        BonusFlags busy{}, inForce{};
        for (int i : c.busy) busy[i] = true;
        for (int i : c.inForce) inForce[i] = true;
        level.setLevelScore(c.levelScore);
        EXPECT_EQ(chooseBonus(level, c.gain, busy, inForce), c.expected) << c.name;
    }
}

}  // namespace
