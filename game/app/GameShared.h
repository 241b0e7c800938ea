// What every screen shares: the engine, the background, the common fades and the five screens.
#pragma once

#include <functional>
#include <vector>

class Anim;
class Engine;
class HighScoreScreen;
class MenuScreen;
class PlayScreen;
class ScoreboardScreen;
class SplashScreen;
class Sprite;

class GameShared {
public:
    explicit GameShared(Engine& engine) : engine_(engine) {}

    Engine& engine() const { return engine_; }
    Sprite* background() const { return background_; }
    Anim* fadeIn() const { return fadeIn_; }
    Anim* fadeOut() const { return fadeOut_; }
    // The screens the title does not show are loaded after its first frame; asking for one first
    // ends that loading, so no screen is ever used half built.
    PlayScreen* play() {
        finishLoading();
        return play_;
    }
    MenuScreen* menu() const { return menu_; }
    SplashScreen* splash() const { return splash_; }
    ScoreboardScreen* scoreboard() {
        finishLoading();
        return scoreboard_;
    }
    HighScoreScreen* highScores() {
        finishLoading();
        return highScores_;
    }

    void setBackground(Sprite* sprite) { background_ = sprite; }
    void setFades(Anim* in, Anim* out) {
        fadeIn_ = in;
        fadeOut_ = out;
    }
    void setScreens(PlayScreen* play, MenuScreen* menu, SplashScreen* splash, ScoreboardScreen* scoreboard,
                    HighScoreScreen* highScores) {
        play_ = play;
        menu_ = menu;
        splash_ = splash;
        scoreboard_ = scoreboard;
        highScores_ = highScores;
    }

    // The loading steps left for after the first frame, run in order.
    void setLaterSteps(std::vector<std::function<void()>> steps);
    // Runs the next step left (one a call: a frame's slice); false when none was left.
    bool loadLaterStep();
    // Runs every step left, now.
    void finishLoading();
    bool laterStepsLeft() const { return next_ < laterSteps_.size(); }

private:
    Engine& engine_;
    std::vector<std::function<void()>> laterSteps_;
    size_t next_ = 0;
    // A step that uses another screen does not start the steps after it from inside itself.
    bool inStep_ = false;
    Sprite* background_ = nullptr;
    Anim* fadeIn_ = nullptr;
    Anim* fadeOut_ = nullptr;
    PlayScreen* play_ = nullptr;
    MenuScreen* menu_ = nullptr;
    SplashScreen* splash_ = nullptr;
    ScoreboardScreen* scoreboard_ = nullptr;
    HighScoreScreen* highScores_ = nullptr;
};
