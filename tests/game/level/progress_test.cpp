// Saved progress on the real engine's settings: defaults, level ends and closing the game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/GameDoubles.h"
#include "game/level/LevelEngine.h"
#include "game/level/LevelRecord.h"
#include "game/level/Progress.h"
#include "platform/Backends.h"

namespace {

// Level files are set up for maps 3, 6, 19 and 20 and for tutorial 2, the levels the cases load.
// map19, map20 and tutorial2 are empty, so only their numbers matter.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        setEngine(&engine);
        engine.files["map3"] = {{"initTime", "30"}};
        engine.files["map6"] = {{"initTime", "30"}};
        engine.files["map19"] = {};
        engine.files["map20"] = {};
        engine.files["tutorial2"] = {};
    }
    void TearDown() override { setEngine(nullptr); }
    LevelEngine engine;
    ScriptedRandom random;
};

TEST_F(ProgressTest, AFreshInstallationStartsAtLevel1WithTheDefaultTable) {
    // With no saved values, the defaults set the starting level, mode and score table. High score
    // i is 300000 − 50000·(i − 1), from 300000 down to 100000.
    setDefaultSettings(engine);
    EXPECT_EQ(engine.getVarInt("level"), 1);
    EXPECT_EQ(engine.getVarInt("maxLevel"), 1);
    EXPECT_EQ(engine.getVarInt("gameMode"), 0);
    EXPECT_EQ(engine.getVarInt("tutorialPlayed"), 0);
    const char* names[] = {"Tessaly Works", "Z-Bop Rattler", "DJ Tamsk Nine", "Captain Orrin", "Sunny Veldra"};
    for (int i = 1; i <= 5; ++i) {
        FixedString nameKey, valueKey;
        nameKey.format("highScoreName%d", i);
        valueKey.format("highScoreValue%d", i);
        EXPECT_TRUE(engine.getVarString(nameKey).equalsNarrow(names[i - 1])) << i;
        EXPECT_EQ(engine.getVarInt(valueKey), 300000 - 50000 * (i - 1)) << i;
    }
}

TEST_F(ProgressTest, ValuesFromTheUsersFileSurviveTheDefaults) {
    // A value created with true, as read from the user's file, is left in place by the defaults.
    engine.createVar("maxLevel", "7", true);
    setDefaultSettings(engine);
    EXPECT_EQ(engine.getVarInt("maxLevel"), 7);
}

TEST_F(ProgressTest, MaxLevelOnlyGrowsAndOnlyOnMaps) {
    struct Case {
        const char* name;
        int level;
        bool tutorial, randomMode;
        int maxBefore, maxAfter;
    };
    const Case cases[] = {
        {"map 3 below max 5", 3, false, false, 5, 5},
        {"map 6 above max 5", 6, false, false, 5, 6},
        {"random level 6", 6, false, true, 5, 5},
        {"tutorial 2 above max 1", 2, true, false, 1, 1},
    };
    setDefaultSettings(engine);
    for (const Case& c : cases) {
        // The cases share the engine, so maxLevel is set again before each. Only a won map above
        // maxLevel raises it: map 6 lifts 5 to 6, while a random level 6 and a tutorial leave it
        // as it was.
        engine.setVarInt("maxLevel", c.maxBefore);
        LevelRecord record(engine, random);
        if (c.randomMode) {
            record.setRandomMode(true);
            record.generateRandomLevel(c.level);
        } else {
            record.loadLevelConfig(c.level, c.tutorial);
        }
        recordLevelWon(engine, record);
        EXPECT_EQ(engine.getVarInt("maxLevel"), c.maxAfter) << c.name;
    }
}

TEST_F(ProgressTest, TheGoalOnTheLastMapWinsTheGame) {
    engine.setVar("mapCount", "20");
    LevelRecord record(engine, random);
    record.loadLevelConfig(20, false);
    // With mapCount 20, the goal on map 20 ends the game; on map 19 it only wins the level.
    EXPECT_EQ(resultOfGoal(engine, record), LevelResult::GameWon);
    record.loadLevelConfig(19, false);
    EXPECT_EQ(resultOfGoal(engine, record), LevelResult::LevelWon);
}

TEST_F(ProgressTest, TheRandomModeNeverWinsTheGameByTheMapCount) {
    engine.setVar("mapCount", "20");
    LevelRecord record(engine, random);
    record.setRandomMode(true);
    // Random levels at and past 20 must not read as the last map.
    for (int level : {1, 19, 20, 21, 500}) {
        record.generateRandomLevel(level);
        EXPECT_EQ(resultOfGoal(engine, record), LevelResult::LevelWon) << "random level " << level;
    }
}

TEST_F(ProgressTest, SavedValuesOutsideTheirRangeAreHeldToIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> saved;
        std::vector<std::pair<const char*, int>> expected;
    };
    // The mode is held first, then the level by that mode. −1 becomes the maps, so level 30 is
    // held to the last map, 20. 7 becomes the random mode, whose level may pass the map count up
    // to kMaxRandomLevel.
    const Case cases[] = {
        {"a level past the last map continues from the last map",
         {{"level", "25"}, {"maxLevel", "25"}},
         {{"level", 20}, {"maxLevel", 20}, {"gameMode", 0}}},
        {"levels below the first", {{"level", "0"}, {"maxLevel", "-4"}}, {{"level", 1}, {"maxLevel", 1}}},
        {"a random level past the map count stays", {{"level", "25"}, {"gameMode", "1"}},
         {{"level", 25}, {"gameMode", 1}}},
        {"a random level past the last one", {{"level", "2000000000"}, {"gameMode", "1"}},
         {{"level", kMaxRandomLevel}}},
        {"an unknown mode is the random mode", {{"gameMode", "7"}, {"level", "3"}}, {{"gameMode", 1}, {"level", 3}}},
        {"a negative mode is the maps", {{"gameMode", "-1"}, {"level", "30"}}, {{"gameMode", 0}, {"level", 20}}},
        {"flags and scores", {{"tutorialPlayed", "5"}, {"highScoreValue2", "-100"}, {"highScoreValue5", "123"}},
         {{"tutorialPlayed", 1}, {"highScoreValue2", 0}, {"highScoreValue5", 123}}},
        {"values in range are kept", {{"level", "20"}, {"maxLevel", "7"}, {"gameMode", "0"}},
         {{"level", 20}, {"maxLevel", 7}}},
    };
    for (const Case& c : cases) {
        // A fresh engine per case keeps one case's saved values out of the next. Values are
        // created with true, as if from the user's file, before the defaults run. The global
        // engine is pointed back at the fixture's engine afterwards.
        LevelEngine fresh;
        setEngine(&fresh);
        fresh.setVar("mapCount", "20");
        for (const auto& [key, value] : c.saved) fresh.createVar(key, value, true);
        setDefaultSettings(fresh);
        for (const auto& [key, value] : c.expected) EXPECT_EQ(fresh.getVarInt(key), value) << c.name << ": " << key;
        setEngine(&engine);
    }
}

TEST_F(ProgressTest, ClosingAndTimeUpRecordWhereToContinue) {
    setDefaultSettings(engine);
    engine.setVar("mapCount", "20");
    LevelRecord record(engine, random);
    record.loadLevelConfig(6, false);
    // Running out of time keeps the player on the same map.
    recordTimeUp(engine, record);
    EXPECT_EQ(engine.getVarInt("level"), 6);
    // Closing on a level: where the player continues, by what became of the level.
    const struct {
        const char* name;
        int level;
        bool tutorial, randomMode, goalTaken;
        int continueAt, gameMode;
    } cases[] = {
        {"a map being played", 6, false, false, false, 6, 0},
        {"a map won: the next one", 6, false, false, true, 7, 0},
        {"the last map won: the game is over, no next map", 20, false, false, true, 20, 0},
        {"a tutorial level", 2, true, false, false, 1, 0},
        {"a tutorial level won", 2, true, false, true, 1, 0},
        {"a random level being played", 4, false, true, false, 4, 1},
        {"a random level won: the next one", 4, false, true, true, 5, 1},
    };
    for (const auto& c : cases) {
        LevelRecord closing(engine, random);
        if (c.randomMode) {
            closing.setRandomMode(true);
            closing.generateRandomLevel(c.level);
        } else {
            closing.loadLevelConfig(c.level, c.tutorial);
        }
        // goalTaken says whether the level had been won when the game closed.
        recordProgressOnExit(engine, closing, c.goalTaken);
        EXPECT_EQ(engine.getVarInt("level"), c.continueAt) << c.name;
        EXPECT_EQ(engine.getVarInt("gameMode"), c.gameMode) << c.name;
    }
}

// Each value held is said on standard error, in the engine's words for its own held settings;
// values in range say nothing.
TEST_F(ProgressTest, EachHeldValueIsSaidOnceOnStandardError) {
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> saved;
        std::vector<std::string> said;
    } cases[] = {
        {"a level past the last map", {{"level", "99"}}, {"Settings: level=99 is outside 1 to 20; 20 is used."}},
        {"a level that is no number", {{"level", "abc"}}, {"Settings: level=abc is outside 1 to 20; 1 is used."}},
        {"a random level past the last one",
         {{"gameMode", "1"}, {"level", "2000000000"}},
         {"Settings: level=2000000000 is outside 1 to " + std::to_string(kMaxRandomLevel) + "; " +
          std::to_string(kMaxRandomLevel) + " is used."}},
        {"flags and scores",
         {{"maxLevel", "-4"}, {"tutorialPlayed", "5"}, {"highScoreValue2", "-100"}},
         {"Settings: tutorialPlayed=5 is outside 0 to 1; 1 is used.",
          "Settings: maxLevel=-4 is outside 1 to 20; 1 is used.",
          "Settings: highScoreValue2=-100 is outside 0 to 2147483647; 0 is used."}},
        {"values in range", {{"level", "20"}, {"maxLevel", "7"}, {"gameMode", "0"}}, {}},
    };
    for (const auto& c : cases) {
        LevelEngine fresh;
        setEngine(&fresh);
        fresh.setVar("mapCount", "20");
        for (const auto& [key, value] : c.saved) fresh.createVar(key, value, true);
        testing::internal::CaptureStderr();
        setDefaultSettings(fresh);
        setDefaultSettings(fresh);  // held once: a second pass finds nothing to say
        const std::string err = testing::internal::GetCapturedStderr();
        std::string expected;
        // The lines are compared as one text, so setDefaultSettings must say them in the listed
        // order. "abc" reads as 0 and is held to 1.
        for (const std::string& line : c.said) expected += line + "\n";
        EXPECT_EQ(err, expected) << c.name;
        setEngine(&engine);
    }
}

// The player's case: the real engine starts on the game's shipped data (its "mapCount") with a
// "user.cfg" whose level is past the last map; the held level is said as the held window size is.
TEST(ProgressOnShippedData, AHeldLevelIsSaidAsTheEnginesHeldSettingsAre) {
    namespace fs = std::filesystem;
    // Runs the real engine in a temporary folder holding a link to the built game data and a
    // user.cfg with level 99 and framerate 5000.
    const fs::path pack = fs::path(PELMO_BINARY_DIR) / "dist" / "Pelmo0.apk";
    ASSERT_TRUE(fs::exists(pack)) << "the build's game data is missing";
    char pattern[] = "progress_data_XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern with the folder it creates, and returns null on
    // failure.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path previous = fs::current_path();
    const fs::path folder = fs::absolute(pattern);
    // The link and user.cfg below are made relative to this new current folder, where the engine
    // is then started.
    fs::current_path(folder);
    fs::create_symlink(pack, "Pelmo0.apk");
    std::FILE* f = std::fopen("user.cfg", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("level=99\nframerate=5000\n", f);
    std::fclose(f);

    platform::startBackend("headless");
    testing::internal::CaptureStderr();
    int mapCount = 0;
    int level = 0;
    {
        Engine e;
        setEngine(&e);
        e.startup();
        setDefaultSettings(e);
        mapCount = e.getVarInt("mapCount");
        level = e.getVarInt("level");
        e.shutdown();
        setEngine(nullptr);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    platform::stopBackend();
    // The earlier folder is restored before the temporary one is removed.
    fs::current_path(previous);
    fs::remove_all(folder);

    ASSERT_GT(mapCount, 0) << "the shipped settings name no map count";
    // The expected level comes from the shipped mapCount, so the test holds for any count above 0.
    EXPECT_EQ(level, mapCount);
    // framerate is one of the engine's own held settings, and the level line must use the same
    // wording.
    EXPECT_NE(err.find("Settings: framerate=5000 is outside 0 to 1000; 1000 is used.\n"), std::string::npos) << err;
    const std::string said = "Settings: level=99 is outside 1 to " + std::to_string(mapCount) + "; " +
                             std::to_string(mapCount) + " is used.\n";
    EXPECT_NE(err.find(said), std::string::npos) << err;
}

}  // namespace
