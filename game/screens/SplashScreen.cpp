// The title screen: logo sweep, bobbing title, and the hand-over to the menu.
#include "game/screens/SplashScreen.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "engine/base/FixedString.h"
#include "game/app/GameShared.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/MenuSong.h"

namespace {
float bobAngle = 0.0f;
constexpr float kPi = 3.14159265358979f;
constexpr int kBackdropWidth = 640;
constexpr int kBackdropHeight = 480;
// The glow behind the title pulses from a faint to a full alpha and back over its period.
constexpr float kGlowPeriod = 2.4f;
constexpr float kGlowFaint = 0.45f;

float glowAlpha(float phase) {
    const float half = kGlowPeriod / 2.0f;
    return kGlowFaint + (1.0f - kGlowFaint) * (1.0f - std::fabs(phase - half) / half);
}
}  // namespace

float splashBobAngle() { return bobAngle; }

void SplashScreen::build() {
    root_ = engine_.createShape();
    engine_.nodeSetName(root_, FixedString("splash_root"));
    engine_.shapeSetVisible(root_, 1.0f);
    engine_.sceneSetRoot(root_);
    titleGroup_ = engine_.createShape();
    logoGroup_ = engine_.createShape();
    engine_.shapeSetVisible(titleGroup_, 0.0f);
    engine_.shapeSetVisible(logoGroup_, 0.0f);

    engine_.sceneSetRoot(titleGroup_);
    title_ = engine_.loadSprite(FixedString("splash_title"));
    glow_ = engine_.loadSprite(FixedString("splash_glow"));
    play_ = engine_.loadButton(FixedString("play"));
    buttonDown_ = engine_.loadSound(FixedString("button_down"));
    buttonUp_ = engine_.loadSound(FixedString("button_up"));
    fadeIn_ = engine_.loadAnim(FixedString("fadein"));
    fadeOut_ = engine_.loadAnim(FixedString("fadeout"));

    engine_.sceneSetRoot(logoGroup_);
    logo_ = engine_.loadSprite(FixedString("title_logo"));
    sheen_ = engine_.loadSprite(FixedString("title_sheen"));
    logoSwipe_ = engine_.loadAnim(FixedString("logo_swipe"));
    logoFadeOut_ = engine_.loadAnim(FixedString("fadeout"));
    logoFadeIn_ = engine_.loadAnim(FixedString("fadein"));

    backdropImage_ = engine_.createImage();
    engine_.imageSetSize(backdropImage_, kBackdropWidth, kBackdropHeight);
    // Clear to transparent black in one pass: a call per pixel cost a tenth of the start-up.
    if (engine_.imageLock(backdropImage_)) {
        engine_.imageClear(backdropImage_, 0.0f, 0.0f, 0.0f, 0.0f);
        engine_.imageUnlock(backdropImage_);
    }
    backdrop_ = engine_.createSprite();
    engine_.spriteAddFrame(backdrop_, backdropImage_);

    engine_.shapeSetBlendFunc(backdrop_, 11);
    engine_.shapeSetBlendFunc(logo_, 1);
    engine_.shapeSetBlendFunc(sheen_, 15);
    engine_.shapeSetVisible(backdrop_, 1.0f);
    engine_.shapeSetVisible(logo_, 1.0f);
    engine_.shapeSetDepth(backdrop_, 100.0f);
    engine_.shapeSetDepth(logo_, 99.0f);
    engine_.shapeSetDepth(sheen_, 98.0f);

    openLogo_ = engine_.loadSound(FixedString("openlogo"));
    menuMusic_ = engine_.loadMusic(FixedString("menuloop"));
}

void SplashScreen::show() {
    if (shared_.background()) engine_.shapeSetVisible(shared_.background(), 0.0f);
    if (!engine_.getVarBool(FixedString("showSplash"))) {
        if (shared_.menu()) shared_.menu()->show();
        return;
    }
    engine_.sceneSetRoot(root_);
    engine_.setListener(this);
    engine_.shapeSetVisible(logoGroup_, 1.0f);
    engine_.nodePlayAnim(sheen_, logoSwipe_);
    engine_.nodePlayAnim(logoGroup_, logoFadeIn_);
    // A message parameter is 32 bits and cannot carry a sound handle: the screen plays its own.
    engine_.postMessage(kOpenLogoMessage, 0, 2.5f);
}

void SplashScreen::onMessage(int id, int) {
    if (id == kOpenLogoMessage) engine_.soundPlay(openLogo_);
}

void SplashScreen::onAnimFinished(Resource* node, Anim* anim, int param) {
    if (param != 0) return;
    if (anim == fadeOut_) {
        engine_.shapeSetVisible(root_, 0.0f);
        if (shared_.menu()) shared_.menu()->show();
    }
    if (anim == logoFadeOut_ && node == logoGroup_) {
        glowPulsing_ = true;
        glowPhase_ = 0.0f;
        engine_.shapeSetVisible(glow_, 1.0f);
        engine_.shapeSetColorA(glow_, glowAlpha(glowPhase_));
        engine_.shapeSetVisible(titleGroup_, 1.0f);
        engine_.shapeSetVisible(logoGroup_, 0.0f);
        if (shared_.background()) engine_.shapeSetVisible(shared_.background(), 1.0f);
        engine_.showCursor();
        engine_.musicPlay(menuMusic_);
    }
    if (anim == logoSwipe_) engine_.nodePlayAnim(logoGroup_, logoFadeOut_);
}

void SplashScreen::onTick() {
    // The screens the title does not show are loaded while it shows, a step a tick.
    shared_.loadLaterStep();
    engine_.shapeSetPosY(title_, 119.0f + 12.0f * std::sin(bobAngle * kPi / 180.0f));
    // The glow steps with the bob, not at every display frame: each change of it draws again the
    // part of the screen it covers (most of the title), so the title is drawn as often as its
    // steps come, a fraction of the display's frames.
    if (glowPulsing_) {
        glowPhase_ = std::fmod(glowPhase_ + engine_.getStepTime(), kGlowPeriod);
        engine_.shapeSetColorA(glow_, glowAlpha(glowPhase_));
    }
    // Whole turns change nothing on screen; dropping them keeps the angle exact over long runs.
    bobAngle = std::fmod(bobAngle + 6.0f, 360.0f);
}

void SplashScreen::onButtonDown(Button*) { engine_.soundPlay(buttonDown_); }

void SplashScreen::onButtonUp(Button*) {
    engine_.nodePlayAnim(root_, fadeOut_);
    engine_.disableInput();
    engine_.soundPlay(buttonUp_);
}

void SplashScreen::onMusicFinished(Music* music) { loopMenuSong(shared_, music); }
