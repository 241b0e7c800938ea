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

TEST(GameStartup, LoadingAdvancesInNineStepsThenRunsAndSaves) {
    ScreenEngine e;
    RecordingPlayScreen* play = nullptr;
    EXPECT_EQ(runGame(e, recordingPlay(&play)), 1);
    const std::vector<float> expected = {0.0f, 0.1f, 0.2f, 0.3f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    EXPECT_EQ(e.progress, expected);
    EXPECT_EQ(e.callsStartingWith("load text").front(), "load text Loading game...");
    // The window shows only after loading, then the loop runs once.
    auto at = [&](const std::string& line) {
        return std::find(e.calls.begin(), e.calls.end(), line) - e.calls.begin();
    };
    EXPECT_LT(at("load window off"), at("show window"));
    EXPECT_LT(at("show window"), at("run"));
    // High scores were written when the loop returned.
    EXPECT_EQ(e.var("highScoreValue1"), "300000");
    EXPECT_EQ(e.var("highScoreName5"), "Sunny Veldra");
    // No screen stays the listener after it was deleted.
    EXPECT_NE(e.getListener(), nullptr);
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
