// The play screen's rules one by one on the real engine and the game's data: clicks, the clock and
// its music, the chomper's loop sound, bites and banners, awards, the catch, the goal, messages,
// tips and the talker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/facade/EngineState.h"
#include "engine/scene/Sprite.h"
#include "engine/sound/Sound.h"
#include "engine/text/TextNode.h"
#include "game/board/BoardProjection.h"
#include "game/play/GameMessages.h"
#include "game/play/PlayRig.h"
#include "platform/Backend.h"

using playtest::PlayRig;
using playtest::ScratchFiles;

namespace {

constexpr int kSecond = 125;  // frames in a second of engine time, counting the shortest frame

class PlayRules : public ::testing::Test {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
        fresh(true);
    }
    void TearDown() override { rig_.reset(); }
    // One engine at a time: the old rig goes before the new one starts.
    void fresh(bool tipsSeen) {
        rig_.reset();
        // The last rig's settings file would carry its tips over.
        ScratchFiles::removeAll();
        rig_ = std::make_unique<PlayRig>(1234, tipsSeen);
    }

    // A level started from the menu, past its fade and its first tip, with play running.
    GameScreen& startPlaying(MenuScreen::StartKind kind = MenuScreen::StartKind::NewGame, int level = 0) {
        if (level > 0) rig_->engine().setVarInt(FixedString("level"), level);
        rig_->startFromMenu(kind);
        GameScreen& play = rig_->play();
        rig_->runUntil([&] { return rig_->engine().isInputEnabled() && !play.getTalker().isShown() && !play.isPaused(); },
                       3 * kSecond, [&] { playtest::dismissPanels(play); });
        return play;
    }
    Engine& engine() { return rig_->engine(); }
    // Clicks the middle of a cell.
    void click(GameScreen& play, Cell cell) {
        const ScreenPoint p = cellScreenPoint(cell);
        play.onLeftButtonDown(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    // Puts a hidden food item of kind 0 on a cell, ready to eat.
    FoodItem& foodOn(GameScreen& play, Cell cell, int index) {
        FoodItem& food = *play.getFood()[static_cast<size_t>(index)];
        food.setKind(0);
        food.setCell(cell);
        food.show();
        engine().nodeStopAnim(food.getSprite());
        return food;
    }
    void hideAllFood(GameScreen& play) {
        for (const auto& food : play.getFood()) food->hide();
    }

    // Declared first, so it goes last: after the rig has written its settings.
    playtest::ScratchFiles scratch_;
    std::unique_ptr<PlayRig> rig_;
};

TEST_F(PlayRules, OnlyTheFirstClickOfAFixedStepIsTaken) {
    GameScreen& play = startPlaying();
    Glorper& player = *play.getPlayer();
    player.setCell(4, 4);
    player.stop();
    player.clearRoute();
    player.resetTarget();
    play.updateRules();
    click(play, {4, 8});
    click(play, {0, 4});
    EXPECT_TRUE(player.getTarget() == (Cell{4, 8}));
    EXPECT_NE(engine().shapeGetVisible(play.getGoalMarker()), 0.0f);
    play.updateRules();
    click(play, {0, 4});
    EXPECT_TRUE(player.getTarget() == (Cell{0, 4})) << "the next step takes a click again";
}

TEST_F(PlayRules, ClicksThatChangeNothing) {
    GameScreen& play = startPlaying();
    Glorper& player = *play.getPlayer();
    struct Case {
        const char* name;
        Cell cell;
        bool paused;
        bool autoFeed;
    } cases[] = {
        {"the player's own cell", {4, 4}, false, false},
        {"the player's target", {6, 4}, false, false},
        {"while paused", {0, 0}, true, false},
        {"while fed by the frenzy", {0, 0}, false, true},
    };
    for (const Case& c : cases) {
        player.stop();
        player.clearRoute();
        player.setCell(4, 4);
        player.setTarget({6, 4});
        engine().shapeSetVisible(play.getGoalMarker(), 0.0f);
        if (c.autoFeed) {
            play.getBonus(6)->startEffect();
            player.setAutoFeed(true);
        }
        play.updateRules();
        if (c.paused) play.pause();
        const Cell target = player.getTarget();
        click(play, c.cell);
        EXPECT_TRUE(player.getTarget() == target) << c.name;
        EXPECT_EQ(engine().shapeGetVisible(play.getGoalMarker()), 0.0f) << c.name;
        play.resume();
        player.setAutoFeed(false);
    }
}

TEST_F(PlayRules, TheClockRunsOnStepsAndTheFranticMusicStartsOnce) {
    GameScreen& play = startPlaying();
    play.getLevel().setTimeLeft(11.2f);
    const float step = engine().getStepTime();
    play.updateRules();
    EXPECT_FLOAT_EQ(play.getLevel().getTimeLeft(), 11.2f - step);
    EXPECT_NE(engine().musicGetCurrent(), play.getFrantic()) << "above 11 s the song plays on";
    for (int i = 0; i < 6; ++i) play.updateRules();
    EXPECT_LE(play.getLevel().getTimeLeft(), 11.0f);
    EXPECT_EQ(engine().musicGetCurrent(), play.getFrantic());
    play.updateRules();
    EXPECT_EQ(engine().musicGetCurrent(), play.getFrantic());
}

TEST_F(PlayRules, AnUntimedLevelNeverCountsDown) {
    GameScreen& play = startPlaying(MenuScreen::StartKind::Tutorial);
    ASSERT_FALSE(play.getLevel().isTimed());
    const float before = play.getLevel().getTimeLeft();
    for (int i = 0; i < 50; ++i) play.updateRules();
    EXPECT_FLOAT_EQ(play.getLevel().getTimeLeft(), before);
    EXPECT_TRUE(play.isLevelRunning());
    EXPECT_NE(engine().musicGetCurrent(), play.getFrantic());
}

// A level without a clock says nowhere that it has one: no clock bar, no talk of a clock, and
// at its end no time-bonus line, whose 0 would read as a speed that earned nothing. A level with a
// clock shows all three, and its time bonus counts in the total.
TEST_F(PlayRules, OnlyALevelWithAClockShowsOne) {
    struct Case {
        const char* name;
        MenuScreen::StartKind kind;
        int level;
        bool timed;
    } cases[] = {
        {"tutorial 1", MenuScreen::StartKind::Tutorial, 1, false},
        {"tutorial 2", MenuScreen::StartKind::Tutorial, 2, true},
        {"tutorial 3", MenuScreen::StartKind::Tutorial, 3, true},
        {"map 1", MenuScreen::StartKind::NewGame, 1, true},
    };
    for (const Case& c : cases) {
        fresh(true);
        GameScreen& play = startPlaying(c.kind);
        if (c.level > 1) {
            play.setLevelNumber(c.level - 1);
            play.nextLevel();
        }
        ASSERT_EQ(play.getLevel().isTimed(), c.timed) << c.name;
        EXPECT_EQ(engine().shapeGetVisible(play.getTimeMeter().getBase()) != 0.0f, c.timed) << c.name;
        if (c.kind == MenuScreen::StartKind::Tutorial) {
            FixedString key;
            key.format("tutorial%d", c.level);
            const std::string talk = engine().getVarString(key).toNarrow();
            if (!c.timed) EXPECT_EQ(talk.find("clock"), std::string::npos) << c.name << ": " << talk;
        }
        play.getLevel().setTimeLeft(c.timed ? 30.5f : kUntimed);
        const int total = play.totalScore();
        play.endLevel();
        ScoreboardScreen& board = rig_->scoreboard();
        EXPECT_EQ(engine().shapeGetVisible(board.timeBonusText()) != 0.0f, c.timed) << c.name;
        EXPECT_EQ(engine().shapeGetVisible(board.timeBonusLabel()) != 0.0f, c.timed) << c.name;
        const int timeBonus = c.timed ? 30 * play.getLevel().getTimeBonus() : 0;
        if (c.timed) EXPECT_GT(timeBonus, 0) << c.name;
        EXPECT_EQ(play.totalScore(), total + timeBonus + play.getLevel().chainBonusPoints(play.getFoodsEaten()))
            << c.name;
    }
}

TEST_F(PlayRules, TheChomperLoopIsLouderTheCloserTheChomper) {
    GameScreen& play = startPlaying();
    Sound* loop = play.getSound(kSndChomperLoop);
    struct Case {
        const char* name;
        Cell player, chomper;
        float volume;
    } cases[] = {
        {"same cell", {4, 4}, {4, 4}, 1.0f},
        {"one board edge apart", {0, 0}, {8, 0}, 0.5f},
        {"along the other edge", {0, 8}, {0, 0}, 0.5f},
    };
    for (const Case& c : cases) {
        play.getPlayer()->setCell(c.player);
        play.getChomper()->setCell(c.chomper);
        play.getChomper()->stop();
        play.getPlayer()->stop();
        play.updateRules();
        EXPECT_NEAR(engine().soundGetVolume(loop), c.volume, 1e-3f) << c.name;
    }
}

TEST_F(PlayRules, TheChomperLoopPlaysLoopingFromTheLevelStart) {
    GameScreen& play = startPlaying();
    Sound* loop = play.getSound(kSndChomperLoop);
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(engine().soundGetLooping(loop));
    ASSERT_TRUE(engine().soundIsAvailable()) << "the headless audio clock stands in for a sound card";
    EXPECT_TRUE(engine().soundIsPlaying(loop));
    // A looping play keeps its voice going past the sound's end until it is stopped.
    platform::Mixer* mixer = engine().state().soundDevice_.mixer();
    ASSERT_NE(mixer, nullptr);
    ASSERT_GT(loop->voiceCount(), 0);
    EXPECT_EQ(mixer->status(loop->voice(0)), platform::kVoicePlaying | platform::kVoiceLooping);
}

TEST_F(PlayRules, AFoodEatenGrowsTheBiteAndTheWalkEndScoresIt) {
    GameScreen& play = startPlaying();
    hideAllFood(play);
    play.getLevel().setLevelScore(100);
    Glorper& player = *play.getPlayer();
    // The points of the kind placed: an eaten item is used again for the food it spawns, of
    // whatever kind that draws.
    int points = 0;
    for (int i = 0; i < 5; ++i) {
        const Cell cell{i, 0};
        points = foodOn(play, cell, i).getPoints();
        play.eatAt(cell, player);
    }
    EXPECT_EQ(play.getBite().getCount(), 5);
    EXPECT_EQ(play.getBite().getPoints(), 5 * points);
    const float factor = play.getLevel().getChainFactor();
    EXPECT_EQ(play.getLevel().getShownScore(), static_cast<int>(static_cast<float>(25 * points) * factor + 100.0f));
    // Each food eaten spawned another.
    int shown = 0;
    for (const auto& food : play.getFood()) shown += food->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 5);
    const int total = play.totalScore();
    // A bite never scores less than its foods' points, whatever the chain factor.
    const int gain = std::max(static_cast<int>(static_cast<float>(5 * points) * factor * 5.0f), 5 * points);
    // While the walk runs, the meter's band shows what the walk's end will score.
    play.updateRules();
    EXPECT_FLOAT_EQ(play.getScoreMeter().getTrail(), play.getLevel().scoreFraction(100 + gain));
    engine().shapeSetVisible(play.getGoalMarker(), 1.0f);
    play.onMessage(kMsgCreatureArrived, 1);
    EXPECT_EQ(play.getLevel().getLevelScore(), 100 + gain);
    EXPECT_EQ(play.getLevel().getShownScore(), 100 + gain);
    EXPECT_EQ(play.totalScore(), total + gain);
    EXPECT_EQ(play.getFoodsEaten(), 5);
    EXPECT_EQ(play.getBite().getCount(), 0);
    EXPECT_EQ(engine().shapeGetVisible(play.getGoalMarker()), 0.0f);
    // The banner says what the walk earned against its five foods eaten one at a time.
    const int tenths = static_cast<int>(10LL * gain / (5 * points));
    char banner[40];
    if (tenths % 10 == 0) std::snprintf(banner, sizeof banner, "%dX MULTIGLORP!", tenths / 10);
    else std::snprintf(banner, sizeof banner, "%d.%dX MULTIGLORP!", tenths / 10, tenths % 10);
    EXPECT_STREQ(engine().textGetText(play.getChainText()).toNarrow(), banner);
    EXPECT_GT(gain, 5 * points) << "the chain pays more than its foods eaten one at a time";
    // The chomper's arrival (parameter 0) scores nothing.
    foodOn(play, {8, 8}, 10);
    play.eatAt({8, 8}, player);
    play.onMessage(kMsgCreatureArrived, 0);
    EXPECT_EQ(play.getBite().getCount(), 1);
}

// Each food's popup says what it adds to the walk's pay, so the popups of a walk add up to what
// the score gains when the walk ends: at its last cell, on a hurried walk, and when it ends on the
// star, which ends the level too.
TEST_F(PlayRules, TheFoodPopupsOfAWalkAddUpToWhatTheScoreGains) {
    struct Case {
        const char* name;
        bool hurried;
        bool onTheStar;
    } cases[] = {
        {"a walk's end", false, false},
        {"a hurried walk", true, false},
        {"a walk to the star", false, true},
    };
    for (const Case& c : cases) {
        fresh(true);
        GameScreen& play = startPlaying();
        hideAllFood(play);
        Glorper& player = *play.getPlayer();
        player.setHurried(c.hurried);
        const int level = play.getLevel().getLevelScore();
        const int total = play.totalScore();
        int popups = 0, points = 0;
        for (int i = 0; i < 4; ++i) {
            FoodItem& food = foodOn(play, {i, 0}, i);
            points += food.getPoints();
            play.eatAt({i, 0}, player);
            popups += std::stoi(engine().textGetText(food.getPointsText()).toNarrow());
        }
        if (c.onTheStar) {
            BonusItem* goal = play.getBonus(kGoalBonus);
            goal->setCell({6, 6});
            goal->show();
            play.eatAt({6, 6}, player);
            ASSERT_TRUE(play.isLevelComplete()) << c.name;
        } else {
            play.onMessage(kMsgCreatureArrived, 1);
        }
        EXPECT_GT(popups, points) << c.name << ": the popups show that the chain pays more";
        EXPECT_EQ(play.getLevel().getLevelScore() - level, popups) << c.name;
        EXPECT_EQ(play.totalScore() - total, popups) << c.name;
        EXPECT_EQ(play.getBite().getCount(), 0) << c.name;
    }
}

// The frenzy's hint tells what the frenzy pays: everything eaten meanwhile is one bite, scored at
// the first walk end after it, at the plain rate.
TEST_F(PlayRules, TheFeedingFrenzyHintSaysHowItsFeastIsPaid) {
    const std::string hint = engine().getVarString(FixedString("talkMessage8")).toNarrow();
    EXPECT_NE(hint.find("Feeding Frenzy"), std::string::npos) << hint;
    EXPECT_NE(hint.find("one giant bite"), std::string::npos) << hint;
    EXPECT_EQ(hint.find("double"), std::string::npos) << "the feast is not paid twice: " << hint;

    GameScreen& play = startPlaying();
    hideAllFood(play);
    Glorper& player = *play.getPlayer();
    play.activateBonus(6, player);
    ASSERT_TRUE(player.isAutoFeed());
    const int before = play.getLevel().getLevelScore();
    int points = 0;
    for (int i = 0; i < 3; ++i) {
        // Read before the bite: an eaten item comes back at once as new food of another kind.
        points = foodOn(play, {i, 0}, i).getPoints();
        play.eatAt({i, 0}, player);
        play.onMessage(kMsgCreatureArrived, 1);
    }
    EXPECT_EQ(play.getBite().getCount(), 3) << "the bite grows across the frenzy's walks";
    EXPECT_EQ(play.getLevel().getLevelScore(), before);
    // The frenzy runs out (as its bonus's expiry does), and the next walk end pays the bite.
    player.setAutoFeed(false);
    play.onMessage(kMsgCreatureArrived, 1);
    const float factor = play.getLevel().getChainFactor();
    const int plain = std::max(static_cast<int>(static_cast<float>(3 * points) * factor * 3.0f), 3 * points);
    EXPECT_EQ(play.getLevel().getLevelScore(), before + plain);
}

TEST_F(PlayRules, TheChomperEatsFoodWithoutScoring) {
    GameScreen& play = startPlaying();
    const int score = play.getLevel().getLevelScore();
    FoodItem& food = *play.getFood()[0];
    ASSERT_TRUE(food.isVisible());
    // Food still growing in cannot be eaten yet.
    engine().nodeStopAnim(food.getSprite());
    const Cell cell = food.getCell();
    play.eatAt(cell, *play.getChomper());
    EXPECT_FALSE(food.isVisible());
    EXPECT_EQ(play.getBite().getCount(), 0);
    EXPECT_EQ(play.getLevel().getLevelScore(), score);
}

int foodOnTheBoard(const GameScreen& play) {
    int n = 0;
    for (const auto& food : play.getFood()) n += food->isVisible() ? 1 : 0;
    return n;
}

void chomperEatsOne(Engine& engine, GameScreen& play) {
    for (const auto& food : play.getFood())
        if (food->isVisible()) {
            // Food still growing in cannot be eaten yet.
            engine.nodeStopAnim(food->getSprite());
            play.eatAt(food->getCell(), *play.getChomper());
            return;
        }
}

// The chomper's meals grow back elsewhere once the board holds less than half of the food the
// level starts with, so no player finds a bare board; on a level without a clock, which only the
// player can end, every meal grows back.
TEST_F(PlayRules, TheChompersMealsGrowBackWhereTheBoardWouldRunLow) {
    GameScreen& timed = startPlaying();
    ASSERT_TRUE(timed.getLevel().isTimed());
    const int full = timed.getLevel().getFoodCount();
    ASSERT_EQ(foodOnTheBoard(timed), full);
    chomperEatsOne(engine(), timed);
    EXPECT_EQ(foodOnTheBoard(timed), full - 1) << "a full board does not grow the meal back";
    for (int i = 0; i < full; ++i) chomperEatsOne(engine(), timed);
    EXPECT_EQ(foodOnTheBoard(timed), (full + 1) / 2) << "the board holds half its food at the least";

    fresh(true);
    GameScreen& untimed = startPlaying(MenuScreen::StartKind::Tutorial);
    ASSERT_FALSE(untimed.getLevel().isTimed());
    const int start = foodOnTheBoard(untimed);
    ASSERT_GT(start, 0);
    for (int i = 0; i < 2 * start; ++i) chomperEatsOne(engine(), untimed);
    EXPECT_EQ(foodOnTheBoard(untimed), start) << "without a clock every meal grows back";
}

TEST_F(PlayRules, ReachingTheWinningScoreOffersTheGoal) {
    GameScreen& play = startPlaying();
    hideAllFood(play);
    play.getLevel().setLevelScore(play.getLevel().getWinScore());
    foodOn(play, {1, 1}, 0);
    play.eatAt({1, 1}, *play.getPlayer());
    BonusItem* goal = play.getBonus(kGoalBonus);
    EXPECT_TRUE(goal->isVisible());
    // The chomper never takes the goal.
    play.eatAt(goal->getCell(), *play.getChomper());
    EXPECT_TRUE(goal->isVisible());
    EXPECT_FALSE(play.isLevelComplete());
}

// The goal taken starts its ten seconds of effect; the next level offers its own goal at once all
// the same, and no other bonus of the level before runs on either.
TEST_F(PlayRules, TheNextLevelOffersItsGoalAsSoonAsItsScoreIsReached) {
    GameScreen& play = startPlaying();
    hideAllFood(play);
    play.getLevel().setLevelScore(play.getLevel().getWinScore());
    foodOn(play, {1, 1}, 0);
    play.eatAt({1, 1}, *play.getPlayer());
    BonusItem* goal = play.getBonus(kGoalBonus);
    ASSERT_TRUE(goal->isVisible());
    play.getBonus(0)->startEffect();
    play.eatAt(goal->getCell(), *play.getPlayer());
    ASSERT_TRUE(play.isLevelComplete());
    ASSERT_TRUE(goal->isBusy());
    play.nextLevel();
    for (int i = 0; i < kBonusSlots; ++i) EXPECT_FALSE(play.getBonus(i)->isBusy()) << "bonus " << i;
    hideAllFood(play);
    play.getLevel().setLevelScore(play.getLevel().getWinScore());
    foodOn(play, {1, 1}, 0);
    play.eatAt({1, 1}, *play.getPlayer());
    EXPECT_TRUE(goal->isVisible());
}

TEST_F(PlayRules, ACatchCostsPointsNeverBelowZeroAndLosesTheBite) {
    GameScreen& play = startPlaying();
    // The first map's catch, as its file says.
    const int points = play.getLevel().getChomperPoints();
    ASSERT_GT(points, 1);
    struct Case {
        const char* name;
        int score;
        int expected;
    } cases[] = {
        {"score below the chomper's points", points / 2, 0},
        {"score above", 500, 500 - points},
    };
    for (const Case& c : cases) {
        Glorper& player = *play.getPlayer();
        Chomper& chomper = *play.getChomper();
        player.stop();
        chomper.stop();
        player.setCell(3, 3);
        chomper.setCell(3, 3);
        play.getLevel().setLevelScore(c.score);
        hideAllFood(play);
        foodOn(play, {2, 2}, 0);
        play.eatAt({2, 2}, player);
        ASSERT_EQ(play.getBite().getCount(), 1);
        play.checkCatch();
        EXPECT_EQ(play.getLevel().getLevelScore(), c.expected) << c.name;
        EXPECT_EQ(play.getLevel().getShownScore(), c.expected) << c.name;
        EXPECT_EQ(play.getBite().getCount(), 0) << c.name;
        EXPECT_TRUE(player.isWarping()) << c.name;
        EXPECT_TRUE(player.isResumeAfterWarp()) << c.name;
        rig_->runUntil([&] { return !player.isWarping(); }, 2 * kSecond, [&] { playtest::dismissPanels(play); });
        EXPECT_GE(Board::cellDistance(player.getCell(), {3, 3}), 5) << c.name;
    }
}

TEST_F(PlayRules, NoCatchWhileThePlayerRunsUnderABonus) {
    GameScreen& play = startPlaying();
    Glorper& player = *play.getPlayer();
    player.setCell(3, 3);
    play.getChomper()->setCell(3, 3);
    player.setHurried(true);
    play.getLevel().setLevelScore(200);
    play.checkCatch();
    EXPECT_EQ(play.getLevel().getLevelScore(), 200);
    EXPECT_FALSE(player.isWarping());
}

TEST_F(PlayRules, TheGoalWinsTheLevelOrOnTheLastMapTheGame) {
    struct Case {
        const char* name;
        int level;
        MenuScreen::StartKind kind;
        int mode;
        int maxLevel;
        bool running;
    } cases[] = {
        {"map 19", 19, MenuScreen::StartKind::Continue, ScoreboardScreen::kContinue, 19, true},
        {"map 20 of 20", 20, MenuScreen::StartKind::Continue, ScoreboardScreen::kGameWon, 20, false},
    };
    for (const Case& c : cases) {
        fresh(true);
        GameScreen& play = startPlaying(c.kind, c.level);
        ASSERT_EQ(play.levelNumber(), c.level) << c.name;
        play.activateBonus(kGoalBonus, *play.getPlayer());
        EXPECT_TRUE(play.isLevelComplete()) << c.name;
        EXPECT_EQ(rig_->scoreboard().mode(), c.mode) << c.name;
        EXPECT_EQ(engine().getVarInt(FixedString("maxLevel")), c.maxLevel) << c.name;
        EXPECT_EQ(play.isLevelRunning(), c.running) << c.name;
        EXPECT_TRUE(play.getEffects().isRunning()) << c.name;
    }
}

TEST_F(PlayRules, ARandomLevelWonLeavesMaxLevelAlone) {
    GameScreen& play = startPlaying(MenuScreen::StartKind::Random);
    play.activateBonus(kGoalBonus, *play.getPlayer());
    EXPECT_EQ(engine().getVarInt(FixedString("maxLevel")), 1);
    EXPECT_EQ(rig_->scoreboard().mode(), ScoreboardScreen::kContinue);
}

TEST_F(PlayRules, MessagesReachTheirOperations) {
    fresh(false);
    GameScreen& play = startPlaying();
    hideAllFood(play);
    auto shown = [&] {
        int n = 0;
        for (const auto& food : play.getFood()) n += food->isVisible() ? 1 : 0;
        return n;
    };
    play.onMessage(kMsgSpawnFood, 0);
    EXPECT_EQ(shown(), 1) << "501 spawns a food";
    const int score = play.getLevel().getLevelScore();
    play.onMessage(kMsgCreatureStep, 1);
    EXPECT_EQ(play.getLevel().getLevelScore(), score) << "503 changes nothing";
    EXPECT_EQ(shown(), 1);
    int index = 0;
    while (!play.getFood()[static_cast<size_t>(index)]->isVisible()) ++index;
    play.onMessage(kMsgPopFood, index);
    EXPECT_EQ(shown(), 0) << "504 pops the food";
    play.onMessage(kMsgPopFood, 5000);  // an index past the list is ignored
    play.onMessage(kMsgTitleLogo, 0);   // another screen's message goes to the effects, unchanged
    EXPECT_FALSE(play.getEffects().isRunning());
    play.onMessage(kMsgChomperBounce, 0);
    EXPECT_TRUE(play.getTipPanel().isUsed(kTipChomperLeap)) << "508 shows tip 14";
    EXPECT_TRUE(play.isPaused());
    // An effect's end of any kind but the finale does not end the level.
    play.onMessage(kMsgEffectDone, 3);
    play.onButtonUp(play.getTipPanel().getDoneButton());
    rig_->runUntil([] { return false; }, 2 * kSecond);
    EXPECT_EQ(engine().getListener(), &play);
    // The finale's end does.
    play.onMessage(kMsgEffectDone, 8);
    EXPECT_TRUE(rig_->runUntil([&] { return engine().getListener() == &rig_->scoreboard(); }, 2 * kSecond));
}

// The board's menu button pressed as the clock runs out, while the food pops: the level is over and
// its end comes by messages to the play screen, so the button waits and GAME OVER still comes.
TEST_F(PlayRules, TheMenuButtonAsTheClockRunsOutLeavesTheLevelsEndToCome) {
    GameScreen& play = startPlaying();
    ASSERT_TRUE(play.getLevel().isTimed());
    play.getLevel().setTimeLeft(0.01f);
    play.updateRules();
    ASSERT_FALSE(play.isLevelRunning());
    ASSERT_TRUE(engine().isScheduled(kMsgEndLevel));
    rig_->runUntil([] { return false; }, kSecond / 4);
    for (int press = 0; press < 2; ++press) {
        play.onButtonUp(play.getMenuButton());
        play.onChar(27);
        EXPECT_EQ(engine().getListener(), &play) << "press " << press;
        rig_->runUntil([] { return false; }, 2);
    }
    EXPECT_TRUE(rig_->runUntil([&] { return engine().getListener() == &rig_->scoreboard(); }, 10 * kSecond))
        << "the pops, the fade-out and the scoreboard follow";
}

// The window no longer in front (another window, minimised): play stands still on the menu, whose
// "resume" goes on at the player's click. Over an open tip, which holds play already, the menu comes
// once the tip is closed, unless the player came back meanwhile.
TEST_F(PlayRules, PlayStandsStillOnTheMenuWhileTheWindowIsNotInFront) {
    struct Case {
        const char* name;
        bool overATip;
        bool backBeforeTheTipCloses;
        bool leaves;
    };
    const Case cases[] = {
        {"during play", false, false, true},
        {"over an open tip", true, false, true},
        {"back before the tip is closed", true, true, false},
    };
    for (const Case& c : cases) {
        fresh(false);
        HWND window = engine().getWindowHandle();
        platform::notifyFocus(window);
        GameScreen& play = startPlaying();
        ASSERT_TRUE(play.getLevel().isTimed()) << c.name;
        if (c.overATip) {
            ASSERT_TRUE(play.getTipPanel().showTip(kTipHalfway)) << c.name;
            rig_->runUntil([] { return false; }, 2);
            // Handed over as the window procedure does: the rig's loop takes the focus back
            // whenever it starts, as the game's one loop does once.
            play.onFocusLost();
            for (int step = 0; step < kSecond; ++step) play.updateRules();
            EXPECT_EQ(engine().getListener(), &play) << c.name << ": the tip holds play meanwhile";
            if (c.backBeforeTheTipCloses) play.onFocusGained();
            play.onButtonUp(play.getTipPanel().getDoneButton());
            play.updateRules();
        } else {
            platform::notifyFocus(nullptr);
        }
        const bool left = rig_->runUntil([&] { return engine().getListener() == &rig_->menu(); }, 3 * kSecond);
        EXPECT_EQ(left, c.leaves) << c.name;
        if (!c.leaves) continue;
        const float timeLeft = play.getLevel().getTimeLeft();
        rig_->runUntil([] { return false; }, 3 * kSecond);
        EXPECT_EQ(play.getLevel().getTimeLeft(), timeLeft) << c.name << ": the clock stands while the player is away";
        platform::notifyFocus(window);
        rig_->runUntil([&] { return engine().isInputEnabled(); }, kSecond);
        rig_->menu().onButtonUp(rig_->menu().button("resume"));
        ASSERT_TRUE(rig_->runUntil([&] { return engine().getListener() == &play && !play.isPaused(); }, 3 * kSecond))
            << c.name << ": \"resume\" goes back to the level";
        rig_->runUntil([] { return false; }, kSecond);
        EXPECT_LT(play.getLevel().getTimeLeft(), timeLeft) << c.name << ": the clock runs again";
    }
}

TEST_F(PlayRules, TheLevelEndWaitsForAnOpenTip) {
    fresh(false);
    GameScreen& play = startPlaying();
    ASSERT_TRUE(play.getTipPanel().showTip(kTipHalfway));
    play.onMessage(kMsgEndLevel, 0);
    EXPECT_TRUE(engine().isScheduled(kMsgEndLevel)) << "505 comes back in a second";
    rig_->runUntil([] { return false; }, 3 * kSecond);
    EXPECT_EQ(engine().getListener(), &play) << "the level waits while the tip is up";
    EXPECT_TRUE(engine().isScheduled(kMsgEndLevel));
    play.onButtonUp(play.getTipPanel().getDoneButton());
    EXPECT_TRUE(rig_->runUntil([&] { return engine().getListener() == &rig_->scoreboard(); }, 3 * kSecond))
        << "the fade-out and the scoreboard follow once the tip is closed";
}

TEST_F(PlayRules, TipsShowOncePerPlayerAndOneAtATime) {
    fresh(false);
    GameScreen& play = startPlaying();
    TipPanel& tips = play.getTipPanel();
    EXPECT_FALSE(tips.showTip(kTipWelcome)) << "already shown at the level's start";
    ASSERT_TRUE(tips.showTip(3));
    EXPECT_FALSE(tips.showTip(4)) << "another tip is up";
    EXPECT_FALSE(tips.isUsed(4)) << "the refused tip stays for later";
    tips.hide();
    EXPECT_TRUE(tips.showTip(4));
    tips.hide();
    EXPECT_FALSE(tips.showTip(-1));
    EXPECT_FALSE(tips.showTip(TipPanel::kTipCount));
    // Used flags are saved settings: a later game never shows them again.
    tips.saveUsed();
    EXPECT_TRUE(engine().getVarBool(FixedString("messageUsed3")));
    EXPECT_TRUE(engine().getVarBool(FixedString("messageUsed4")));
    play.clearUsedTips();
    EXPECT_FALSE(engine().getVarBool(FixedString("messageUsed3")));
    EXPECT_TRUE(tips.showTip(3));
}

// A walk that sets off one thing after another (bonuses showing up, a long bite, the goal) shows
// two tips at most; the others wait for the walks after it, in the order they were asked for, and
// each still shows once.
TEST_F(PlayRules, TwoTipsAWalkAtMostTheRestWaitForTheNextWalks) {
    fresh(false);
    GameScreen& play = startPlaying();
    TipPanel& tips = play.getTipPanel();
    std::vector<int> shown;
    // Closes every tip that comes up within a second of play, noting it; the next walk starts after.
    auto closeTips = [&] {
        rig_->runUntil([] { return false; }, kSecond, [&] {
            if (!tips.isActive()) return;
            for (int n : {3, 4, 5, 6, 7})
                if (tips.isUsed(n) && std::find(shown.begin(), shown.end(), n) == shown.end()) shown.push_back(n);
            play.onButtonUp(tips.getDoneButton());
        });
    };
    // No food to eat (no bonus to bring a tip of its own), walks far from the chomper's corner.
    hideAllFood(play);
    auto walk = [&](int dx) {
        click(play, dx > 0 ? Cell{6, 8} : Cell{8, 6});
        rig_->runUntil([] { return true; }, 1);
    };
    walk(+1);
    for (int n : {3, 4, 5, 6, 7}) play.showTip(n);
    closeTips();
    EXPECT_EQ(shown, (std::vector<int>{3, 4})) << "the first walk's two tips, one after the other";
    for (int n : {5, 6, 7}) EXPECT_FALSE(tips.isUsed(n)) << "tip " << n << " waits, not shown";
    walk(-1);
    closeTips();
    EXPECT_EQ(shown, (std::vector<int>{3, 4, 5, 6})) << "the next walk brings the next two";
    walk(+1);
    closeTips();
    EXPECT_EQ(shown, (std::vector<int>{3, 4, 5, 6, 7}));
    walk(-1);
    closeTips();
    EXPECT_EQ(shown.size(), 5u) << "each tip once";
    EXPECT_FALSE(tips.isActive());
}

// Tips that wait keep their order while a tip stays open over several rules steps: the one that
// waited longest comes next.
TEST_F(PlayRules, AWaitingTipKeepsItsPlaceWhileATipIsOpen) {
    fresh(false);
    GameScreen& play = startPlaying();
    TipPanel& tips = play.getTipPanel();
    hideAllFood(play);
    click(play, {6, 8});
    play.showTip(3);
    ASSERT_TRUE(tips.isActive());
    for (int n : {4, 5, 6}) play.showTip(n);
    for (int step = 0; step < 4; ++step) play.updateRules();
    for (int n : {4, 5, 6}) EXPECT_FALSE(tips.isUsed(n)) << "tip " << n << " over an open one";
    play.onButtonUp(tips.getDoneButton());
    play.updateRules();
    EXPECT_TRUE(tips.isUsed(4)) << "the tip that waited longest comes first";
    EXPECT_FALSE(tips.isUsed(5));
    EXPECT_FALSE(tips.isUsed(6));
}

// The score above the meter shows a walk's points when the walk ends, also when the walk's end
// brings a tip that holds play (the goal's tip at the end of the walk that reached the winning
// score): the meter already shows them.
TEST_F(PlayRules, TheScoreShowsAWalksPointsWhileATipHoldsPlay) {
    fresh(false);
    GameScreen& play = startPlaying();
    hideAllFood(play);
    const Cell cell{play.getPlayer()->getCell().x, 6};
    foodOn(play, cell, 0);
    play.eatAt(cell, *play.getPlayer());
    ASSERT_TRUE(play.getTipPanel().showTip(kTipGoal));
    play.pause();
    play.scoreBite();
    rig_->runUntil([] { return false; }, kSecond / 2);
    ASSERT_TRUE(play.isPaused());
    ASSERT_GT(play.totalScore(), 0);
    EXPECT_EQ(std::string(engine().textGetText(play.getScoreText()).toNarrow()), std::to_string(play.totalScore()));
}

TEST_F(PlayRules, ASavedUsedTipIsNeverShown) {
    fresh(false);
    rig_.reset();
    {
        PlayRig first;
        first.engine().setVarBool(FixedString("messageUsed3"), true);
        first.shutdown();
    }
    rig_ = std::make_unique<PlayRig>(1234, false);
    EXPECT_FALSE(rig_->play().getTipPanel().showTip(3));
    EXPECT_TRUE(rig_->play().getTipPanel().showTip(5));
}

TEST_F(PlayRules, ShowingAShownTalkerDoesNotRestartItsFade) {
    GameScreen& play = startPlaying(MenuScreen::StartKind::Tutorial);
    TutorialTalker& talker = play.getTalker();
    talker.hide();
    rig_->runUntil([&] { return !engine().nodeIsAnimated(talker.getRoot()); }, 2 * kSecond);
    talker.show();
    const double started = engine().time();
    rig_->runUntil([&] { return engine().time() - started >= 0.25; }, kSecond);  // about a quarter of a second into the half-second fade
    ASSERT_TRUE(engine().nodeIsAnimated(talker.getRoot()));
    talker.show();
    rig_->runUntil([&] { return !engine().nodeIsAnimated(talker.getRoot()); }, kSecond);
    EXPECT_TRUE(talker.isShown());
    // Had the second show restarted it, the fade would have ended a quarter of a second later.
    EXPECT_LT(engine().time() - started, 0.6);
    EXPECT_FALSE(engine().nodeIsAnimated(talker.getRoot()));
}

}  // namespace

namespace {

TEST_F(PlayRules, SpeedyShoesLastTenSecondsOfUnpausedPlay) {
    GameScreen& play = startPlaying();
    Glorper& player = *play.getPlayer();
    play.activateBonus(0, player);
    EXPECT_TRUE(player.isHurried());
    EXPECT_STREQ(engine().textGetText(play.getChainText()).toNarrow(), "SPEEDY SHOES!");
    // The bonus effect holds play first; the ten seconds count only unpaused rules steps.
    ASSERT_TRUE(rig_->runUntil([&] { return !play.getEffects().isRunning() && !play.isPaused(); }, 10 * kSecond));
    int steps = 0;
    float left = play.getBonus(0)->getEffectTime();
    rig_->runUntil([&] { return !player.isHurried(); }, 30 * kSecond, [&] {
        const float now = play.getBonus(0)->getEffectTime();
        if (now < left) ++steps;
        left = now;
    });
    EXPECT_FALSE(player.isHurried());
    EXPECT_LE(play.getBonus(0)->getEffectTime(), 0.0f);
    const int stepsInTenSeconds = static_cast<int>(10.0f / engine().getStepTime());
    EXPECT_NEAR(steps, stepsInTenSeconds, 2) << "counted only while play ran";
}

TEST_F(PlayRules, SongsPlayAtRandomAndTheMusicButtonChangesThem) {
    GameScreen& play = startPlaying();
    const auto& songs = play.getSongs();
    ASSERT_GE(songs.size(), 2u);
    auto inList = [&](Music* m) { return std::find(songs.begin(), songs.end(), m) != songs.end(); };
    EXPECT_TRUE(inList(engine().musicGetCurrent())) << "a level starts with one of the songs";
    for (int i = 0; i < 20; ++i) {
        Music* ended = engine().musicGetCurrent();
        play.onMusicFinished(ended);
        EXPECT_NE(engine().musicGetCurrent(), ended) << "another song follows the one that ended";
        EXPECT_TRUE(inList(engine().musicGetCurrent()));
    }
    play.onButtonUp(play.getMusicButton());
    EXPECT_TRUE(inList(engine().musicGetCurrent()));
}

}  // namespace

// A tip that waited behind another says what is so when its turn comes, or it is dropped unshown
// and stays free for a later level where it holds: the halfway tip after a walk that filled the
// meter at once (the star's tip first) never shows over a full meter.
TEST_F(PlayRules, AWaitingTipThatNoLongerHoldsIsDroppedUnshown) {
    struct Case {
        const char* name;
        int levelScorePerCent;  // of the winning score, when the tip's turn comes
        bool shown;
    } cases[] = {
        {"the meter full meanwhile", 100, false},
        {"the meter past full", 240, false},
        {"the meter still filling", 60, true},
    };
    for (const Case& c : cases) {
        fresh(false);
        GameScreen& play = startPlaying();
        TipPanel& tips = play.getTipPanel();
        hideAllFood(play);
        click(play, {6, 8});
        play.showTip(3);
        ASSERT_TRUE(tips.isActive()) << c.name;
        play.showTip(kTipHalfway);
        const int score = play.getLevel().getWinScore() * c.levelScorePerCent / 100;
        play.getLevel().setLevelScore(score);
        play.setTotalScore(score);
        play.onButtonUp(tips.getDoneButton());
        play.updateRules();
        EXPECT_EQ(tips.isActive(), c.shown) << c.name;
        EXPECT_EQ(tips.isUsed(kTipHalfway), c.shown) << c.name;
        if (c.shown) continue;
        // A later level, its meter half full: the tip shows there.
        play.getLevel().setLevelScore(play.getLevel().getWinScore() / 2);
        play.setTotalScore(play.getLevel().getWinScore());
        click(play, {8, 6});
        play.updateRules();
        EXPECT_TRUE(tips.isUsed(kTipHalfway)) << c.name << ": still free for where it holds";
    }
}

// A closed tip stays closed: its button, pressable while the panel fades out, does not bring the
// panel back with its last text, nor resume play that something else holds.
TEST_F(PlayRules, ReleasingTheTipButtonOfAClosedTipShowsNothing) {
    fresh(false);
    GameScreen& play = startPlaying();
    TipPanel& tips = play.getTipPanel();
    Glorper& player = *play.getPlayer();
    Chomper& chomper = *play.getChomper();
    player.stop();
    chomper.stop();
    chomper.setCell(player.getCell().x, player.getCell().y);
    play.checkCatch();
    ASSERT_TRUE(tips.isUsed(kTipCaught));
    play.onButtonUp(tips.getDoneButton());
    rig_->runUntil([&] { return tips.getRoot()->visible_ == 0.0f; }, kSecond);
    ASSERT_EQ(tips.getRoot()->visible_, 0.0f);
    play.pause();
    play.onButtonUp(tips.getDoneButton());
    rig_->runUntil([] { return false; }, 3);
    EXPECT_EQ(tips.getRoot()->visible_, 0.0f) << "the caught tip does not come back";
    EXPECT_TRUE(play.isPaused());
}

// The halfway tip speaks of the level's own meter: a first level ended on one or two long walks
// carries a running total past half of the next level's ask, and the next level's first frame
// still shows an empty meter, with no tip over it. Halfway through that level's own ask, it shows.
TEST_F(PlayRules, TheHalfwayTipWaitsForTheLevelsOwnScoreOnALaterLevel) {
    const struct {
        const char* name;
        MenuScreen::StartKind kind;
    } cases[] = {{"map 2", MenuScreen::StartKind::NewGame}, {"random level 2", MenuScreen::StartKind::Random}};
    for (const auto& c : cases) {
        fresh(false);
        GameScreen& play = startPlaying(c.kind);
        TipPanel& tips = play.getTipPanel();
        playtest::dismissPanels(play);
        // The first level ended on long walks: the running total far past any level's half.
        play.setTotalScore(play.getLevel().getWinScore() * 4);
        play.nextLevel();
        ASSERT_EQ(play.levelNumber(), 2) << c.name;
        ASSERT_EQ(play.getLevel().getLevelScore(), 0) << c.name;
        play.updateRules();
        EXPECT_FALSE(tips.isUsed(kTipHalfway)) << c.name << ": the tip opened over an empty meter";
        playtest::dismissPanels(play);
        play.getLevel().setLevelScore(play.getLevel().getWinScore() / 2);
        play.updateRules();
        EXPECT_TRUE(tips.isUsed(kTipHalfway)) << c.name << ": half the level's own ask shows it";
    }
}

// Every cell the goal star may be placed on shows the star whole, wherever its bob takes it: its
// picture meets neither meter's. The corners beside the meters are left out, and the star still
// has most of the board.
TEST_F(PlayRules, TheGoalStarIsPlacedOnlyWhereNoMeterHidesIt) {
    GameScreen& play = startPlaying();
    hideAllFood(play);
    Board& board = play.getBoard();
    BonusItem& star = *play.getBonus(kGoalBonus);
    Sprite* sprite = star.getSprite();
    ASSERT_NE(sprite, nullptr);
    struct Rect {
        float left, top, right, bottom;
    };
    std::vector<std::pair<const char*, Rect>> meters;
    for (auto [name, meter] : {std::pair<const char*, MeterBar*>{"score meter", &play.getScoreMeter()},
                               std::pair<const char*, MeterBar*>{"time meter", &play.getTimeMeter()}}) {
        Sprite* base = meter->getBase();
        ASSERT_NE(base, nullptr) << name;
        const float x = engine().shapeGetPosX(base);
        const float y = engine().shapeGetPosY(base);
        meters.push_back({name, {x, y, x + engine().spriteGetWidth(base), y + engine().spriteGetHeight(base)}});
    }
    int allowed = 0;
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            const Cell cell{x, y};
            if (!board.isFree(cell) || !board.mayHoldStar(cell)) continue;
            ++allowed;
            // Drawn as the play screen draws a bonus, at both ends of its bob.
            for (float bob : {BonusItem::kBobCentre - BonusItem::kBobReach, BonusItem::kBobCentre + BonusItem::kBobReach}) {
                star.setCell(cell);
                moveSpriteToCell(engine(), cell, sprite, 0.0f, bob, -1.0f);
                const Rect s{engine().shapeGetPosX(sprite), engine().shapeGetPosY(sprite),
                             engine().shapeGetPosX(sprite) + engine().spriteGetWidth(sprite),
                             engine().shapeGetPosY(sprite) + engine().spriteGetHeight(sprite)};
                for (const auto& [name, m] : meters)
                    EXPECT_FALSE(s.left < m.right && m.left < s.right && s.top < m.bottom && m.top < s.bottom)
                        << "the star on (" << x << ", " << y << ") at bob " << bob << " meets the " << name;
            }
        }
    EXPECT_FALSE(board.mayHoldStar({8, 0})) << "under the score meter";
    EXPECT_FALSE(board.mayHoldStar({0, 8})) << "under the time meter";
    EXPECT_GT(allowed, kBoardCells / 2);
    // The award places it on such a cell, every time.
    for (int round = 0; round < 40; ++round) {
        Cell cell;
        ASSERT_TRUE(board.randomStarCell(cell));
        EXPECT_TRUE(board.mayHoldStar(cell)) << cell.x << ", " << cell.y;
    }
}

// A retry that asks less says so as it starts, in the talker that opens a level, with the new ask;
// play waits for its button. A retry of the tutorial keeps the map's own text after it; the next
// level, asking what it asks, says nothing of the kind.
TEST_F(PlayRules, ARetryThatAsksLessSaysTheNewAskAsItStarts) {
    const struct {
        const char* name;
        MenuScreen::StartKind kind;
    } cases[] = {{"a map", MenuScreen::StartKind::NewGame},
                 {"a random level", MenuScreen::StartKind::Random},
                 {"a tutorial map", MenuScreen::StartKind::Tutorial}};
    for (const auto& c : cases) {
        fresh(true);
        GameScreen& play = startPlaying(c.kind);
        const int before = play.getLevel().getWinScore();
        play.retryLevel();
        const int ask = play.getLevel().getWinScore();
        ASSERT_LT(ask, before) << c.name << ": the shipped levels ask less at a retry";
        TutorialTalker& talker = play.getTalker();
        ASSERT_TRUE(talker.isShown()) << c.name;
        FixedString shown = talker.getText();
        const std::string text = shown.toNarrow();
        EXPECT_NE(text.find(std::to_string(ask) + " points"), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(text.find("{ask}"), std::string::npos) << c.name << ": " << text;
        if (c.kind == MenuScreen::StartKind::Tutorial) {
            FixedString mapText = engine().getVarString(FixedString("tutorial1"));
            EXPECT_NE(text.find(mapText.toNarrow()), std::string::npos) << c.name << ": " << text;
        }
        EXPECT_TRUE(play.isPaused()) << c.name;
        play.onButtonUp(talker.getDoneButton());
        EXPECT_FALSE(talker.isShown()) << c.name;
        if (c.kind == MenuScreen::StartKind::Tutorial) continue;
        play.nextLevel();
        EXPECT_FALSE(talker.isShown()) << c.name << ": the next level is no retry";
    }
}

// The gold star floats above its cell, its picture over the cells behind: a click on any pixel of
// its picture that shows walks to the star's own cell, and the route previewed under the pointer
// there leads to it too. Beside either meter, where its picture reaches the board's edge, as on an
// inner cell.
TEST_F(PlayRules, AClickOnTheGoldStarsPictureAimsAtItsCell) {
    GameScreen& play = startPlaying();
    hideAllFood(play);
    Glorper& player = *play.getPlayer();
    Chomper& chomper = *play.getChomper();
    BonusItem& star = *play.getBonus(kGoalBonus);
    Sprite* sprite = star.getSprite();
    ASSERT_NE(sprite, nullptr);
    const struct {
        const char* name;
        Cell star;
        Cell from;
    } cases[] = {{"(8, 0) beside the score meter", {8, 0}, {4, 4}},
                 {"(0, 8) beside the time meter", {0, 8}, {4, 4}},
                 {"inner cell (4, 3)", {4, 3}, {8, 8}}};
    for (const auto& c : cases) {
        ASSERT_FALSE(play.getBoard().tileAt(c.star)) << c.name;
        star.setCell(c.star);
        star.show();
        // One frame: the play screen lifts the star by its bob and the engine draws it there.
        rig_->runUntil([] { return true; }, 1);
        Image* picture = engine().spriteGetFrameImage(sprite);
        ASSERT_NE(picture, nullptr) << c.name;
        const int left = static_cast<int>(engine().shapeGetWorldX(sprite));
        const int top = static_cast<int>(engine().shapeGetWorldY(sprite));
        // A step a click: the clock stands still, so a timed level never runs out meanwhile.
        const float clock = play.getLevel().getTimeLeft();
        int shown = 0;
        int overOtherCells = 0;
        for (int py = 0; py < engine().imageGetHeight(picture); ++py)
            for (int px = 0; px < engine().imageGetWidth(picture); ++px) {
                if (engine().imageGetPixelA(picture, px, py) == 0.0f) continue;
                const int x = left + px;
                const int y = top + py;
                ++shown;
                Cell nearest;
                play.getBoard().cellAtPoint({static_cast<float>(x), static_cast<float>(y)}, nearest);
                if (!(nearest == c.star)) ++overOtherCells;
                // A glorper standing still, far from the chomper, takes the click of a new step.
                chomper.stop();
                chomper.clearRoute();
                chomper.setCell(c.from.x == 4 ? 0 : 8, 0);
                player.stop();
                player.clearRoute();
                player.setCell(c.from.x, c.from.y);
                player.resetTarget();
                play.getLevel().setTimeLeft(clock);
                play.updateRules();
                play.onLeftButtonDown(x, y);
                ASSERT_TRUE(player.getTarget() == c.star)
                    << c.name << ": the click at (" << x << ", " << y << ") aims at (" << player.getTarget().x
                    << ", " << player.getTarget().y << ")";
            }
        ASSERT_GT(shown, 0) << c.name;
        EXPECT_GT(overOtherCells, shown / 4) << c.name << ": the picture stands mostly over its own cell";
        // The preview under the pointer: the star's topmost shown pixel, over the cells behind it.
        int topX = -1;
        int topY = -1;
        for (int py = 0; py < engine().imageGetHeight(picture) && topY < 0; ++py)
            for (int px = 0; px < engine().imageGetWidth(picture) && topY < 0; ++px)
                if (engine().imageGetPixelA(picture, px, py) > 0.0f) {
                    topX = left + px;
                    topY = top + py;
                }
        player.stop();
        player.clearRoute();
        player.setCell(c.from.x, c.from.y);
        player.resetTarget();
        engine().setMouseX(topX);
        engine().setMouseY(topY);
        play.updateRules();
        ASSERT_NE(play.getPreview().getGrid().getGoal(), nullptr) << c.name;
        EXPECT_TRUE(play.getPreview().getGrid().getGoal()->cell() == c.star) << c.name << ": the preview";
        star.hide();
    }
}
