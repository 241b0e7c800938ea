// What every screen shares: the engine, the background, the common fades and the five screens.
#pragma once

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
    PlayScreen* play() const { return play_; }
    MenuScreen* menu() const { return menu_; }
    SplashScreen* splash() const { return splash_; }
    ScoreboardScreen* scoreboard() const { return scoreboard_; }
    HighScoreScreen* highScores() const { return highScores_; }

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

private:
    Engine& engine_;
    Sprite* background_ = nullptr;
    Anim* fadeIn_ = nullptr;
    Anim* fadeOut_ = nullptr;
    PlayScreen* play_ = nullptr;
    MenuScreen* menu_ = nullptr;
    SplashScreen* splash_ = nullptr;
    ScoreboardScreen* scoreboard_ = nullptr;
    HighScoreScreen* highScores_ = nullptr;
};
