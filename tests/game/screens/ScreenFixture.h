// A recording engine with the five screens built on it, and a play screen that records its calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Shape.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"

#include "game/app/GameShared.h"
#include "game/screens/HighScoreScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PlayScreen.h"
#include "game/screens/ScoreboardScreen.h"
#include "game/screens/SplashScreen.h"
#include "game/screens/ScreenEngine.h"

// A play screen whose actions only append their names to calls and whose queries return the public
// fields. Tests set level, score or the flags, then read which actions the other screens asked
// for.
class RecordingPlayScreen : public PlayScreen {
public:
    std::vector<std::string> calls;
    bool running = false;
    int level = 1;
    bool tutorial = false;
    bool random = false;
    int score = 0;

    void load() override { calls.push_back("load"); }
    void activate() override { calls.push_back("activate"); }
    bool isLevelRunning() const override { return running; }
    void setLevelRunning(bool r) override { running = r; }
    void startAfterTutorial() override { calls.push_back("startAfterTutorial"); }
    void startTutorial() override { calls.push_back("startTutorial"); }
    void startRandomMode() override { calls.push_back("startRandomMode"); }
    void chooseLevel() override { calls.push_back("chooseLevel"); }
    void retryLevel() override { calls.push_back("retryLevel"); }
    void nextLevel() override { calls.push_back("nextLevel"); }
    int levelNumber() const override { return level; }
    void setLevelNumber(int l) override { level = l; }
    bool isTutorialLevel() const override { return tutorial; }
    bool isRandomLevel() const override { return random; }
    int totalScore() const override { return score; }
    void clearUsedTips() override { calls.push_back("clearUsedTips"); }
    // No sound object is handed out.
    Sound* popSound() override { return nullptr; }
    void saveProgress() override { calls.push_back("saveProgress"); }
    void recordProgress() override { calls.push_back("recordProgress"); }
};

// Members are built in declaration order. The engine comes first and shared second because the
// screens after them take both by reference, and the engine is destroyed last.
class ScreensTest : public ::testing::Test {
protected:
    ScreenEngine engine;
    GameShared shared{engine};
    RecordingPlayScreen play;
    MenuScreen menu{engine, shared};
    SplashScreen splash{engine, shared};
    ScoreboardScreen scoreboard{engine, shared};
    HighScoreScreen highScores{engine, shared};

    // Gives shared the fade anims and the background, and links all five screens so each can reach
    // the others. Screens are not built here; a test calls buildAll or builds one itself.
    void SetUp() override {
        shared.setFades(engine.loadAnim(FixedString("fadein")), engine.loadAnim(FixedString("fadeout")));
        shared.setBackground(engine.loadSprite(FixedString("background")));
        shared.setScreens(&play, &menu, &splash, &scoreboard, &highScores);
    }
    void buildAll() {
        menu.build();
        splash.build();
        scoreboard.build();
        highScores.build();
    }
    // The names of the buttons the menu shows, top to bottom.
    std::vector<std::string> shownNames() {
        std::vector<std::string> out;
        for (Button* b : menu.shownButtons()) out.push_back(engine.label(b));
        return out;
    }
    // Looks the node up by its recorded name and treats it as a button, so the name must belong to
    // one.
    Button* button(const char* name) { return reinterpret_cast<Button*>(engine.node(name)); }
    // Down then up on the same button makes one full click, the pair a screen acts on.
    void press(ScreenListener& screen, Button* b) {
        screen.onButtonDown(b);
        screen.onButtonUp(b);
    }
};

