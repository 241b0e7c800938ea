// What the menu, the scoreboard and start-up ask of the play screen; the play screen fills it.
#pragma once

#include "engine/listener/ScreenListener.h"

class Shape;
class Sound;

class PlayScreen : public ScreenListener {
public:
    ~PlayScreen() override = default;

    // Built once behind the loading window.
    virtual void load() = 0;
    // Makes the play screen the visible screen and the listener.
    virtual void activate() = 0;
    // Set while a level is in progress (the menu was opened with Escape from a running level).
    virtual bool isLevelRunning() const = 0;
    virtual void setLevelRunning(bool running) = 0;

    // The level starts the menu chooses between.
    virtual void startAfterTutorial() = 0;
    virtual void startTutorial() = 0;
    virtual void startRandomMode() = 0;
    virtual void chooseLevel() = 0;
    virtual void retryLevel() = 0;
    // The scoreboard's continue after a won level.
    virtual void nextLevel() = 0;

    virtual int levelNumber() const = 0;
    virtual void setLevelNumber(int level) = 0;
    virtual bool isTutorialLevel() const = 0;
    virtual bool isRandomLevel() const = 0;
    virtual int totalScore() const = 0;

    // Lets every tip show again.
    virtual void clearUsedTips() = 0;
    // The sound a firework makes ("food_pop" of the play screen's sound set); may be null.
    virtual Sound* popSound() = 0;
    // Writes the saved mode and level to the settings.
    virtual void saveProgress() = 0;
    // Writes the same settings as saveProgress but keeps the level in play (the settings are
    // saved while the game goes on, before the storefront's catalogue).
    virtual void recordProgress() {}
};
