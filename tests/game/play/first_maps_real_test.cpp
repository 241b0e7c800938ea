// The first maps and the first random levels as the game's data authors them, played by modest
// scripted players on the real engine: a player who keeps eating reaches the winning score before
// the clock runs out, although the chomper eats food on its way.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/play/PlayRig.h"

using playtest::PlayRig;

namespace {

// Each frame is stretched by a fortieth of a second of the rig's engine time, as a slow machine
// draws them, so a whole level plays in few frames; the rules still run in their fixed steps.
constexpr double kStretch = 1.0 / 40.0;

enum class Player { Nearest, Chains };

struct MapRun {
    bool random;
    int level;
    Player player;
    uint32_t seed;
};

void PrintTo(const MapRun& r, std::ostream* os) {
    *os << (r.random ? "random level " : "map ") << r.level << ", seed " << r.seed;
}

class FirstMaps : public ::testing::TestWithParam<MapRun> {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    playtest::ScratchFiles scratch_;
};

TEST_P(FirstMaps, AModestScriptedPlayerWinsBeforeTheClockRunsOut) {
    const MapRun run = GetParam();
    // Every tip counts as seen: the player meets them on the first map, and they only pause play.
    PlayRig rig(run.seed, true);
    rig.engine().setAutoDraw(false);
    rig.startFromMenu(run.random ? MenuScreen::StartKind::Random : MenuScreen::StartKind::NewGame);
    GameScreen& play = rig.play();
    while (play.levelNumber() < run.level) {
        play.activate();
        play.nextLevel();
    }
    ASSERT_FALSE(play.isTutorialLevel());
    ASSERT_EQ(play.levelNumber(), run.level);
    const LevelRecord& level = play.getLevel();
    ASSERT_EQ(level.isRandomMode(), run.random);
    ASSERT_TRUE(level.isTimed());
    const int startFood = level.getFoodCount();
    int emptyFrames = 0;
    auto visibleFood = [&] {
        int n = 0;
        for (const auto& food : play.getFood()) n += food->isVisible() ? 1 : 0;
        return n;
    };
    rig.runUntil([&] { return play.isLevelComplete() || !play.isLevelRunning(); },
                 static_cast<int>((level.getInitTime() + 10.0f) / kStretch), [&] {
                     rig.clock().advanceSeconds(kStretch);
                     if (rig.engine().getListener() != &play) return;
                     if (level.getLevelScore() < level.getWinScore() && visibleFood() == 0) ++emptyFrames;
                     if (playtest::dismissPanels(play)) return;
                     if (run.player == Player::Nearest)
                         playtest::clickNearestFood(play);
                     else
                         playtest::clickTowardFood(play);
                 });
    const std::string what = std::string(run.random ? "random level " : "map ") + std::to_string(run.level) +
                             ", seed " + std::to_string(run.seed) + ", starting food " + std::to_string(startFood);
    EXPECT_TRUE(play.isLevelComplete()) << what << ": score " << level.getLevelScore() << " of "
                                        << level.getWinScore() << ", time left " << level.getTimeLeft()
                                        << ", food left " << visibleFood();
    EXPECT_GT(level.getTimeLeft(), 0.0f) << what;
    EXPECT_EQ(emptyFrames, 0) << what << ": frames with no food on the board";
}

std::string runName(const ::testing::TestParamInfo<MapRun>& info) {
    const MapRun& r = info.param;
    return std::string(r.random ? "Random" : "Map") + std::to_string(r.level) +
           (r.player == Player::Nearest ? "Nearest" : "Chains") + "Seed" + std::to_string(r.seed);
}

// Several seeds of the play screen's generator (the boards' food, the chomper's walks): the first
// maps and the first random level with the weakest player, the next random levels with the
// tutorial's player. Each of these runs found the board bare before its winning score when the
// levels started with six foods.
INSTANTIATE_TEST_SUITE_P(
    EarlyLevels, FirstMaps,
    ::testing::Values(MapRun{false, 1, Player::Nearest, 77}, MapRun{false, 1, Player::Nearest, 2024},
                      MapRun{false, 2, Player::Nearest, 11}, MapRun{false, 3, Player::Nearest, 2024},
                      MapRun{true, 1, Player::Nearest, 5}, MapRun{true, 1, Player::Nearest, 11},
                      MapRun{true, 1, Player::Nearest, 2024}, MapRun{true, 2, Player::Chains, 11},
                      MapRun{true, 3, Player::Chains, 1}, MapRun{true, 3, Player::Chains, 77},
                      MapRun{true, 4, Player::Chains, 77}),
    runName);

}  // namespace
