// The title screen: a logo sweep on black, then the bobbing title and a "play" button to the menu.
#pragma once

#include "engine/listener/ScreenListener.h"

class Anim;
class Button;
class Engine;
class GameShared;
class Image;
class Music;
class Shape;
class Sound;
class Sprite;

class SplashScreen : public ScreenListener {
public:
    // The message that plays the logo's sound once the sweep is under way.
    static constexpr int kOpenLogoMessage = 500;

    SplashScreen(Engine& engine, GameShared& shared) : engine_(engine), shared_(shared) {}

    void build();

    // The menu's song as this screen loaded it (null before build()).
    Music* menuSong() const { return menuMusic_; }
    void show();

    Shape* root() const { return root_; }
    Shape* titleGroup() const { return titleGroup_; }
    Shape* logoGroup() const { return logoGroup_; }
    Sprite* title() const { return title_; }
    Sprite* sheen() const { return sheen_; }
    Sprite* glow() const { return glow_; }
    Button* playButton() const { return play_; }
    Anim* logoFadeOut() const { return logoFadeOut_; }
    Anim* logoSwipe() const { return logoSwipe_; }
    Anim* titleFadeOut() const { return fadeOut_; }

    void onTick() override;
    void onMessage(int id, int param) override;
    void onButtonDown(Button* button) override;
    void onButtonUp(Button* button) override;
    void onAnimFinished(Resource* node, Anim* anim, int param) override;
    // The menu's song, when it ends here, starts again (loopMenuSong).
    void onMusicFinished(Music* music) override;

private:
    Engine& engine_;
    GameShared& shared_;
    Shape* root_ = nullptr;
    Sprite* title_ = nullptr;
    Sprite* glow_ = nullptr;
    // Seconds into the glow's pulse, which runs once the title shows.
    float glowPhase_ = 0.0f;
    bool glowPulsing_ = false;
    Button* play_ = nullptr;
    Sound* buttonDown_ = nullptr;
    Sound* buttonUp_ = nullptr;
    Anim* fadeIn_ = nullptr;
    Anim* fadeOut_ = nullptr;
    Sprite* logo_ = nullptr;
    Sprite* sheen_ = nullptr;
    Sprite* backdrop_ = nullptr;
    Anim* logoSwipe_ = nullptr;
    Image* backdropImage_ = nullptr;
    Shape* logoGroup_ = nullptr;
    Shape* titleGroup_ = nullptr;
    Anim* logoFadeOut_ = nullptr;
    Anim* logoFadeIn_ = nullptr;
    Sound* openLogo_ = nullptr;
    Music* menuMusic_ = nullptr;
};

// The title's bob angle in degrees: grows by 6 every step for the whole run.
float splashBobAngle();
