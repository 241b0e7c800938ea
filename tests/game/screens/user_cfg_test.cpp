// The high-score table and the progress through the real settings file: one run of the engine
// writes "user.cfg" in its working folder at shutdown, the next reads it back. Typed names cannot
// add keys to the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"
#include "game/app/GameShared.h"
#include "game/level/Progress.h"
#include "game/screens/HighScoreScreen.h"
#include "platform/Backends.h"
#include "platform/Clock.h"

namespace {

// One run of a started headless engine with the real settings services, in the test's own folder.
class EngineRun {
public:
    EngineRun() {
        platform::startBackend("headless");
        platform::setClockSource(&clock_);
        engine_ = std::make_unique<Engine>();
        setEngine(engine_.get());
        engine_->startup();
    }
    ~EngineRun() {
        engine_->shutdown();  // writes "user.cfg"
        engine_.reset();
        setEngine(nullptr);
        platform::setClockSource(nullptr);
        platform::stopBackend();
    }
    Engine& engine() { return *engine_; }

private:
    platform::ManualClock clock_;
    std::unique_ptr<Engine> engine_;
};

std::vector<std::string> fileLines(const char* path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(UserSettingsFile, ScoresAndProgressSurviveARestart) {
    {
        EngineRun run;
        Engine& e = run.engine();
        setDefaultSettings(e);
        e.setVarInt("level", 5);
        e.setVarInt("maxLevel", 5);
        e.setVarBool("tutorialPlayed", true);
        GameShared shared(e);
        HighScoreScreen table(e, shared);
        table.build();
        table.insertScore(260000);
        // An attempt to smuggle a key into the file: '=', a line feed and a tab are not taken.
        for (int code : std::initializer_list<int>{'R', 'o', '=', 'x', '\n', 'l', '\t', 'y', 13}) table.onChar(code);
        table.save();
    }
    const std::vector<std::string> lines = fileLines("user.cfg");
    ASSERT_FALSE(lines.empty());
    // The typed name sits whole on its own key's line: nothing typed started a line of its own.
    int typedLines = 0;
    for (const std::string& line : lines) {
        if (line.find("Ro") == std::string::npos) continue;
        ++typedLines;
        EXPECT_EQ(line.rfind("highScoreName2", 0), 0u) << line;
        EXPECT_NE(line.find("Roxly"), std::string::npos) << line;
    }
    EXPECT_EQ(typedLines, 1);

    EngineRun second;
    Engine& e = second.engine();
    setDefaultSettings(e);  // values read from the file are kept
    EXPECT_EQ(e.getVarInt("level"), 5);
    EXPECT_EQ(e.getVarInt("maxLevel"), 5);
    EXPECT_TRUE(e.getVarBool("tutorialPlayed"));
    GameShared shared(e);
    HighScoreScreen table(e, shared);
    table.build();
    FixedString name = table.record(1).name;
    EXPECT_STREQ(name.toNarrow(), "Roxly");
    EXPECT_EQ(table.record(1).value, 260000);
    FixedString first = table.record(0).name;
    EXPECT_STREQ(first.toNarrow(), "Tessaly Works");
    EXPECT_EQ(table.record(0).value, 300000);
    EXPECT_EQ(table.record(4).value, 150000);
}

// Before the storefront's catalogue the game writes "user.cfg" as it would at exit (the volumes
// set in Options included), so a fatal end inside the catalogue loses nothing; a normal exit then
// writes the very same file.
TEST(UserSettingsFile, SavedBeforeTheCatalogueAsAtExit) {
    std::remove("user.cfg");
    std::string early;
    {
        EngineRun run;
        Engine& e = run.engine();
        setDefaultSettings(e);
        e.setVarInt("level", 2);
        e.musicSetMasterVolume(0.25f);
        ASSERT_TRUE(e.services().saveUserSettings(e));
        early = readAll("user.cfg");
        EXPECT_NE(early.find("musicVolume=0.250000\n"), std::string::npos) << early;
        EXPECT_NE(early.find("level=2\n"), std::string::npos) << early;
        EXPECT_EQ(e.getVarInt("level"), 2) << "the settings were let go";
    }
    EXPECT_EQ(readAll("user.cfg"), early) << "the exit wrote something else";
    std::remove("user.cfg");
}
