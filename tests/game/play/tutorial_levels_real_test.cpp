// The tutorial levels as the game's data authors them, played by the scripted player on the real
// engine: a player who keeps eating wins each of them, whatever the chomper eats meanwhile (food it
// eats is not replaced; only the player's bites bring new food).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "game/play/PlayRig.h"

using playtest::PlayRig;

namespace {

// A frame lasts at least 8 ms of the rig's engine time.
constexpr int kSecond = 125;

struct TutorialRun {
    int level;
    uint32_t seed;
};

class TutorialLevels : public ::testing::TestWithParam<TutorialRun> {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    playtest::ScratchFiles scratch_;
};

TEST_P(TutorialLevels, AScriptedPlayerWhoKeepsEatingWins) {
    const TutorialRun run = GetParam();
    PlayRig rig(run.seed);
    rig.engine().setAutoDraw(false);
    rig.startFromMenu(MenuScreen::StartKind::Tutorial);
    GameScreen& play = rig.play();
    // Later tutorial levels are reached as the scoreboard's continue reaches them.
    while (play.levelNumber() < run.level) {
        play.activate();
        play.nextLevel();
    }
    ASSERT_TRUE(play.isTutorialLevel());
    ASSERT_EQ(play.levelNumber(), run.level);
    const LevelRecord& level = play.getLevel();
    // Untimed levels get as long as the longest timed one.
    const float seconds = level.isTimed() ? level.getInitTime() : 150.0f;
    auto visibleFood = [&] {
        int n = 0;
        for (const auto& food : play.getFood()) n += food->isVisible() ? 1 : 0;
        return n;
    };
    rig.runUntil([&] { return play.isLevelComplete() || !play.isLevelRunning(); },
                 static_cast<int>((seconds + 10.0f) * kSecond), [&] {
                     if (rig.engine().getListener() != &play) return;
                     if (playtest::dismissPanels(play)) return;
                     playtest::clickTowardFood(play);
                 });
    EXPECT_TRUE(play.isLevelComplete()) << "tutorial " << run.level << ", seed " << run.seed << ": score "
                                        << level.getLevelScore() << " of " << level.getWinScore() << ", time left "
                                        << level.getTimeLeft() << ", food left " << visibleFood();
    if (level.isTimed()) EXPECT_GT(level.getTimeLeft(), 0.0f) << "tutorial " << run.level << ", seed " << run.seed;
}

std::string runName(const ::testing::TestParamInfo<TutorialRun>& info) {
    return "Tutorial" + std::to_string(info.param.level) + "Seed" + std::to_string(info.param.seed);
}

// Several seeds of the play screen's generator: the boards' food, the chomper's walks and the songs
// differ from run to run.
INSTANTIATE_TEST_SUITE_P(EachTutorialLevel, TutorialLevels,
                         ::testing::Values(TutorialRun{1, 11}, TutorialRun{1, 2024}, TutorialRun{2, 11},
                                           TutorialRun{2, 2024}, TutorialRun{3, 1}, TutorialRun{3, 5},
                                           TutorialRun{3, 11}, TutorialRun{3, 77}, TutorialRun{3, 2024}),
                         runName);

}  // namespace
