// The play screen on the real engine and the game's own data: levels started from the menu, played
// by a scripted player to a win and to a time-up, the tutorial talker, and the saved progress
// read back by a second start of the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "game/play/GameMessages.h"
#include "game/play/PlayRig.h"

using playtest::PlayRig;

namespace {

class PlayScreenReal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    // Each case starts as a fresh installation and leaves no settings behind.
    playtest::ScratchFiles scratch_;
};

// The headless window paces presents on the hand-driven clock; a frame lasts 8 to 17 ms of engine
// time, so frame budgets count the shortest.
constexpr int kSecond = 125;
constexpr int kMinute = 60 * kSecond;

bool playing(PlayRig& rig) { return rig.engine().getListener() == &rig.play(); }

// The scripted player's turn: close what covers the board, then walk toward food.
void playerTurn(PlayRig& rig) {
    if (!playing(rig)) return;
    if (playtest::dismissPanels(rig.play())) return;
    playtest::clickTowardFood(rig.play());
}

TEST_F(PlayScreenReal, NewGameStartsTheFirstMapPausedUntilTheFadeEnds) {
    PlayRig rig;
    rig.startFromMenu(MenuScreen::StartKind::NewGame);
    GameScreen& play = rig.play();
    ASSERT_EQ(rig.engine().getListener(), &play);
    EXPECT_EQ(play.levelNumber(), 1);
    EXPECT_TRUE(play.isLevelRunning());
    EXPECT_FALSE(play.isTutorialLevel());
    EXPECT_FALSE(play.isRandomLevel());
    EXPECT_TRUE(play.isPaused()) << "play waits for the fade-in";
    // The first map's own winning score, as its file says.
    ConfigStore* map1 = rig.engine().loadConfig(FixedString("map1"));
    ASSERT_NE(map1, nullptr);
    EXPECT_EQ(play.getLevel().getWinScore(), rig.engine().configGetInt(map1, FixedString("winScore")));
    EXPECT_GT(play.getLevel().getWinScore(), 0);
    // The clock starts full, at the map's own time.
    const float initTime = rig.engine().configGetFloat(map1, FixedString("initTime"));
    EXPECT_GT(initTime, 0.0f);
    EXPECT_FLOAT_EQ(play.getLevel().getTimeLeft(), initTime);
    rig.engine().releaseConfig(map1);
    // Map 1 has no tiles; its foods lie on free cells, none under a creature.
    EXPECT_TRUE(play.getTiles().empty());
    int shown = 0;
    for (const auto& food : play.getFood()) {
        if (!food->isVisible()) continue;
        ++shown;
        EXPECT_FALSE(food->getCell() == play.getPlayer()->getCell());
    }
    EXPECT_EQ(shown, play.getLevel().getFoodCount());
    EXPECT_GE(shown, 12);
    EXPECT_TRUE(play.getPlayer()->getCell() == (Cell{4, 4}));
    EXPECT_TRUE(play.getChomper()->getCell() == (Cell{0, 0}));

    // The first rules step shows the welcome tip; the fade's end gives input back, and the next
    // step finds the tip up and holds play.
    ASSERT_TRUE(rig.runUntil([&] { return play.getTipPanel().isActive(); }, 60));
    EXPECT_TRUE(play.getTipPanel().isUsed(kTipWelcome));
    ASSERT_TRUE(rig.runUntil([&] { return rig.engine().isInputEnabled(); }, 120));
    ASSERT_TRUE(rig.runUntil([&] { return play.isPaused(); }, 10));
    const float left = play.getLevel().getTimeLeft();
    rig.runUntil([] { return false; }, 30);
    EXPECT_FLOAT_EQ(play.getLevel().getTimeLeft(), left) << "the clock stands while a tip is up";
    play.onButtonUp(play.getTipPanel().getDoneButton());
    EXPECT_FALSE(play.isPaused());
    rig.runUntil([] { return false; }, 30);
    EXPECT_LT(play.getLevel().getTimeLeft(), left);
}

TEST_F(PlayScreenReal, AScriptedPlayerWinsTheFirstMapAndTheNextLevelIsSaved) {
    {
        PlayRig rig;
        rig.engine().setAutoDraw(false);
        rig.startFromMenu(MenuScreen::StartKind::NewGame);
        GameScreen& play = rig.play();
        // Song ends arrive on the music device's own clock and draw from the play screen's
        // generator, so a run is not the same every time: a lost level is retried as the menu's
        // retry does (more time, a lower winning score), a few times at most.
        bool won = false;
        for (int attempt = 0; attempt < 4 && !won; ++attempt) {
            if (attempt > 0) {
                // The lost level ends first (its food pops and its end are still on their way).
                rig.runUntil([&] { return rig.engine().getListener() == &rig.scoreboard(); }, 10 * kSecond,
                             [&] { playtest::dismissPanels(play); });
                play.activate();
                play.retryLevel();
            }
            rig.runUntil([&] { return play.isLevelComplete() || !play.isLevelRunning(); }, 2 * kMinute,
                         [&] { playerTurn(rig); });
            won = play.isLevelComplete();
        }
        ASSERT_TRUE(won) << "score " << play.getLevel().getLevelScore() << " of " << play.getLevel().getWinScore()
                         << ", time left " << play.getLevel().getTimeLeft();
        EXPECT_GT(play.getLevel().getTimeLeft(), 0.0f);
        EXPECT_TRUE(play.isLevelRunning()) << "a won level (not the game) keeps the level running";
        EXPECT_EQ(rig.scoreboard().mode(), ScoreboardScreen::kContinue);
        EXPECT_TRUE(play.getEffects().isRunning()) << "the exit holds play " << play.getEffects().getEffect() ;
        // The finale plays, the level's end fades the board out and hands over to the scoreboard.
        ASSERT_TRUE(rig.runUntil([&] { return play.getEffects().getEffect() == kEffectLevelComplete; }, 2 * kSecond));
        ASSERT_TRUE(rig.runUntil([&] { return rig.engine().getListener() == &rig.scoreboard(); }, 15 * kSecond));
        const int total = play.totalScore();
        EXPECT_GE(total, play.getLevel().getLevelScore()) << "time and chain bonuses are added";
        // Continue: the next map starts with the score carried over.
        ASSERT_TRUE(rig.runUntil([&] { return rig.engine().isInputEnabled(); }, 120));
        rig.scoreboard().onButtonUp(rig.scoreboard().continueButton());
        ASSERT_TRUE(rig.runUntil([&] { return playing(rig); }, 120));
        EXPECT_EQ(play.levelNumber(), 2);
        EXPECT_EQ(play.totalScore(), total);
        EXPECT_FALSE(play.getTiles().empty()) << "map 2 has walls";
        EXPECT_EQ(rig.engine().getVarInt(FixedString("maxLevel")), 1) << "map 1 does not raise maxLevel past 1";
        play.saveProgress();
        rig.shutdown();
    }
    // A second start reads what the first one saved.
    PlayRig again;
    EXPECT_EQ(again.engine().getVarInt(FixedString("level")), 2);
    EXPECT_EQ(again.engine().getVarInt(FixedString("gameMode")), 0);
    EXPECT_EQ(again.engine().getVarInt(FixedString("messageUsed20")), 1) << "the welcome tip was shown";
}

// A level is won once its goal is taken: a game closed during the win's animation or at the
// scoreboard after it continues at its next start from the next level, as the scoreboard's
// continue would have gone on; one closed in the middle of the first map has nothing to continue.
TEST_F(PlayScreenReal, AWonLevelCountsWhereverTheGameIsClosedAfterTheWin) {
    enum class ClosedAt { MidLevel, WinAnimation, Scoreboard };
    const struct {
        const char* name;
        ClosedAt at;
        int levelsOn;  // past the level played
    } cases[] = {
        {"closed in the middle of the first map", ClosedAt::MidLevel, 0},
        {"closed during the win's animation", ClosedAt::WinAnimation, 1},
        {"closed at the scoreboard after the win", ClosedAt::Scoreboard, 1},
    };
    for (const auto& c : cases) {
        playtest::ScratchFiles::removeAll();
        int played = 0;
        {
            PlayRig rig(1234, true);
            rig.engine().setAutoDraw(false);
            rig.startFromMenu(MenuScreen::StartKind::NewGame);
            GameScreen& play = rig.play();
            played = play.levelNumber();
            ASSERT_EQ(played, 1) << c.name;
            ASSERT_TRUE(rig.runUntil([&] { return rig.engine().isInputEnabled(); }, 120)) << c.name;
            if (c.at != ClosedAt::MidLevel) {
                play.takeGoal(*play.getPlayer());
                ASSERT_TRUE(play.isLevelComplete()) << c.name;
                ASSERT_EQ(rig.scoreboard().mode(), ScoreboardScreen::kContinue) << c.name;
            }
            if (c.at == ClosedAt::WinAnimation) {
                rig.runUntil([] { return false; }, 10);
                ASSERT_TRUE(playing(rig)) << c.name << ": the animation is still on";
            }
            if (c.at == ClosedAt::Scoreboard)
                ASSERT_TRUE(rig.runUntil([&] { return rig.engine().getListener() == &rig.scoreboard(); }, 15 * kSecond))
                    << c.name;
            play.saveProgress();
            rig.shutdown();
        }
        PlayRig again(1234, true);
        EXPECT_EQ(again.engine().getVarInt(FixedString("level")), played + c.levelsOn) << c.name;
        again.menu().show();
        ASSERT_TRUE(again.runUntil([&] { return again.engine().isInputEnabled(); }, 200)) << c.name;
        // The first map has nothing to continue; a later one is offered.
        const auto& shown = again.menu().shownButtons();
        const bool offered = std::find(shown.begin(), shown.end(), again.menu().button("continue")) != shown.end();
        EXPECT_EQ(offered, c.levelsOn > 0) << c.name;
        if (!offered) continue;
        again.startFromMenu(MenuScreen::StartKind::Continue);
        EXPECT_EQ(again.play().levelNumber(), played + c.levelsOn) << c.name;
    }
}

TEST_F(PlayScreenReal, TimeUpPopsTheFoodShowsGameOverAndSavesTheLevel) {
    {
        PlayRig rig;
        rig.engine().setAutoDraw(false);
        rig.engine().setVarInt(FixedString("level"), 3);
        rig.startFromMenu(MenuScreen::StartKind::Continue);
        GameScreen& play = rig.play();
        ASSERT_EQ(play.levelNumber(), 3);
        ASSERT_TRUE(rig.runUntil([&] { return rig.engine().isInputEnabled(); }, 120));
        play.getLevel().setTimeLeft(2.0f);
        // Nobody plays: time runs out.
        ASSERT_TRUE(rig.runUntil([&] { return !play.isLevelRunning(); }, 10 * kSecond,
                                 [&] { playtest::dismissPanels(play); }));
        EXPECT_LE(play.getLevel().getTimeLeft(), 0.0f);
        EXPECT_TRUE(play.isPaused());
        EXPECT_EQ(rig.scoreboard().mode(), ScoreboardScreen::kGameOver);
        EXPECT_EQ(rig.engine().getVarInt(FixedString("level")), 3);
        // The foods pop one after another, then the scoreboard follows the fade-out.
        ASSERT_TRUE(rig.runUntil([&] { return rig.engine().getListener() == &rig.scoreboard(); }, 5 * kSecond,
                                 [&] { playtest::dismissPanels(play); }));
        for (const auto& food : play.getFood()) EXPECT_FALSE(food->isVisible());
        play.saveProgress();
        rig.shutdown();
    }
    PlayRig again;
    EXPECT_EQ(again.engine().getVarInt(FixedString("level")), 3);
}

// Level 3 continued from the menu and played by nobody until its clock, set to two seconds once
// play has begun (after `first`), runs out; false when it does not get there.
bool level3RunsOutOfTime(PlayRig& rig, const std::function<void()>& first = {}) {
    rig.engine().setAutoDraw(false);
    rig.engine().setVarInt(FixedString("level"), 3);
    rig.startFromMenu(MenuScreen::StartKind::Continue);
    GameScreen& play = rig.play();
    if (play.levelNumber() != 3 || !rig.runUntil([&] { return rig.engine().isInputEnabled(); }, 120)) return false;
    if (first) first();
    play.getLevel().setTimeLeft(2.0f);
    return rig.runUntil([&] { return !play.isLevelRunning(); }, 10 * kSecond, [&] { playtest::dismissPanels(play); });
}

// A script that fills the schedule with commands (1,100 of them, each far in the future) leaves
// the game its own messages: the level's clock still runs out, its food still pops, the
// scoreboard still follows and the level reached is saved.
TEST_F(PlayScreenReal, AScheduleFilledByAScriptStillLetsTheLevelEndAndBeSaved) {
    {
        PlayRig rig;
        GameScreen& play = rig.play();
        ASSERT_TRUE(level3RunsOutOfTime(rig, [&] {
            for (int i = 0; i < 1100; ++i) rig.engine().executeCommand(FixedString("scheduleCommand 100000 echo x"));
        }));
        ASSERT_TRUE(rig.runUntil([&] { return rig.engine().getListener() == &rig.scoreboard(); }, 5 * kSecond,
                                 [&] { playtest::dismissPanels(play); }))
            << "the level's end never came";
        for (const auto& food : play.getFood()) EXPECT_FALSE(food->isVisible());
        EXPECT_TRUE(rig.engine().isScheduled(-1)) << "the script's commands still wait";
        play.saveProgress();
        rig.shutdown();
    }
    PlayRig again;
    EXPECT_EQ(again.engine().getVarInt(FixedString("level")), 3);
}

// Escape while the level ends (its food popping one after another) cannot leave for the menu,
// which would take the end's messages: it hurries the end instead, and the scoreboard follows
// the fade at once, not after the pops.
TEST_F(PlayScreenReal, EscapeDuringTheLevelsEndHurriesItToTheScoreboard) {
    PlayRig rig;
    GameScreen& play = rig.play();
    ASSERT_TRUE(level3RunsOutOfTime(rig));
    playtest::dismissPanels(play);
    ASSERT_TRUE(rig.engine().isScheduled(kMsgEndLevel));
    int shown = 0;
    for (const auto& food : play.getFood()) shown += food->isVisible() ? 1 : 0;
    ASSERT_GT(shown, 2) << "the pops are still on their way";
    play.onChar(27);
    EXPECT_NE(rig.engine().getListener(), &rig.menu());
    for (const auto& food : play.getFood()) EXPECT_FALSE(food->isVisible());
    EXPECT_FALSE(rig.engine().isScheduled(kMsgEndLevel));
    EXPECT_FALSE(rig.engine().isScheduled(kMsgPopFood));
    // The fade-out alone stands between the end and the scoreboard.
    ASSERT_TRUE(rig.runUntil([&] { return rig.engine().getListener() == &rig.scoreboard(); }, 2 * kSecond));
    EXPECT_EQ(rig.engine().getVarInt(FixedString("level")), 3);
}

// A damaged save naming a level past the last map continues from the last map, a real level.
TEST_F(PlayScreenReal, ASavedLevelPastTheLastMapContinuesFromTheLastMap) {
    {
        std::ofstream saved("user.cfg");
        saved << "level=25\nmaxLevel=25\ngameMode=0\n";
    }
    PlayRig rig;
    const int last = rig.engine().getVarInt(FixedString("mapCount"));
    ASSERT_GT(last, 1);
    EXPECT_EQ(rig.engine().getVarInt(FixedString("level")), last);
    EXPECT_EQ(rig.engine().getVarInt(FixedString("maxLevel")), last);
    rig.startFromMenu(MenuScreen::StartKind::Continue);
    GameScreen& play = rig.play();
    EXPECT_EQ(play.levelNumber(), last);
    EXPECT_GT(play.getLevel().getWinScore(), 0);
    EXPECT_FALSE(play.getTiles().empty()) << "the last map has walls";
    int shown = 0;
    for (const auto& food : play.getFood()) shown += food->isVisible() ? 1 : 0;
    EXPECT_GT(shown, 0);
}

TEST_F(PlayScreenReal, TheTutorialTalkerHoldsPlayUntilItsButton) {
    PlayRig rig;
    rig.startFromMenu(MenuScreen::StartKind::Tutorial);
    GameScreen& play = rig.play();
    EXPECT_TRUE(play.isTutorialLevel());
    EXPECT_EQ(play.levelNumber(), 1);
    EXPECT_TRUE(play.getTalker().isShown());
    EXPECT_FALSE(play.getTalker().getText().empty());
    EXPECT_FALSE(play.getLevel().isTimed()) << "the first tutorial map has no clock";
    ASSERT_TRUE(rig.runUntil([&] { return rig.engine().isInputEnabled(); }, 120));
    rig.runUntil([] { return false; }, 10);
    EXPECT_TRUE(play.isPaused()) << "the talker keeps play paused after the fade";
    EXPECT_FALSE(play.getTipPanel().isActive()) << "no tips on tutorial levels";
    play.onButtonUp(play.getTalker().getDoneButton());
    EXPECT_FALSE(play.getTalker().isShown());
    EXPECT_FALSE(play.isPaused());
    // Closing the game during a tutorial level saves level 1.
    rig.engine().setVarInt(FixedString("level"), 4);
    play.saveProgress();
    EXPECT_EQ(rig.engine().getVarInt(FixedString("level")), 1);
}

TEST_F(PlayScreenReal, RandomModeBuildsAWholeBoardWithWalls) {
    PlayRig rig;
    rig.startFromMenu(MenuScreen::StartKind::Random);
    GameScreen& play = rig.play();
    EXPECT_TRUE(play.isRandomLevel());
    // Level 1 of the random mode takes the base values alone.
    EXPECT_EQ(play.getLevel().getWinScore(), static_cast<int>(rig.engine().getVarFloat(FixedString("scoreBase"))));
    EXPECT_GT(play.getLevel().getWinScore(), 0);
    EXPECT_FALSE(play.getTiles().empty());
    EXPECT_FALSE(play.getBoard().hasUnreachableCell());
    for (const auto& tile : play.getTiles()) EXPECT_FALSE(tile->getCell() == (Cell{7, 7}));
    EXPECT_FALSE(play.getBoard().tileAt(play.getPlayer()->getCell()));
    EXPECT_FALSE(play.getBoard().tileAt(play.getChomper()->getCell()));
}

TEST_F(PlayScreenReal, EscapeLeavesForTheMenuWithTheLevelStillRunning) {
    PlayRig rig;
    rig.startFromMenu(MenuScreen::StartKind::NewGame);
    ASSERT_TRUE(rig.runUntil([&] { return rig.engine().isInputEnabled(); }, 120));
    rig.play().onChar(27);
    EXPECT_EQ(rig.engine().getListener(), &rig.menu());
    EXPECT_TRUE(rig.play().isLevelRunning());
    // A message posted to the board now reaches the menu, not the play screen.
    const int before = rig.play().getBite().getCount();
    rig.engine().postMessage(kMsgEndLevel, 0, 0.0f);
    rig.runUntil([] { return false; }, 5);
    EXPECT_EQ(rig.engine().getListener(), &rig.menu());
    EXPECT_EQ(rig.play().getBite().getCount(), before);
}

TEST_F(PlayScreenReal, AFrameOfPlayIsDrawnAndKeptForReview) {
    PlayRig rig;
    rig.startFromMenu(MenuScreen::StartKind::NewGame);
    GameScreen& play = rig.play();
    rig.runUntil([] { return false; }, 90, [&] { playerTurn(rig); });
    const std::string path = std::string(PELMO_BINARY_DIR) + "/play_frame.ppm";
    ASSERT_TRUE(playtest::saveLastFrame(path));
    EXPECT_TRUE(play.isLevelRunning());
}

}  // namespace
