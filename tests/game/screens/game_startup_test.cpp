// Start-up and shut-down: the loading steps, the first screen, saving, and the settings round trip.
#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "game/app/GameStartup.h"
#include "game/level/Progress.h"
#include "game/screens/ScreenFixture.h"
#include "platform/process/StopSignals.h"

namespace {
std::unique_ptr<PlayScreen> recordingPlay(RecordingPlayScreen** out) {
    auto p = std::make_unique<RecordingPlayScreen>();
    *out = p.get();
    return p;
}
}  // namespace

// The title's screens are built before the window shows; the play screen, the scoreboard and the
// high scores a step a tick while the title shows, each with the scene root it was built under
// before, and the title's root given back after each.
TEST(GameStartup, TheTitleShowsFirstAndTheOtherScreensLoadWhileItShows) {
    ScreenEngine e;
    e.setVar("showSplash", "1");
    RecordingPlayScreen* play = nullptr;
    std::vector<std::string> playAtRun, playAfterTicks;
    std::vector<Shape*> rootAfterTick;
    e.whileRunning = [&] {
        playAtRun = play->calls;
        ASSERT_NE(e.listener, nullptr);
        for (int tick = 0; tick < 4; ++tick) {
            e.listener->onTick();
            rootAfterTick.push_back(e.root);
        }
        playAfterTicks = play->calls;
    };
    EXPECT_EQ(runGame(e, recordingPlay(&play)), 1);
    const std::vector<float> expected = {0.0f, 0.1f, 0.2f, 0.3f, 0.6f, 1.0f};
    EXPECT_EQ(e.progress, expected);
    EXPECT_EQ(e.callsStartingWith("load text").front(), "load text Loading game...");
    auto at = [&](const std::string& line) {
        return std::find(e.calls.begin(), e.calls.end(), line) - e.calls.begin();
    };
    EXPECT_LT(at("load window off"), at("show window"));
    EXPECT_LT(at("show window"), at("run"));
    // The play screen was not loaded when the loop began, and was by the title's first tick.
    EXPECT_EQ(std::count(playAtRun.begin(), playAtRun.end(), "load"), 0);
    EXPECT_EQ(std::count(playAfterTicks.begin(), playAfterTicks.end(), "load"), 1);
    // The title's clicks still reach it: its root stays in force after every step.
    ASSERT_EQ(rootAfterTick.size(), 4u);
    for (Shape* root : rootAfterTick) EXPECT_EQ(root, e.node("splash_root"));
    // The high scores, built while the title showed, were written when the loop returned.
    EXPECT_EQ(e.var("highScoreValue1"), "300000");
    EXPECT_EQ(e.var("highScoreName5"), "Sunny Veldra");
    EXPECT_NE(e.getListener(), nullptr);
}

// A run that ends before the later screens were built (a quit at the title's first frame) saves
// none of them: the player's scores and progress stay as they were read.
TEST(GameStartup, ScreensNeverBuiltSaveNothing) {
    ScreenEngine e;
    e.setVar("showSplash", "1");
    e.setVar("highScoreValue1", "123");
    e.setVar("level", "7");
    RecordingPlayScreen* play = nullptr;
    std::vector<std::string> playAtRun;
    e.whileRunning = [&] { playAtRun = play->calls; };
    EXPECT_EQ(runGame(e, recordingPlay(&play)), 1);
    EXPECT_EQ(std::count(playAtRun.begin(), playAtRun.end(), "load"), 0);
    EXPECT_EQ(e.var("highScoreValue1"), "123");
    EXPECT_EQ(e.var("level"), "7");
}

// A later screen asked for before its turn ends the loading there and then, in order, once; a
// step that asks for another screen meanwhile does not start the steps after it.
TEST(GameStartup, AScreenAskedForFirstEndsTheLaterLoading) {
    ScreenEngine e;
    GameShared shared(e);
    RecordingPlayScreen play;
    shared.setScreens(&play, nullptr, nullptr, nullptr, nullptr);
    std::string order;
    shared.setLaterSteps({
        [&] {
            order += 'P';
            EXPECT_EQ(shared.play(), &play);
            order += shared.laterStepsLeft() ? "+" : "-";
        },
        [&] { order += 'B'; },
        [&] { order += 'H'; },
    });
    EXPECT_TRUE(shared.loadLaterStep());
    EXPECT_EQ(order, "P+");
    EXPECT_EQ(shared.play(), &play);
    EXPECT_EQ(order, "P+BH");
    EXPECT_FALSE(shared.laterStepsLeft());
    EXPECT_FALSE(shared.loadLaterStep());
    EXPECT_EQ(shared.highScores(), nullptr);
    EXPECT_EQ(order, "P+BH");
}

// A stop signal during loading ends the run there: the rest is not loaded, the loop does not run,
// and nothing of the unbuilt screens overwrites the player's saved scores or progress.
TEST(GameStartup, AStopSignalDuringLoadingEndsItWithoutRunningOrSaving) {
    ScreenEngine e;
    e.setVar("highScoreValue1", "123");
    e.setVar("level", "7");
    platform::catchStopSignals();
    raise(SIGTERM);
    RecordingPlayScreen* play = nullptr;
    EXPECT_EQ(runGame(e, recordingPlay(&play)), 1);
    platform::releaseStopSignals();
    platform::catchStopSignals();
    const std::vector<float> expected = {0.0f, 0.1f, 0.2f, 0.3f};
    EXPECT_EQ(e.progress, expected);
    EXPECT_TRUE(std::find(e.calls.begin(), e.calls.end(), "run") == e.calls.end());
    EXPECT_EQ(e.var("highScoreValue1"), "123");
    EXPECT_EQ(e.var("level"), "7");
}

TEST(GameStartup, SettingsRoundTripScoresAndProgress) {
    ScreenEngine e;
    GameShared s(e);
    HighScoreScreen first(e, s);
    setDefaultSettings(e);
    e.setVar("level", "5");
    e.setVar("tutorialPlayed", "1");
    first.build();
    first.insertScore(260000);
    for (int code : std::initializer_list<int>{'R', 'o', 'u', 'n', 'd', 13}) first.onChar(code);
    first.save();

    // A second run reads what the first wrote, including progress it did not touch.
    ScreenEngine second;
    second.vars = e.vars;
    GameShared s2(second);
    HighScoreScreen table(second, s2);
    MenuScreen menu(second, s2);
    s2.setScreens(nullptr, &menu, nullptr, nullptr, &table);
    table.build();
    menu.build();
    FixedString name = table.record(1).name;
    EXPECT_STREQ(name.toNarrow(), "Round");
    EXPECT_EQ(table.record(1).value, 260000);
    EXPECT_EQ(table.record(4).value, 150000);
    menu.show();
    EXPECT_EQ(second.label(menu.shownButtons().front()), "continue");
}
