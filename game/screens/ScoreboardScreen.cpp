// The scoreboard: filling the panel, typing the win message, fireworks, and where continue leads.
#include "game/screens/ScoreboardScreen.h"

#include "engine/Engine.h"
#include "engine/emitter/Emitter.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "game/app/GameShared.h"
#include "game/screens/HighScoreScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/MenuSong.h"
#include "game/screens/PlayScreen.h"

namespace {
constexpr const char16_t* kWinMessage =
    u"Congratulations!!!\n\nYou have completed\nPelmo Glorpers!!!\n\nGreat Job!!!\n\nTry Random Mode for an\n"
    u"infinite challenge!!!";

FixedString decimal(int value) {
    FixedString s;
    s.format("%d", value);
    return s;
}

// Returns a colour channel from 0 to 0.999 in steps of 0.001: a draw of 4437 leaves 437, which
// gives 0.437.
float randomChannel() { return static_cast<float>(randomInt() % 1000) * 0.001f; }
}  // namespace

// Builds the screen once under root_, which sits 10 above the origin. The panel group holds the
// percent line and the board with its figures, the game-over group holds the centred sprite, and
// the win group holds the message text and its two emitters. The continue button sits directly
// under root_, so it shows in every mode, while show() picks which group is visible.
void ScoreboardScreen::build() {
    engine_.sceneRestoreRoot();
    fadeIn_ = engine_.loadAnim(FixedString("fadein"));
    fadeOut_ = engine_.loadAnim(FixedString("fadeout"));
    root_ = engine_.createShape();
    engine_.sceneSetRoot(root_);
    engine_.shapeSetPosY(root_, -10.0f);
    panelGroup_ = engine_.createShape();
    gameOverGroup_ = engine_.createShape();
    winGroup_ = engine_.createShape();

    engine_.sceneSetRoot(panelGroup_);
    percentText_ = engine_.loadText(FixedString("scoreboard_percent"));
    board_ = engine_.loadSprite(FixedString("scoreboard"));
    // The bonus and total texts and the time label are loaded with the board as their parent.
    engine_.sceneSetRoot(board_);
    timeBonusText_ = engine_.loadText(FixedString("scoreboard_text1"));
    timeBonusLabel_ = engine_.loadSprite(FixedString("scoreboard_time"));
    chainBonusText_ = engine_.loadText(FixedString("scoreboard_text2"));
    totalText_ = engine_.loadText(FixedString("scoreboard_text3"));
    levelLabel_ = engine_.loadText(FixedString("scoreboard_level"));

    engine_.sceneSetRoot(gameOverGroup_);
    gameOverSprite_ = engine_.loadSprite(FixedString("ui/gameover"));
    engine_.spriteCenterHoriz(gameOverSprite_);
    engine_.spriteCenterVert(gameOverSprite_);
    // The sprite is centred on the display and then lifted 50 above the centre.
    engine_.shapeSetPosY(gameOverSprite_, engine_.shapeGetPosY(gameOverSprite_) - 50.0f);
    engine_.shapeSetVisible(gameOverSprite_, 1.0f);
    engine_.shapeSetDepth(gameOverSprite_, -1000.0f);

    engine_.sceneSetRoot(winGroup_);
    winText_ = engine_.loadText(FixedString("scoreboard_wingame"));
    starEmitter_ = engine_.loadEmitter(FixedString("star_emitter"));
    fireworksEmitter_ = engine_.loadEmitter(FixedString("fireworks_emitter"));

    engine_.sceneSetRoot(root_);
    continueButton_ = engine_.loadButton(FixedString("scoreboard_continue"));
    engine_.sceneRestoreRoot();
    // This screen keeps its own copy of the menu's song, which plays on a win and is looped by
    // onMusicFinished.
    menuMusic_ = engine_.loadMusic(FixedString("menuloop"));
    setLevelLabel(1);
    // The message is stored whole, and typeStep shows a growing prefix of it.
    winMessage_ = FixedString(kWinMessage);
}

// Shows "Tutorial 3" or "Level 3" for level 3, depending on whether the play screen is on a
// tutorial level. With no play screen it shows "Level".
void ScoreboardScreen::setLevelLabel(int level) {
    const bool tutorial = shared_.play() && shared_.play()->isTutorialLevel();
    FixedString s;
    s.format("%s%d", tutorial ? "Tutorial " : "Level ", level);
    engine_.textSetText(levelLabel_, s);
}

void ScoreboardScreen::setTimeBonus(int value) { engine_.textSetText(timeBonusText_, decimal(value)); }
void ScoreboardScreen::showTimeBonus(bool shown) {
    const float visible = shown ? 1.0f : 0.0f;
    engine_.shapeSetVisible(timeBonusText_, visible);
    engine_.shapeSetVisible(timeBonusLabel_, visible);
}

void ScoreboardScreen::setChainBonus(int value) { engine_.textSetText(chainBonusText_, decimal(value)); }
void ScoreboardScreen::setTotal(int value) { engine_.textSetText(totalText_, decimal(value)); }

void ScoreboardScreen::show() {
    if (shared_.background()) engine_.shapeSetVisible(shared_.background(), 1.0f);
    // Input stays off until root_'s fade-in ends and onAnimFinished turns it back on, so continue
    // cannot be pressed mid-fade.
    engine_.disableInput();
    engine_.setListener(this);
    engine_.sceneSetRoot(root_);
    engine_.showCursor();
    // Each of the three modes shows exactly one group, and any other mode leaves the groups as
    // they were.
    auto groups = [&](float panel, float over, float won) {
        engine_.shapeSetVisible(panelGroup_, panel);
        engine_.shapeSetVisible(gameOverGroup_, over);
        engine_.shapeSetVisible(winGroup_, won);
    };
    if (mode_ == kContinue) {
        groups(1.0f, 0.0f, 0.0f);
        PlayScreen* play = shared_.play();
        if (play && !play->isTutorialLevel() && !play->isRandomLevel()) {
            const float mapCount = engine_.getVarFloat(FixedString("mapCount"));
            // The percentage is maxLevel divided by mapCount, truncated: 12 of 40 gives "Game 30%
            // Complete!". A mapCount of 0 or less gives 0 instead of dividing by it. Tutorial and
            // random levels leave the previous text in place.
            const int percent =
                mapCount > 0.0f ? static_cast<int>(engine_.getVarFloat(FixedString("maxLevel")) / mapCount * 100.0f) : 0;
            FixedString s;
            s.format("Game %d%% Complete!", percent);
            engine_.textSetText(percentText_, s);
        }
        engine_.shapeSetVisible(percentText_, 0.0f);
    } else if (mode_ == kGameOver) {
        groups(0.0f, 1.0f, 0.0f);
    } else if (mode_ == kGameWon) {
        groups(0.0f, 0.0f, 1.0f);
        // The message restarts from its first character, and the first firework comes 0.1 s later.
        typedCount_ = 0;
        typeStep();
        engine_.postMessage(kFireworkMessage, 0, 0.1f);
        engine_.musicPlay(menuMusic_);
    }
    engine_.nodePlayAnim(root_, fadeIn_);
}

void ScoreboardScreen::onMessage(int id, int) {
    if (id == kTypeMessage) typeStep();
    if (id == kFireworkMessage) fireworkStep();
}

// Each call shows one more character by ending a copy of the message at typedCount_. It posts
// itself again after 0.05 s until the whole message shows: a 3-character message takes three
// calls, and the last one posts nothing. The star emitter follows the text's pen position, 5 left
// and 20 up, and bursts 5 stars there.
void ScoreboardScreen::typeStep() {
    const int length = winMessage_.length();
    typedCount_ += 1;
    FixedString shown = winMessage_;
    if (typedCount_ < length) shown.wideBuffer()[typedCount_] = 0;
    engine_.textSetText(winText_, shown);
    if (typedCount_ < length) engine_.postMessage(kTypeMessage, 0, 0.05f);
    engine_.shapeSetPosX(starEmitter_, engine_.textGetPenX(winText_, typedCount_) - 5.0f);
    engine_.shapeSetPosY(starEmitter_, engine_.textGetPenY(winText_, typedCount_) - 20.0f);
    tintRandomly(starEmitter_);
    engine_.emitterEmit(starEmitter_, 5);
}

// The channels are drawn blue first, then green, then red.
void ScoreboardScreen::tintRandomly(Emitter* emitter) {
    const float b = randomChannel();
    const float g = randomChannel();
    const float r = randomChannel();
    // Alpha is always 1.
    engine_.shapeSetColor(emitter, r, g, b, 1.0f);
}

void ScoreboardScreen::fireworkStep() {
    // For non-negative draws, x runs from 50 to 589 and y from 10 to 59. After a burst of 30, the
    // next burst is scheduled after a random wait of up to 1.5 s.
    const float x = static_cast<float>(randomInt() % 540 + 50);
    engine_.shapeSetPosX(fireworksEmitter_, x);
    engine_.shapeSetPosY(fireworksEmitter_, static_cast<float>(randomInt() % 50 + 10));
    tintRandomly(fireworksEmitter_);
    engine_.emitterEmit(fireworksEmitter_, 30);
    engine_.postMessage(kFireworkMessage, 0, randomFloat(0.0f, 1.5f));
    // The pop sound comes from the play screen and may be null.
    if (shared_.play()) engine_.soundPlay(shared_.play()->popSound());
}

void ScoreboardScreen::onButtonUp(Button* button) {
    // Only the continue button, and only in one of the three modes, moves on. Where it leads is
    // decided when the fade-out ends.
    if (!button || button != continueButton_) return;
    if (mode_ != kGameOver && mode_ != kContinue && mode_ != kGameWon) return;
    engine_.disableInput();
    engine_.nodePlayAnim(root_, fadeOut_);
}

void ScoreboardScreen::onAnimFinished(Resource* node, Anim* anim, int param) {
    // Only root_'s own fades with param 0 are handled here.
    if (param != 0 || node != root_) return;
    if (anim == fadeIn_) {
        engine_.enableInput();
        return;
    }
    if (anim != fadeOut_) return;
    PlayScreen* play = shared_.play();
    if (mode_ == kContinue) {
        // The tutorial ends at the level where levelNumber reaches tutorialCount. It is then
        // marked played, the level resets to 1 with no level running, and the menu shows without
        // the tutorial button.
        if (play && play->isTutorialLevel() && play->levelNumber() >= engine_.getVarInt(FixedString("tutorialCount"))) {
            engine_.setVarBool(FixedString("tutorialPlayed"), true);
            engine_.setVarInt(FixedString("level"), 1);
            play->setLevelNumber(1);
            play->setLevelRunning(false);
            if (shared_.menu()) shared_.menu()->show();
            return;
        }
        if (play) {
            // Otherwise the play screen takes over and moves on to the next level.
            play->activate();
            play->nextLevel();
        }
    } else if (mode_ == kGameOver || mode_ == kGameWon) {
        if (shared_.highScores()) {
            // After a game over or a win, the total score is added to the high-score table (0 if
            // there is no play screen) and the table is shown.
            shared_.highScores()->insertScore(play ? play->totalScore() : 0);
            shared_.highScores()->show();
        }
    }
}

void ScoreboardScreen::onMusicFinished(Music* music) { loopMenuSong(shared_, music); }
