// The screen between levels: level results, game over, or the typed win message with fireworks.
#pragma once

#include "engine/base/FixedString.h"
#include "engine/listener/ScreenListener.h"

class Anim;
class Button;
class Emitter;
class Engine;
class GameShared;
class Music;
class Shape;
class Sprite;
class Text;

class ScoreboardScreen : public ScreenListener {
public:
    enum Mode { kGameOver = 0, kContinue = 1, kGameWon = 2 };
    static constexpr int kTypeMessage = 506;
    static constexpr int kFireworkMessage = 507;

    ScoreboardScreen(Engine& engine, GameShared& shared) : engine_(engine), shared_(shared) {}

    void build();

    // The menu's song as this screen loaded it (null before build()).
    Music* menuSong() const { return menuMusic_; }
    void show();
    void setLevelLabel(int level);
    void setTimeBonus(int value);
    // The time bonus's line, label and figure, shows only after a level with a clock: without one
    // a bonus of 0 would read as a speed that earned nothing.
    void showTimeBonus(bool shown);
    void setChainBonus(int value);
    void setTotal(int value);
    void setMode(int mode) { mode_ = mode; }

    Shape* root() const { return root_; }
    int mode() const { return mode_; }
    int typedCount() const { return typedCount_; }
    Button* continueButton() const { return continueButton_; }
    Shape* panelGroup() const { return panelGroup_; }
    Shape* winGroup() const { return winGroup_; }
    Text* winTextNode() const { return winText_; }
    Emitter* starEmitter() const { return starEmitter_; }
    Emitter* fireworksEmitter() const { return fireworksEmitter_; }
    Shape* gameOverGroup() const { return gameOverGroup_; }
    Text* timeBonusText() const { return timeBonusText_; }
    Sprite* timeBonusLabel() const { return timeBonusLabel_; }
    const FixedString& winMessage() const { return winMessage_; }

    void onMessage(int id, int param) override;
    void onButtonUp(Button* button) override;
    void onAnimFinished(Resource* node, Anim* anim, int param) override;
    // The menu's song, when it ends here, starts again (loopMenuSong).
    void onMusicFinished(Music* music) override;

private:
    void typeStep();
    void fireworkStep();
    void tintRandomly(Emitter* emitter);

    Engine& engine_;
    GameShared& shared_;
    Shape* root_ = nullptr;
    Text* levelLabel_ = nullptr;
    Sprite* board_ = nullptr;
    Anim* fadeIn_ = nullptr;
    Anim* fadeOut_ = nullptr;
    Text* timeBonusText_ = nullptr;
    Sprite* timeBonusLabel_ = nullptr;
    Text* chainBonusText_ = nullptr;
    Text* totalText_ = nullptr;
    int mode_ = kContinue;
    Button* continueButton_ = nullptr;
    Shape* panelGroup_ = nullptr;
    Shape* winGroup_ = nullptr;
    Shape* gameOverGroup_ = nullptr;
    Sprite* gameOverSprite_ = nullptr;
    Text* percentText_ = nullptr;
    Text* winText_ = nullptr;
    int typedCount_ = 0;
    Emitter* starEmitter_ = nullptr;
    Emitter* fireworksEmitter_ = nullptr;
    Music* menuMusic_ = nullptr;
    FixedString winMessage_;
};
