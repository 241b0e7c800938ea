// Level files carry every key, boards stay open, and levels are winnable and grow harder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/datagen/GeneratedData_helpers.h"

namespace {

using namespace gendata;

std::vector<std::string> levelKeys() {
    std::vector<std::string> keys = {"foodCount",     "winScore",      "initTime",        "glorperCount",
                                     "chomperPoints", "chomperSpeedMin", "chomperSpeedMax", "chomperSmart",
                                     "chomperStartX", "chomperStartY", "glorperStartX",   "glorperStartY",
                                     "chainFactor",   "foodTime",      "timeBonus",       "chainBonus",
                                     "color",         "timeChallengeDelta", "scoreChallengeDelta"};
    for (int i = 0; i < 16; ++i) keys.push_back("food" + std::to_string(i));
    for (int i = 0; i < 8; ++i) keys.push_back("bonus" + std::to_string(i));
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) keys.push_back("space_" + std::to_string(x) + "_" + std::to_string(y));
    return keys;
}

// What a level asks of the player, in the terms of a simple steady player: walks of three foods,
// four cells per food at four cells a second plus a second to choose, food of the average allowed
// kind, scored as bite points x bite count x chain factor; a catch every 20 s at full chomper speed
// 1.0 costs the chomper's points. The level is winnable when half of its time at that pace reaches
// the winning score.
struct Demand {
    int winScore = 0;
    double time = 0;  // seconds; untimed levels count as ten minutes
    int foodCount = 0;
    double meanPoints = 0;
    double chainFactor = 0;
    double chomperSpeedMax = 0;
    int chomperPoints = 0;
    int walls = 0;

    double pointsPerSecond() const {
        const double bite = std::max(3 * meanPoints, std::floor(3 * meanPoints * 3 * chainFactor));
        return bite / 4.0 - chomperPoints * chomperSpeedMax / 20.0;
    }
    double share() const { return winScore / (pointsPerSecond() * time); }  // of the time needed

    // A practised player chains: walks of five foods, a second a food (the balance sweep's chaining
    // player takes the star sooner on most levels), where chains pay once five times the chain
    // factor passes one; the same catches.
    double practisedPointsPerSecond() const {
        const double bite = 5 * meanPoints * std::max(1.0, 5 * chainFactor);
        return bite / 5.0 - chomperPoints * chomperSpeedMax / 20.0;
    }
    double practisedSeconds() const { return winScore / practisedPointsPerSecond(); }
    double practisedShare() const { return practisedSeconds() / time; }
};

// Past the newcomer's first levels the curve asks a practised player's chains: such a player takes
// the star with this share of the clock left to spare at least.
constexpr double kPractisedShareOfTheClock = 0.6;

std::vector<int> foodPoints() {
    const Settings game = readSettings("game.cfg");
    std::vector<int> points;
    for (int i = 0; i < getInt(game, "foodCount"); ++i) points.push_back(getInt(game, "points" + std::to_string(i)));
    return points;
}

double meanOf(const std::vector<int>& points, const std::vector<bool>& allowed) {
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (i < allowed.size() && allowed[i]) {
            sum += points[i];
            ++n;
        }
    return n ? sum / n : 0;
}

Demand fromFile(const Settings& s, const std::vector<int>& points) {
    Demand d;
    d.winScore = getInt(s, "winScore");
    const double t = getFloat(s, "initTime");
    d.time = t == -1.0 ? 600.0 : t;
    d.foodCount = getInt(s, "foodCount");
    std::vector<bool> allowed;
    for (int i = 0; i < 16; ++i) allowed.push_back(getInt(s, "food" + std::to_string(i)) != 0);
    d.meanPoints = meanOf(points, allowed);
    d.chainFactor = getFloat(s, "chainFactor");
    d.chomperSpeedMax = getFloat(s, "chomperSpeedMax");
    d.chomperPoints = getInt(s, "chomperPoints");
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) d.walls += !get(s, "space_" + std::to_string(x) + "_" + std::to_string(y)).empty();
    return d;
}

// Level n of the random mode, as the game scales it: Base + (n - 1) x Delta, ints truncated.
Demand randomLevel(const Settings& game, int n, const std::vector<int>& points) {
    const double f = n - 1;
    auto scaled = [&](const char* key) {
        return getFloat(game, std::string(key) + "Delta") * f + getFloat(game, std::string(key) + "Base");
    };
    Demand d;
    d.winScore = static_cast<int>(scaled("score"));
    d.time = scaled("time");
    d.foodCount = static_cast<int>(scaled("food"));
    const int minFood = static_cast<int>(scaled("minFood")), maxFood = static_cast<int>(scaled("maxFood"));
    std::vector<bool> allowed;
    for (int i = 0; i < 16; ++i) allowed.push_back(minFood <= i && i <= maxFood);
    d.meanPoints = meanOf(points, allowed);
    d.chainFactor = std::max(0.0, scaled("chainFactor"));
    d.chomperSpeedMax = scaled("chomperSpeedMax");
    d.chomperPoints = static_cast<int>(scaled("chomperPoints"));
    d.walls = static_cast<int>(scaled("wall"));
    return d;
}

bool allFreeCellsConnected(const Settings& s) {
    auto blocked = [&](int x, int y) { return !get(s, "space_" + std::to_string(x) + "_" + std::to_string(y)).empty(); };
    std::vector<int> seen(81, 0), stack;
    int free = 0;
    for (int c = 0; c < 81; ++c)
        if (!blocked(c / 9, c % 9)) {
            ++free;
            if (stack.empty()) {
                stack.push_back(c);
                seen[c] = 1;
            }
        }
    int reached = 0;
    while (!stack.empty()) {
        const int c = stack.back();
        stack.pop_back();
        ++reached;
        const int x = c / 9, y = c % 9;
        const int nx[4] = {x - 1, x, x + 1, x}, ny[4] = {y, y - 1, y, y + 1};
        for (int k = 0; k < 4; ++k)
            if (nx[k] >= 0 && ny[k] >= 0 && nx[k] < 9 && ny[k] < 9 && !seen[9 * nx[k] + ny[k]] && !blocked(nx[k], ny[k])) {
                seen[9 * nx[k] + ny[k]] = 1;
                stack.push_back(9 * nx[k] + ny[k]);
            }
    }
    return reached == free;
}

std::vector<std::string> levelFiles() {
    const Settings game = readSettings("game.cfg");
    std::vector<std::string> files;
    for (int n = 1; n <= getInt(game, "tutorialCount"); ++n) files.push_back("tutorial" + std::to_string(n));
    for (int n = 1; n <= getInt(game, "mapCount"); ++n) files.push_back("map" + std::to_string(n));
    return files;
}

std::vector<bool> allowedIn(const Settings& s);
std::vector<bool> allowedInRandomLevel(const Settings& game, int n);

TEST(GeneratedLevels, EveryLevelFileHasEveryKey) {
    const auto files = levelFiles();
    ASSERT_GE(files.size(), 4u);
    for (const std::string& f : files) {
        ASSERT_TRUE(exists("configs/" + f + ".cfg")) << f;
        // Keys with an empty value (free cells) are read by the store like any other.
        const std::string text = "\n" + readText("configs/" + f + ".cfg");
        for (const std::string& k : levelKeys())
            EXPECT_NE(text.find("\n" + k + "="), std::string::npos) << f << " lacks " << k;
    }
}

TEST(GeneratedLevels, EverySettingsLineIsOneKeyAndOneValue) {
    // The reader cuts a value at '=' or a tab, so no text may hold one.
    std::vector<std::string> files = {"game.cfg"};
    for (const std::string& f : levelFiles()) files.push_back("configs/" + f + ".cfg");
    for (const std::string& f : files) {
        const std::string text = readText(f);
        size_t start = 0, line = 1;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            const std::string l = text.substr(start, end - start);
            EXPECT_EQ(std::count(l.begin(), l.end(), '='), 1) << f << " line " << line;
            EXPECT_EQ(l.find_first_of("\t\r"), std::string::npos) << f << " line " << line;
            if (end == std::string::npos) break;
            start = end + 1;
            ++line;
        }
    }
}

TEST(GeneratedLevels, BoardsAreOpenAndStartsAreFree) {
    const Settings game = readSettings("game.cfg");
    for (const std::string& f : levelFiles()) {
        const Settings s = readSettings("configs/" + f + ".cfg");
        EXPECT_TRUE(allFreeCellsConnected(s)) << f;
        for (const char* who : {"glorper", "chomper"}) {
            const int x = getInt(s, std::string(who) + "StartX"), y = getInt(s, std::string(who) + "StartY");
            EXPECT_TRUE(x >= 0 && x < 9 && y >= 0 && y < 9) << f << " " << who;
            EXPECT_TRUE(get(s, "space_" + std::to_string(x) + "_" + std::to_string(y)).empty()) << f << " " << who;
        }
        // The level-end leap lands on cell (7, 7).
        EXPECT_TRUE(get(s, "space_7_7").empty()) << f;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                const std::string tile = get(s, "space_" + std::to_string(x) + "_" + std::to_string(y));
                if (!tile.empty()) {
                    EXPECT_FALSE(spriteFrames("tiles/" + tile).empty()) << f << " tile " << tile;
                }
            }
        EXPECT_LT(getInt(s, "color"), getInt(game, "gradientCount")) << f;
    }
}

TEST(GeneratedLevels, MapsAreWinnableAndGrowHarder) {
    const auto points = foodPoints();
    const Settings game = readSettings("game.cfg");
    Demand previous;
    for (int n = 1; n <= getInt(game, "mapCount"); ++n) {
        const std::string f = "map" + std::to_string(n);
        const Settings s = readSettings("configs/" + f + ".cfg");
        const Demand d = fromFile(s, points);
        EXPECT_GT(d.pointsPerSecond(), 0) << f;
        EXPECT_GT(d.practisedPointsPerSecond(), 0) << f;
        EXPECT_LE(d.practisedShare(), kPractisedShareOfTheClock) << f << ": a practised player needs "
                                                                   << d.practisedSeconds() << " s of " << d.time;
        EXPECT_LT(d.chomperSpeedMax, 1.0) << f << ": the glorper must outrun the chomper";
        EXPECT_LE(getFloat(s, "chomperSpeedMin"), d.chomperSpeedMax) << f;
        EXPECT_GE(d.foodCount, 3) << f;
        if (n > 1) {
            EXPECT_GT(d.winScore, previous.winScore) << f;
            EXPECT_GE(d.chomperSpeedMax, previous.chomperSpeedMax) << f;
            EXPECT_GE(d.chomperPoints, previous.chomperPoints) << f;
            EXPECT_GE(d.walls, previous.walls) << f;
        }
        previous = d;
    }
}

TEST(GeneratedLevels, TutorialsAreGentle) {
    const auto points = foodPoints();
    const Settings game = readSettings("game.cfg");
    const Demand first = fromFile(readSettings("configs/map1.cfg"), points);
    for (int n = 1; n <= getInt(game, "tutorialCount"); ++n) {
        const Demand d = fromFile(readSettings("configs/tutorial" + std::to_string(n) + ".cfg"), points);
        EXPECT_LE(d.share(), first.share()) << "tutorial " << n;
    }
}

// The chomper eats food that only the player's bites replace. What makes a tutorial level certain
// for a player who keeps eating: the food it starts with pays its winning score even eaten one at
// a time at the lowest price the level allows.
TEST(GeneratedLevels, TutorialsStartWithFoodThatPaysTheirWinningScoreOneBiteAtATime) {
    const auto points = foodPoints();
    const Settings game = readSettings("game.cfg");
    for (int n = 1; n <= getInt(game, "tutorialCount"); ++n) {
        const Settings s = readSettings("configs/tutorial" + std::to_string(n) + ".cfg");
        int cheapest = 0;
        for (size_t kind = 0; kind < points.size(); ++kind)
            if (getInt(s, "food" + std::to_string(kind)) != 0 && (cheapest == 0 || points[kind] < cheapest))
                cheapest = points[kind];
        ASSERT_GT(cheapest, 0) << "tutorial " << n;
        EXPECT_GT(getInt(s, "winScore"), 0) << "tutorial " << n;
        EXPECT_LE(getInt(s, "winScore"), cheapest * getInt(s, "foodCount"))
            << "tutorial " << n << ": " << getInt(s, "foodCount") << " foods at " << cheapest << " points";
    }
}

// The newcomer's first levels (the timed tutorial levels, the first two maps and the random mode's
// first level) ask what its single foods make on the clock: one food of the level's cheapest kind a
// walk, a walk every forty-two seconds (twenty seconds' pause to a minute's, and the walk), one walk
// kept for the goal, and a twentieth more than the level asks (the balance sweep's margin).
TEST(GeneratedLevels, TheNewcomersLevelsAskWhatItsSingleFoodsMakeOnTheClock) {
    const auto points = foodPoints();
    const Settings game = readSettings("game.cfg");
    constexpr double kSecondsAWalk = 42.0;
    auto check = [&](int winScore, double time, const std::vector<bool>& allowed, const std::string& what) {
        int cheapest = 0;
        for (size_t kind = 0; kind < points.size() && kind < allowed.size(); ++kind)
            if (allowed[kind] && (cheapest == 0 || points[kind] < cheapest)) cheapest = points[kind];
        ASSERT_GT(cheapest, 0) << what;
        EXPECT_LE(winScore * 1.05, cheapest * (std::floor(time / kSecondsAWalk) - 1))
            << what << ": " << winScore << " points in " << time << " s of single foods at " << cheapest;
    };
    for (int n = 1; n <= getInt(game, "tutorialCount"); ++n) {
        const Settings s = readSettings("configs/tutorial" + std::to_string(n) + ".cfg");
        if (getFloat(s, "initTime") > 0) check(getInt(s, "winScore"), getFloat(s, "initTime"), allowedIn(s), "tutorial " + std::to_string(n));
    }
    for (int n = 1; n <= 2; ++n) {
        const Settings s = readSettings("configs/map" + std::to_string(n) + ".cfg");
        check(getInt(s, "winScore"), getFloat(s, "initTime"), allowedIn(s), "map " + std::to_string(n));
    }
    const Demand first = randomLevel(game, 1, points);
    check(first.winScore, first.time, allowedInRandomLevel(game, 1), "random level 1");
}

// On every level a chain pays: with a chain factor above one half a walk of two foods scores more
// than its foods eaten one at a time (c foods worth P score P x c x chainFactor, a single food its
// points), and five foods pay three times their points, as the multiglorp's tip says.
TEST(GeneratedLevels, ChainsPayOnEveryLevel) {
    const Settings game = readSettings("game.cfg");
    auto check = [](double chainFactor, const std::string& what) {
        EXPECT_GT(2 * chainFactor, 1.1) << what << ": chain factor " << chainFactor;
        EXPECT_GE(5 * chainFactor, 3.0 - 1e-6) << what << ": chain factor " << chainFactor;
    };
    for (int n = 1; n <= getInt(game, "tutorialCount"); ++n)
        check(getFloat(readSettings("configs/tutorial" + std::to_string(n) + ".cfg"), "chainFactor"),
              "tutorial " + std::to_string(n));
    for (int n = 1; n <= getInt(game, "mapCount"); ++n)
        check(getFloat(readSettings("configs/map" + std::to_string(n) + ".cfg"), "chainFactor"), "map " + std::to_string(n));
    for (int n = 1; n <= 50; ++n)
        check(getFloat(game, "chainFactorDelta") * (n - 1) + getFloat(game, "chainFactorBase"),
              "random level " + std::to_string(n));
    EXPECT_NE(get(game, "talkMessage11").find("Five foods in one walk pay three times their points"), std::string::npos)
        << get(game, "talkMessage11");
}

// The chomper's meals grow back once the board holds less than half of the food the level starts
// with (on a level without a clock, every meal), so the chomper never clears a board: what keeps a
// level fair for a player at any pace is that half of its food is still a long chain's worth, eight
// foods, and that all of it fits on the board. Random levels to the fiftieth, beyond the balance
// sweep's run: the game holds a random level's food to 30.
TEST(GeneratedLevels, HalfOfEveryLevelsFoodIsALongChainAndItFitsOnTheBoard) {
    const auto points = foodPoints();
    const Settings game = readSettings("game.cfg");
    auto check = [](const Demand& d, bool timed, const std::string& what) {
        if (timed) EXPECT_GE(d.foodCount / 2, 8) << what << ": " << d.foodCount << " foods";
        EXPECT_LE(d.foodCount + d.walls + 2, 81) << what << ": the food must fit on the board";
    };
    for (int n = 1; n <= getInt(game, "tutorialCount"); ++n) {
        const Settings s = readSettings("configs/tutorial" + std::to_string(n) + ".cfg");
        check(fromFile(s, points), getFloat(s, "initTime") > 0, "tutorial " + std::to_string(n));
    }
    for (int n = 1; n <= getInt(game, "mapCount"); ++n)
        check(fromFile(readSettings("configs/map" + std::to_string(n) + ".cfg"), points), true, "map " + std::to_string(n));
    for (int n = 1; n <= 50; ++n) {
        Demand d = randomLevel(game, n, points);
        d.foodCount = std::min(d.foodCount, 30);
        check(d, true, "random level " + std::to_string(n));
    }
}

TEST(GeneratedLevels, RandomModeStaysWinnableToLevelFifty) {
    const auto points = foodPoints();
    const Settings game = readSettings("game.cfg");
    Demand previous;
    for (int n = 1; n <= 50; ++n) {
        const Demand d = randomLevel(game, n, points);
        EXPECT_GT(d.time, 0) << "level " << n;
        EXPECT_GT(d.winScore, 0) << "level " << n;
        EXPECT_GE(d.foodCount, 3) << "level " << n;
        EXPECT_GT(d.meanPoints, 0) << "level " << n << ": some food kind must be allowed";
        EXPECT_LT(d.chomperSpeedMax, 1.0) << "level " << n;
        EXPECT_LE(d.walls, 30) << "level " << n << ": the board must stay open";
        EXPECT_GT(d.practisedPointsPerSecond(), 0) << "level " << n;
        EXPECT_LE(d.practisedShare(), kPractisedShareOfTheClock)
            << "level " << n << ": a practised player needs " << d.practisedSeconds() << " s of " << d.time;
        if (n > 1) {
            EXPECT_GE(d.winScore, previous.winScore) << "level " << n;
            EXPECT_GE(d.chomperSpeedMax, previous.chomperSpeedMax) << "level " << n;
        }
        previous = d;
    }
    // Every bonus slot that may draw a finite cost has one.
    for (int k = 0; k < 8; ++k) EXPECT_GT(getInt(game, "bonus" + std::to_string(k) + "CostBase"), 0) << k;
    EXPECT_GT(getInt(game, "gradientCount"), 0);
}

// Foods a second a level asks for, in the food a player finds next to the glorper: the board grows
// a level's cheapest kinds nearest the player, so a player who walks to the nearest food eats
// those three kinds, one food a walk, and a bite of one food scores its points.
double asked(const Demand& d, const std::vector<int>& points, const std::vector<bool>& allowed) {
    double sum = 0;
    int kinds = 0;
    for (size_t i = 0; i < points.size() && i < allowed.size() && kinds < 3; ++i)
        if (allowed[i]) {
            sum += points[i];
            ++kinds;
        }
    if (kinds == 0 || d.time <= 0) return 0;
    return d.winScore / (sum / kinds) / d.time;
}

std::vector<bool> allowedIn(const Settings& s) {
    std::vector<bool> allowed;
    for (int i = 0; i < 16; ++i) allowed.push_back(getInt(s, "food" + std::to_string(i)) != 0);
    return allowed;
}

std::vector<bool> allowedInRandomLevel(const Settings& game, int n) {
    const double f = n - 1;
    auto scaled = [&](const char* key) {
        return static_cast<int>(getFloat(game, std::string(key) + "Delta") * f + getFloat(game, std::string(key) + "Base"));
    };
    std::vector<bool> allowed;
    for (int i = 0; i < 16; ++i) allowed.push_back(scaled("minFood") <= i && i <= scaled("maxFood"));
    return allowed;
}

// The asks of a row of levels, the first level's first: each asks more points than the one before
// and never half as much again, and more foods a second than the level three before. Level by level
// the foods a second rise too, but for the level where a third, dearer kind first grows near the
// player: it may give back less than a tenth.
// The levels before the first that asks a practised player for a plan (the newcomer's, and the
// steps up from them) only ask more than the one before.
constexpr size_t kFirstPlanLevel = 5;

void expectRisingAsks(const std::vector<Demand>& levels, const std::vector<double>& foodsASecond, const std::string& what) {
    for (size_t i = 1; i < levels.size(); ++i) {
        const std::string name = what + " " + std::to_string(i + 1);
        EXPECT_GT(levels[i].winScore, levels[i - 1].winScore) << name;
        if (i + 1 <= kFirstPlanLevel) continue;
        EXPECT_LT(levels[i].winScore, levels[i - 1].winScore * 1.5) << name;
        EXPECT_GT(foodsASecond[i], foodsASecond[i - 1] * 0.9)
            << name << " asks " << foodsASecond[i] << " foods a second, the level before " << foodsASecond[i - 1];
        EXPECT_LT(foodsASecond[i], foodsASecond[i - 1] * 1.5)
            << name << " asks " << foodsASecond[i] << " foods a second, the level before " << foodsASecond[i - 1];
        if (i + 1 >= kFirstPlanLevel + 3) {
            EXPECT_GT(foodsASecond[i], foodsASecond[i - 3])
                << name << " asks " << foodsASecond[i] << " foods a second, three levels before " << foodsASecond[i - 3];
        }
    }
}

// A newcomer meets the tutorial, then the first map, or the random mode's first level; from there
// each level asks more than the one before, from the fifth level on a little more.
TEST(GeneratedLevels, EveryLevelAsksALittleMoreThanTheOneBefore) {
    const auto points = foodPoints();
    const Settings game = readSettings("game.cfg");
    const Settings first = readSettings("configs/map1.cfg");
    const double firstMap = asked(fromFile(first, points), points, allowedIn(first));
    ASSERT_GT(firstMap, 0.0);
    for (int n = 1; n <= getInt(game, "tutorialCount"); ++n) {
        const Settings s = readSettings("configs/tutorial" + std::to_string(n) + ".cfg");
        EXPECT_LT(asked(fromFile(s, points), points, allowedIn(s)), firstMap) << "tutorial " << n;
    }
    std::vector<Demand> levels;
    std::vector<double> foodsASecond;
    for (int n = 1; n <= getInt(game, "mapCount"); ++n) {
        const Settings s = readSettings("configs/map" + std::to_string(n) + ".cfg");
        levels.push_back(fromFile(s, points));
        foodsASecond.push_back(asked(levels.back(), points, allowedIn(s)));
    }
    expectRisingAsks(levels, foodsASecond, "map");
    levels.clear();
    foodsASecond.clear();
    for (int n = 1; n <= 50; ++n) {
        levels.push_back(randomLevel(game, n, points));
        foodsASecond.push_back(asked(levels.back(), points, allowedInRandomLevel(game, n)));
    }
    EXPECT_LE(foodsASecond[0], firstMap * 1.05) << "random level 1 asks " << foodsASecond[0] << " foods a second, map 1 "
                                                << firstMap;
    expectRisingAsks(levels, foodsASecond, "random level");
}

}  // namespace

namespace {

// The game puts the chomper on the board of every level, the tutorial's too; the tutorial's words
// must say so from its first level, and no later level may bring it in as new.
TEST(TutorialTexts, TheChomperIsToldOfFromTheFirstTutorialLevel) {
    const gendata::Settings game = gendata::readSettings("game.cfg");
    const int tutorials = gendata::getInt(game, "tutorialCount");
    ASSERT_GT(tutorials, 0);
    for (int n = 1; n <= tutorials; ++n) {
        const gendata::Settings level = gendata::readSettings("configs/tutorial" + std::to_string(n) + ".cfg");
        EXPECT_GT(gendata::getFloat(level, "chomperSpeedMax"), 0.0) << "tutorial " << n << ": the chomper walks";
        const std::string text = gendata::get(game, "tutorial" + std::to_string(n));
        ASSERT_FALSE(text.empty()) << "tutorial " << n;
        if (n == 1) EXPECT_NE(text.find("Chomper"), std::string::npos) << text;
        EXPECT_EQ(text.find("Here comes the Chomper"), std::string::npos) << "tutorial " << n << ": " << text;
    }
}

}  // namespace
