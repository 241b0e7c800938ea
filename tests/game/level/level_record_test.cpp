// Level records filled from level files and from the random mode's scaled settings, on the real
// engine's settings and config reading.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "game/GameDoubles.h"
#include "game/level/LevelRecord.h"
#include "game/level/LevelEngine.h"

namespace {

// Each test points the game's global engine at a LevelEngine carrying the random mode's base and
// per-level delta settings, and clears the pointer afterwards. The random source is a
// ScriptedRandom whose values each test sets before generating.
class LevelRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        setEngine(&engine);
        // Each figure at level n is base + delta × (n − 1). gradient1End holds text that reads as
        // no colour, to show that a damaged gradient gives black.
        const char* settings[][2] = {
            {"wallBase", "3"},          {"wallDelta", "0.5"},        {"foodBase", "6"},
            {"foodDelta", "1"},         {"minFoodBase", "0"},        {"minFoodDelta", "0"},
            {"maxFoodBase", "2"},       {"maxFoodDelta", "1"},       {"scoreBase", "1000"},
            {"scoreDelta", "500"},      {"timeBase", "60"},          {"timeDelta", "-2.5"},
            {"chainFactorBase", "1.5"}, {"chainFactorDelta", "0.25"}, {"chomperPointsBase", "50"},
            {"chomperPointsDelta", "10"}, {"chomperSpeedMinBase", "1"}, {"chomperSpeedMinDelta", "0.1"},
            {"chomperSpeedMaxBase", "2"}, {"chomperSpeedMaxDelta", "0.2"}, {"chainBonusBase", "5"},
            {"chainBonusDelta", "1"},   {"timeBonusBase", "10"},     {"timeBonusDelta", "2"},
            {"bonus0CostBase", "100"},  {"bonus0CostDelta", "10"},   {"bonus1CostBase", "200"},
            {"bonus1CostDelta", "20"},  {"bonus2CostBase", "300"},   {"bonus2CostDelta", "30"},
            {"gradientCount", "2"},     {"gradient0Start", "255 0 0"}, {"gradient0End", "0 0 255"},
            {"gradient1Start", "0 51 102"}, {"gradient1End", "not a colour"},
        };
        // engine.setVar creates the setting and then sets its string, so later calls can change a
        // value that already exists.
        for (const auto& s : settings) engine.setVar(s[0], s[1]);
    }
    void TearDown() override { setEngine(nullptr); }

    LevelEngine engine;
    ScriptedRandom random;
};

TEST_F(LevelRecordTest, RandomLevelsScaleBasePlusDeltaPerLevelAbove1) {
    struct Case {
        const char* name;
        int level;
        int walls, foods, winScore;
        float time, chainFactor;
        int chomperPoints, chainBonus, timeBonus, smart;
        int maxFoodKind;
    };
    // Worked for level 3 (f = 2): walls 3 + 0.5·2 = 4, food 6 + 2 = 8, score 1000 + 500·2 = 2000,
    // time 60 − 2.5·2 = 55, chain factor 1.5 + 0.25·2 = 2.0, chomper points 50 + 10·2 = 70. The
    // last field is maxFoodBase 2 + maxFoodDelta 1 × f, the highest food kind allowed.
    const Case cases[] = {
        {"level 1 is the base alone", 1, 3, 6, 1000, 60.0f, 1.5f, 50, 5, 10, 0, 2},
        {"level 3 adds two deltas", 3, 4, 8, 2000, 55.0f, 2.0f, 70, 7, 14, 0, 4},
        {"level 5 has a smart chomper", 5, 5, 10, 3000, 50.0f, 2.5f, 90, 9, 18, 1, 6},
    };
    for (const Case& c : cases) {
        LevelRecord record(engine, random);
        // The first eight draws decide the eight bonus slots and the ninth picks the gradient.
        // They are reset for each case, so every level sees the same draws.
        random.values = {1, 0, 1, 0, 0, 0, 0, 1, 0};
        record.generateRandomLevel(c.level);
        EXPECT_EQ(record.getLevel(), c.level) << c.name;
        EXPECT_EQ(record.getWallCount(), c.walls) << c.name;
        EXPECT_EQ(record.getFoodCount(), c.foods) << c.name;
        EXPECT_EQ(record.getWinScore(), c.winScore) << c.name;
        EXPECT_FLOAT_EQ(record.getInitTime(), c.time) << c.name;
        EXPECT_FLOAT_EQ(record.getTimeLeft(), c.time) << c.name;
        EXPECT_FLOAT_EQ(record.getChainFactor(), c.chainFactor) << c.name;
        EXPECT_EQ(record.getChomperPoints(), c.chomperPoints) << c.name;
        EXPECT_EQ(record.getChainBonus(), c.chainBonus) << c.name;
        EXPECT_EQ(record.getTimeBonus(), c.timeBonus) << c.name;
        EXPECT_EQ(record.getChomperSmart(), c.smart) << c.name;
        // No setting scales food time or glorper count, so every level keeps 20 s and 4.
        EXPECT_FLOAT_EQ(record.getFoodTime(), 20.0f) << c.name;
        EXPECT_EQ(record.getGlorperCount(), 4) << c.name;
        for (int i = 0; i < kMaxFoodKinds; ++i)
            EXPECT_EQ(record.getFoodAllowed()[i], i <= c.maxFoodKind) << c.name << " kind " << i;
        const int f = c.level - 1;
        // Odd draws give the slot the next cost pair in turn; even draws keep it out of reach.
        EXPECT_EQ(record.getBonusCost(0), 100 + 10 * f) << c.name;
        EXPECT_EQ(record.getBonusCost(1), kUnreachableCost) << c.name;
        EXPECT_EQ(record.getBonusCost(2), 200 + 20 * f) << c.name;
        EXPECT_EQ(record.getBonusCost(7), 300 + 30 * f) << c.name << ": the goal slot may be finite";
        // Generating leaves the cells unset, so (4, 4) still reads "null".
        EXPECT_TRUE(record.getSpace(4, 4).equalsNarrow("null")) << c.name;
    }
}

TEST_F(LevelRecordTest, GradientsComeFromTheSettingsAndDamagedTextGivesBlack) {
    LevelRecord record(engine, random);
    // A ninth draw of 1 picks gradient 1: "0 51 102" divided by 255 gives 0, 0.2 and 0.4, and its
    // unreadable end gives 0 in every channel.
    random.values = {0, 0, 0, 0, 0, 0, 0, 0, 1};
    record.generateRandomLevel(1);
    EXPECT_FLOAT_EQ(record.getGradientStart()[0], 0.0f);
    EXPECT_FLOAT_EQ(record.getGradientStart()[1], 0.2f);
    EXPECT_FLOAT_EQ(record.getGradientStart()[2], 0.4f);
    for (float v : record.getGradientEnd()) EXPECT_FLOAT_EQ(v, 0.0f);
    // A ninth draw of 0 picks gradient 0, whose 255 in the start's first channel and the end's
    // third channel both read as 1.0.
    random.values = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    record.generateRandomLevel(1);
    EXPECT_FLOAT_EQ(record.getGradientStart()[0], 1.0f);
    EXPECT_FLOAT_EQ(record.getGradientEnd()[2], 1.0f);
}

TEST_F(LevelRecordTest, ChallengeStepsOnARandomLevel) {
    struct Case {
        const char* name;
        const char* scoreBase;
        int steps;
        int winScore;
        float time;
    };
    // Score 1000: the step of 1000 is more than a quarter of 1000, so a quarter comes off, giving
    // 750, then 562.5, rounded up to 563. Score 5000: 1000 is at most a quarter of 5000 and comes
    // off whole, giving 4000, then again 3000. In both, time 60 becomes 70.
    const Case cases[] = {
        {"no steps", "1000", 0, 1000, 60.0f},
        {"two steps: 10 s more, a quarter less each time, never nothing", "1000", 2, 563, 70.0f},
        {"two steps on a higher score", "5000", 2, 3000, 70.0f},
    };
    for (const Case& c : cases) {
        // Every case shares the fixture's engine, so each sets scoreBase again before building its
        // record.
        engine.setVar("scoreBase", c.scoreBase);
        LevelRecord record(engine, random);
        record.setChallengeCount(c.steps);
        record.generateRandomLevel(1);
        EXPECT_EQ(record.getWinScore(), c.winScore) << c.name;
        EXPECT_FLOAT_EQ(record.getInitTime(), c.time) << c.name;
    }
}

// Every retry asks less than the attempt before, and something: the level's step while it is at
// most a quarter of the last ask, a quarter of the ask after that, one point at the least.
TEST(RetryAskSteps, EachRetryAsksLessThanTheOneBeforeAndNeverNothing) {
    // The cases cover small and large scores, a tenth-sized step, a one-point step and INT_MIN,
    // the lowest step an int holds.
    const struct {
        const char* name;
        int winScore, step;
    } cases[] = {
        {"the random mode's step on its first level", 500, -1000},
        {"the random mode's step on a later level", 9000, -1000},
        {"a map's step of a tenth", 1700, -150},
        {"a step of one point", 40, -1},
        {"a step past the int range's end", INT_MAX, INT_MIN},
    };
    for (const auto& c : cases) {
        int before = c.winScore;
        // Each retry is compared with the one just before it, not the first ask, so asks must fall
        // strictly at every retry and stay above zero.
        for (int retries = 1; retries <= 12; ++retries) {
            const int ask = retryAsk(c.winScore, c.step, retries);
            EXPECT_LT(ask, before) << c.name << ", retry " << retries;
            EXPECT_GT(ask, 0) << c.name << ", retry " << retries;
            before = ask;
        }
    }
    // While the step is at most a quarter of what the attempt before asked it is taken whole.
    EXPECT_EQ(retryAsk(9000, -1000, 2), 7000);
    EXPECT_EQ(retryAsk(9000, -1000, 6), 3000);
    EXPECT_EQ(retryAsk(9000, -1000, 7), 2250);
    // A single point is the least a retry asks; a level that asked nothing goes on asking nothing.
    EXPECT_EQ(retryAsk(5, -1000, 1000000), 1);
    EXPECT_EQ(retryAsk(0, -1000, 3), 0);
    // A harder retry (a positive step) adds its step per retry, held to the int range.
    EXPECT_EQ(retryAsk(1000, 200, 3), 1600);
    // INT_MAX plus 200 steps of INT_MAX must stay at INT_MAX rather than wrap.
    EXPECT_EQ(retryAsk(INT_MAX, INT_MAX, 200), INT_MAX);
}

TEST_F(LevelRecordTest, LevelFileFillsTheRecord) {
    engine.files["map3"] = {
        {"foodCount", "7"}, {"winScore", "2500"}, {"initTime", "90"}, {"glorperCount", "3"},
        {"chomperPoints", "40"}, {"chomperSpeedMin", "1.5"}, {"chomperSpeedMax", "2.5"},
        {"chomperSmart", "2"}, {"chomperStartX", "8"}, {"chomperStartY", "7"},
        {"glorperStartX", "1"}, {"glorperStartY", "2"}, {"chainFactor", "1.25"},
        {"foodTime", "12"}, {"timeBonus", "10"}, {"chainBonus", "3"}, {"food0", "1"},
        {"food5", "1"}, {"bonus0", "100"}, {"bonus3", "-1"}, {"bonus7", "500"},
        {"space_3_4", "tile_rock"}, {"color", "1"}, {"timeChallengeDelta", "4"},
        {"scoreChallengeDelta", "-300"},
    };
    // The file's bonus7 of 500 is not used; the goal keeps an unreachable cost. color 1 picks
    // gradient 1 from the settings, as the start's second channel of 0.2 shows.
    LevelRecord record(engine, random);
    // With one challenge step, −300 is at most a quarter of 2500 and comes off whole (2500 →
    // 2200), and initTime 90 gains its delta of 4 (→ 94).
    record.setChallengeCount(1);
    record.loadLevelConfig(3, false);
    // The store made by loadConfig must come back through releaseConfig once per load.
    EXPECT_EQ(engine.released, 1);
    EXPECT_EQ(record.getLevel(), 3);
    EXPECT_FALSE(record.isTutorial());
    EXPECT_EQ(record.getFoodCount(), 7);
    EXPECT_EQ(record.getWinScore(), 2200);
    EXPECT_FLOAT_EQ(record.getInitTime(), 94.0f);
    EXPECT_FLOAT_EQ(record.getTimeLeft(), 94.0f);
    EXPECT_EQ(record.getGlorperCount(), 3);
    EXPECT_EQ(record.getChomperSmart(), 2);
    EXPECT_EQ(record.getChomperStartX(), 8);
    EXPECT_EQ(record.getGlorperStartY(), 2);
    EXPECT_FLOAT_EQ(record.getChainFactor(), 1.25f);
    EXPECT_FLOAT_EQ(record.getFoodTime(), 12.0f);
    EXPECT_TRUE(record.getFoodAllowed()[0]);
    EXPECT_FALSE(record.getFoodAllowed()[1]);
    EXPECT_TRUE(record.getFoodAllowed()[5]);
    EXPECT_EQ(record.getBonusCost(0), 100);
    // bonus3's −1 is kept as written; only the goal slot is overridden on a map.
    EXPECT_EQ(record.getBonusCost(3), -1);
    EXPECT_EQ(record.getBonusCost(7), kUnreachableCost) << "the goal's cost on a map is fixed";
    EXPECT_TRUE(record.getSpace(3, 4).equalsNarrow("tile_rock"));
    EXPECT_TRUE(record.getSpace(4, 3).equalsNarrow("null")) << "a missing cell is empty";
    EXPECT_FLOAT_EQ(record.getGradientStart()[1], 0.2f);
}

TEST_F(LevelRecordTest, MissingKeysGiveASafeLevel) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> keys;
        bool timed;
        float foodTime;
        float scoreFraction, timeFraction;
        int timeBonusPoints;
    };
    // A food time of 0 gives 20 s. With winScore 100, a score of 0 is fraction 0, while an empty
    // file's target reads as reached. The time bonus is timeBonus per second of initTime: 5 × 10 =
    // 50. An initTime of −1 marks the level untimed and pays nothing.
    const Case cases[] = {
        {"empty file: untimed, food lasts 20 s, score reached", {}, false, 20.0f, 1.0f, 1.0f, 0},
        {"zero food time", {{"foodTime", "0"}, {"winScore", "100"}, {"initTime", "10"}, {"timeBonus", "5"}},
         true, 20.0f, 0.0f, 1.0f, 50},
        {"explicit untimed pays no time bonus", {{"initTime", "-1"}, {"timeBonus", "100"}, {"winScore", "40"}},
         false, 20.0f, 0.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        // Each case replaces the whole tutorial2 file, so no key carries over from an earlier
        // case.
        engine.files["tutorial2"] = c.keys;
        LevelRecord record(engine, random);
        record.loadLevelConfig(2, true);
        EXPECT_TRUE(record.isTutorial()) << c.name;
        EXPECT_EQ(record.isTimed(), c.timed) << c.name;
        EXPECT_FLOAT_EQ(record.getFoodTime(), c.foodTime) << c.name;
        EXPECT_FLOAT_EQ(record.scoreFraction(0), c.scoreFraction) << c.name;
        EXPECT_FLOAT_EQ(record.timeFraction(), c.timeFraction) << c.name;
        EXPECT_EQ(record.timeBonusPoints(), c.timeBonusPoints) << c.name;
    }
}

// A hand-edited level file with figures the board and the clock cannot work with: each is held
// to its range and said on standard error, and the level stays winnable.
TEST_F(LevelRecordTest, LevelFileFiguresAreHeldToTheirRanges) {
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        const char* said;  // part of the standard error line
    };
    // Board coordinates are held to 0 to 8 and the food count to 0 to 81, the cells of a
    // nine-by-nine board. 1e300 is past the float range and reads as inf before the range check,
    // so the message names inf.
    const Case cases[] = {
        {"glorper left of the board", "glorperStartX", "-5", "glorperStartX=-5 is outside 0 to 8; 0 is used"},
        {"glorper below the board", "glorperStartY", "9", "glorperStartY=9 is outside 0 to 8; 8 is used"},
        {"chomper right of the board", "chomperStartX", "99", "chomperStartX=99 is outside 0 to 8; 8 is used"},
        {"chomper above the board", "chomperStartY", "-1", "chomperStartY=-1 is outside 0 to 8; 0 is used"},
        {"negative winning score", "winScore", "-1", "winScore=-1 is outside"},
        {"time that is no number", "initTime", "nan", "initTime=nan is not a finite time"},
        {"time without end", "initTime", "inf", "initTime=inf is not a finite time"},
        {"chain factor past the float range", "chainFactor", "1e300", "chainFactor=inf is outside 0 to 100"},
        {"chain factor no number", "chainFactor", "nan", "chainFactor=nan is outside"},
        {"food time no number", "foodTime", "nan", "foodTime=nan is outside"},
        {"more food than cells", "foodCount", "2147483647", "foodCount=2147483647 is outside 0 to 81"},
        {"chomper speed no number", "chomperSpeedMax", "nan", "chomperSpeedMax=nan is outside"},
    };
    for (const Case& c : cases) {
        // Each case starts from the same valid file and changes one key, so any message comes from
        // that key alone.
        engine.files["tutorial1"] = {{"winScore", "100"}, {"initTime", "60"}, {"chainFactor", "1"},
                                     {"glorperStartX", "4"}, {"glorperStartY", "4"}, {"foodCount", "6"}};
        engine.files["tutorial1"][c.key] = c.value;
        LevelRecord record(engine, random);
        // Capture starts before loading, since held values are said while the file is read.
        testing::internal::CaptureStderr();
        record.loadLevelConfig(1, true);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("Level tutorial1: ") + c.said), std::string::npos) << c.name << ": " << err;
        // Whichever key was damaged, all four start positions must land on the board.
        for (int v : {record.getGlorperStartX(), record.getGlorperStartY(), record.getChomperStartX(),
                      record.getChomperStartY()}) {
            EXPECT_GE(v, 0) << c.name;
            EXPECT_LE(v, 8) << c.name;
        }
        EXPECT_GE(record.getWinScore(), 0) << c.name;
        EXPECT_TRUE(std::isfinite(record.getInitTime())) << c.name;
        EXPECT_TRUE(std::isfinite(record.getChainFactor())) << c.name;
        EXPECT_TRUE(std::isfinite(record.getFoodTime())) << c.name;
        EXPECT_GT(record.getFoodTime(), 0.0f) << c.name;
        EXPECT_LE(record.getFoodCount(), 81) << c.name;
        // timeFraction divides by the start time, so it must not come out as NaN even when
        // initTime was nan or inf.
        EXPECT_FALSE(std::isnan(record.timeFraction())) << c.name;
    }
}

// Three steps of +5 would turn −1 into 14. The level must instead keep kUntimed, so the steps
// apply only to a timed level.
TEST_F(LevelRecordTest, RetryStepsLeaveAnUntimedLevelUntimed) {
    engine.files["map1"] = {{"initTime", "-1"}, {"timeChallengeDelta", "5"}, {"winScore", "100"}};
    LevelRecord record(engine, random);
    record.setChallengeCount(3);
    record.loadLevelConfig(1, false);
    EXPECT_FALSE(record.isTimed());
    EXPECT_FLOAT_EQ(record.getInitTime(), kUntimed);
    EXPECT_FLOAT_EQ(record.getTimeLeft(), kUntimed);
}

TEST_F(LevelRecordTest, FractionsFollowScoreAndTime) {
    engine.files["map2"] = {{"initTime", "40"}, {"winScore", "200"}, {"timeBonus", "3"}};
    LevelRecord record(engine, random);
    record.loadLevelConfig(2, false);
    // 10.7 s left of 40 gives a fraction of 0.2675. The bonus counts only 10 whole seconds: 3 × 10
    // = 30.
    record.setTimeLeft(10.7f);
    EXPECT_FLOAT_EQ(record.timeFraction(), 10.7f / 40.0f);
    EXPECT_EQ(record.timeBonusPoints(), 30) << "whole seconds only";
    // Score over winScore: 50 / 200 = 0.25. 900 is capped at 1.
    EXPECT_FLOAT_EQ(record.scoreFraction(50), 0.25f);
    EXPECT_FLOAT_EQ(record.scoreFraction(900), 1.0f);
    // A negative time left counts as none: fraction 0 and no bonus.
    record.setTimeLeft(-0.5f);
    EXPECT_FLOAT_EQ(record.timeFraction(), 0.0f);
    EXPECT_EQ(record.timeBonusPoints(), 0);
}

// Settings and level files are edited by hand: figures past the int range are held at its ends
// rather than overflowing (found by fuzzing the settings files).
TEST_F(LevelRecordTest, FiguresPastTheIntRangeAreHeldAtItsEnds) {
    // winScore INT_MAX with a +INT_MAX step over 200 retries stays INT_MAX. Seconds of 1e30 times
    // a bonus of INT_MAX are held at INT_MAX. chainBonus times 81 and times −81 reach the two ends
    // of the int range.
    engine.files["map4"] = {{"winScore", "2147483647"}, {"scoreChallengeDelta", "2147483647"},
                            {"initTime", "1e30"},       {"timeBonus", "2147483647"},
                            {"chainBonus", "2147483647"}};
    LevelRecord record(engine, random);
    record.setChallengeCount(200);
    record.loadLevelConfig(4, false);
    EXPECT_EQ(record.getWinScore(), INT_MAX);
    EXPECT_EQ(record.timeBonusPoints(), INT_MAX);
    EXPECT_EQ(record.chainBonusPoints(81), INT_MAX);
    EXPECT_EQ(record.chainBonusPoints(-81), INT_MIN);

    const struct {
        const char* name;
        const char* key;
        const char* value;
        int level;
    } cases[] = {
        {"walls past the range", "wallBase", "1e30", 1},
        {"score below the range", "scoreBase", "-1e30", 1},
        {"no number", "foodBase", "nan", 1},
        {"the lowest saved level", "wallDelta", "1", INT_MIN},
        {"the highest saved level", "scoreDelta", "1e30", INT_MAX},
    };
    // setVar changes the fixture engine for good, so each case also carries the damaged settings
    // of the cases before it. Whatever the mix, the winning score must stay at zero or above.
    for (const auto& c : cases) {
        engine.setVar(c.key, c.value);
        LevelRecord scaled(engine, random);
        scaled.setChallengeCount(3);
        scaled.generateRandomLevel(c.level);
        EXPECT_EQ(scaled.getLevel(), c.level) << c.name;
        EXPECT_GE(scaled.getWinScore(), 0) << c.name;
        (void)scaled.timeBonusPoints();
    }
    engine.setVar("wallBase", "1e30");
    LevelRecord walls(engine, random);
    // Held first to the int range, then to what the board can take.
    EXPECT_EQ(walls.getWallCount(), kMaxRandomWalls);
}

}  // namespace

namespace {

// The random mode's own scaling, as the game's settings give it.
class RandomModeCountsTest : public LevelRecordTest {
protected:
    // Walls grow by 0.36 and food by 0.1 per level, so counts cross whole numbers only every few
    // levels.
    void SetUp() override {
        LevelRecordTest::SetUp();
        engine.setVar("wallBase", "4");
        engine.setVar("wallDelta", "0.36");
        engine.setVar("foodBase", "6");
        engine.setVar("foodDelta", "0.1");
    }
};

TEST_F(RandomModeCountsTest, WallsAndFoodStopGrowingWhereTheBoardStopsTakingThem) {
    struct Case {
        const char* name;
        int level;
        int walls, foods;
    };
    // Counts are cut toward zero. Level 20: 4 + 0.36·19 = 10.84 gives 10 walls, and 6 + 0.1·19 =
    // 7.9 gives 7 food. Level 45: 19.84 gives 19, and 10.4 gives 10. Level 100: 15.9 gives 15
    // food, while 39.64 walls are capped at kMaxRandomWalls.
    const Case cases[] = {
        {"level 1", 1, 4, 6},
        {"level 20", 20, 10, 7},
        {"level 45: the last wall", 45, 19, 10},
        {"level 100", 100, kMaxRandomWalls, 15},
        {"level 1000", 1000, kMaxRandomWalls, kMaxRandomFoods},
        {"level 3000", 3000, kMaxRandomWalls, kMaxRandomFoods},
        {"the last random level", kMaxRandomLevel, kMaxRandomWalls, kMaxRandomFoods},
    };
    for (const Case& c : cases) {
        LevelRecord record(engine, random);
        record.generateRandomLevel(c.level);
        EXPECT_EQ(record.getWallCount(), c.walls) << c.name;
        EXPECT_EQ(record.getFoodCount(), c.foods) << c.name;
        EXPECT_GT(record.getWinScore(), 0) << c.name;
    }
}

TEST_F(RandomModeCountsTest, ValuesScaledPastTheIntRangeAreHeldToIt) {
    engine.setVar("scoreBase", "1000");
    engine.setVar("scoreDelta", "1e30");
    engine.setVar("wallDelta", "-1e30");
    LevelRecord record(engine, random);
    // scoreDelta 1e30 pushes the score past the int range, where it is held at INT_MAX; wallDelta
    // −1e30 is held at 0 walls.
    record.generateRandomLevel(kMaxRandomLevel);
    EXPECT_EQ(record.getWinScore(), INT_MAX);
    EXPECT_EQ(record.getWallCount(), 0);
    // Three challenge steps of −1000 each come off whole from INT_MAX, leaving INT_MAX − 3000.
    record.setChallengeCount(3);
    record.generateRandomLevel(kMaxRandomLevel);
    EXPECT_EQ(record.getWinScore(), INT_MAX - 3000);
}

}  // namespace
