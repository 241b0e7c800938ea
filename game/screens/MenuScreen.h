// The main menu: the buttons panel chosen by the saved progress, and the options panel beside it.
#pragma once

#include <array>
#include <vector>

#include "engine/listener/ScreenListener.h"

class Anim;
class Button;
class Checkbox;
class Engine;
class GameShared;
class Music;
class Shape;
class Slider;
class Sound;
class Sprite;

class MenuScreen : public ScreenListener {
public:
    enum class StartKind { NewGame, Random, Retry, Continue, Tutorial };
    static constexpr int kSlices = 10;
    static constexpr int kOptionSlices = 8;

    MenuScreen(Engine& engine, GameShared& shared) : engine_(engine), shared_(shared) {}

    void build();

    // The menu's song as this screen loaded it (null before build()).
    Music* menuSong() const { return menuMusic_; }
    void layout();
    void show();
    void layoutOptions();
    void snapQuality();

    Shape* root() const { return menuRoot_; }
    const std::vector<Button*>& shownButtons() const { return shownButtons_; }
    bool isButtonsPanelActive() const { return buttonsPanelActive_; }
    bool isGameStartedThisRun() const { return gameStartedThisRun_; }
    StartKind startKind() const { return startKind_; }
    // A button of either panel by its node name (null when there is none).
    Button* button(const char* name) const;
    Slider* slider(const char* name) const;
    Checkbox* fullscreenBox() const { return fullscreen_; }
    Shape* buttonsPanel() const { return buttonsPanel_; }
    Shape* optionsPanel() const { return optionsPanel_; }

    void onButtonDown(Button* button) override;
    void onButtonUp(Button* button) override;
    void onChar(int code) override;
    void onAnimFinished(Resource* node, Anim* anim, int param) override;
    void onMusicFinished(Music* music) override;
    void onSliderReleased(Slider* slider) override;
    void onSliderChanged(Slider* slider) override;

private:
    enum class Next { None, Play, HighScores };
    void buildOptions();
    void openOptions();
    // What the game writes into the settings at exit, written now: the engine saves the settings
    // before the storefront's catalogue, whose fatal paths end the process without returning.
    void recordSettingsBeforeCatalogue();
    void closeOptions();
    void resetHelp();
    void leaveForPlay(StartKind kind);
    void startPlay();
    int centreX(Sprite* sprite) const;
    float heightOf(Sprite* sprite) const;

    Engine& engine_;
    GameShared& shared_;
    Shape* menuRoot_ = nullptr;
    Shape* menuGroup_ = nullptr;
    Shape* buttonsPanel_ = nullptr;
    Button* tutorial_ = nullptr;
    Button* newGame_ = nullptr;
    Button* continue_ = nullptr;
    Button* random_ = nullptr;
    Button* resume_ = nullptr;
    Button* retry_ = nullptr;
    Button* highScore_ = nullptr;
    Button* options_ = nullptr;
    Button* quit_ = nullptr;
    Button* distributor_ = nullptr;
    Sound* buttonDown_ = nullptr;
    Sound* buttonUp_ = nullptr;
    Anim* fadeIn_ = nullptr;
    Anim* fadeOut_ = nullptr;
    Shape* optionsPanel_ = nullptr;
    Slider* soundVolume_ = nullptr;
    Slider* musicVolume_ = nullptr;
    Slider* quality_ = nullptr;
    Checkbox* fullscreen_ = nullptr;
    Button* resetHelp_ = nullptr;
    Button* done_ = nullptr;
    Sprite* menuTop_ = nullptr;
    Sprite* menuBottom_ = nullptr;
    Sprite* slice_ = nullptr;
    Music* menuMusic_ = nullptr;
    std::array<Sprite*, kSlices> slices_{};
    Sprite* optionsTop_ = nullptr;
    Sprite* optionsBottom_ = nullptr;
    std::array<Sprite*, kSlices> optionSlices_{};
    std::vector<Button*> shownButtons_;
    bool buttonsPanelActive_ = true;
    StartKind startKind_ = StartKind::NewGame;
    bool gameStartedThisRun_ = false;
    Next nextScreen_ = Next::None;
};
