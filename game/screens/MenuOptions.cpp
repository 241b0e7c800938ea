// The menu's options panel: volumes, graphics quality, full-screen and resetting the help.
#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "engine/base/FixedString.h"
#include "game/app/GameShared.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PlayScreen.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Checkbox.h"
#include "engine/widgets/Slider.h"

// Builds and runs the menu's options panel: sliders for sound volume, music volume and graphics
// quality, a full-screen box, and reset-help and done buttons, all placed under the menu group
// beside the buttons panel. buildOptions must run inside build(), after slice_ and menuGroup_
// exist, because it copies the one and parents to the other. It reads the saved settings into the
// controls and applies the quality at once. Volume and quality changes take effect while the
// sliders move, but full-screen is saved and applied only when the panel closes. openOptions and
// closeOptions swap the two panels with fades, and input stays off until the fade-in ends.
class Window;

namespace {

// A volume as its slider shows it: settings are edited by hand, and a knob set beyond its travel
// (or to no number at all) is drawn outside the panel.
float onTravel(float volume) { return volume >= 0.0f ? (volume <= 1.0f ? volume : 1.0f) : 0.0f; }

// The controls' group stands this far left of the display's centre, as the panel behind it is
// centred: x 160 on a 640-wide display, and with the panel on any other width.
constexpr int kControlsLeftOfCentre = 160;

}  // namespace

// Nodes made here go under menuGroup_, which build() created, and the slices copy slice_, which
// build() loaded, so this must run after both.
void MenuScreen::buildOptions() {
    engine_.sceneSetRoot(menuGroup_);
    optionsPanel_ = engine_.createShape();
    engine_.sceneSetRoot(optionsPanel_);
    optionsTop_ = engine_.loadSprite(FixedString("menu_top"));
    optionsBottom_ = engine_.loadSprite(FixedString("menu_bottom"));
    engine_.shapeSetPosX(optionsTop_, 0.0f);
    engine_.shapeSetPosX(optionsBottom_, 0.0f);
    // Each slice is a copy of the menu's slice sprite, and layoutOptions later stacks and shows
    // them.
    for (Sprite*& s : optionSlices_) {
        s = engine_.createSprite();
        engine_.spriteCopy(slice_, s, false);
        engine_.shapeSetPosX(s, 0.0f);
    }
    layoutOptions();

    Shape* controls = engine_.createShape();
    engine_.sceneSetRoot(controls);
    // Uses integer halves: a 640-wide display gives 320 - 160 = 160, and a 1024-wide display gives
    // 352.
    engine_.shapeSetPosX(controls, static_cast<float>(engine_.getDisplayWidth() / 2 - kControlsLeftOfCentre));
    soundVolume_ = engine_.loadSlider(FixedString("sound_volume"));
    musicVolume_ = engine_.loadSlider(FixedString("music_volume"));
    quality_ = engine_.loadSlider(FixedString("graphics_quality"));
    engine_.sliderSetValue(soundVolume_, onTravel(engine_.getVarFloat(FixedString("soundVolume"))));
    engine_.sliderSetValue(musicVolume_, onTravel(engine_.getVarFloat(FixedString("musicVolume"))));
    // The saved quality level 0, 1 or 2 becomes slider position 0, 0.5 or 1. snapQuality below
    // rounds any other value: a saved 3 gives 1.5, which snaps to 1 and level 2.
    engine_.sliderSetValue(quality_, static_cast<float>(engine_.getVarInt(FixedString("quality"))) * 0.5f);
    fullscreen_ = engine_.loadCheckbox(FixedString("fullscreen"));
    resetHelp_ = engine_.loadButton(FixedString("resethelp"));
    done_ = engine_.loadButton(FixedString("done"));
    // The box is only ever ticked here, but show() sets it both ways from the saved flag each time
    // the menu appears.
    if (engine_.getVarBool(FixedString("fullscreen"))) engine_.checkboxSetChecked(fullscreen_, true);
    // The panel starts hidden, and openOptions fades it in.
    engine_.shapeSetVisible(optionsPanel_, 0.0f);
    // With no sound or music available, the matching slider is disabled, so its volume cannot be
    // changed.
    if (!engine_.soundIsAvailable()) engine_.windowSetEnable(reinterpret_cast<Window*>(soundVolume_), false);
    if (!engine_.musicIsAvailable()) engine_.windowSetEnable(reinterpret_cast<Window*>(musicVolume_), false);
    // Applies the loaded quality to the display and leaves the knob on one of its three stops.
    snapQuality();
}

// Stacks the top piece, the slices and the bottom piece downward, each centred across the display,
// then shifts the panel so the stack is centred vertically. With a top of 40, eight slices of 30
// and a bottom of 40, y ends at 30 + 240 = 270, and the panel sits at height/2 - 155.
void MenuScreen::layoutOptions() {
    const float top = heightOf(optionsTop_);
    const float bottom = heightOf(optionsBottom_);
    const float slice = heightOf(slice_);
    // The slices are hidden first and then shown again one by one below.
    for (int i = 0; i < kOptionSlices; ++i) engine_.shapeSetVisible(optionSlices_[i], 0.0f);
    // The top piece starts 10 above the panel's origin, which is why the first slice goes at top -
    // 10.
    engine_.shapeSetPosY(optionsTop_, -10.0f);
    engine_.shapeSetPosX(optionsTop_, static_cast<float>(centreX(optionsTop_)));
    float y = top - 10.0f;
    for (int i = 0; i < kOptionSlices; ++i) {
        engine_.shapeSetPosX(optionSlices_[i], static_cast<float>(centreX(optionSlices_[i])));
        engine_.shapeSetVisible(optionSlices_[i], 1.0f);
        engine_.shapeSetPosY(optionSlices_[i], y);
        y += slice;
    }
    engine_.shapeSetPosX(optionsBottom_, static_cast<float>(centreX(optionsBottom_)));
    engine_.shapeSetPosY(optionsBottom_, y);
    engine_.shapeSetPosY(optionsPanel_, static_cast<float>(engine_.getDisplayHeight() / 2) - (y + bottom) * 0.5f);
}

void MenuScreen::snapQuality() {
    const float v = engine_.sliderGetValue(quality_);
    float snapped = 1.0f;
    int level = 2;
    if (v <= 0.333f) {
        snapped = 0.0f;
        level = 0;
    } else if (v <= 0.666f) {
        snapped = 0.5f;
        level = 1;
    }
    engine_.sliderSetValue(quality_, snapped);
    engine_.setDisplayQuality(level);
}

void MenuScreen::openOptions() {
    // Marks the options panel as active, so Escape in onChar closes it instead of acting on the
    // buttons.
    buttonsPanelActive_ = false;
    // Input stays off until the fade-in ends, and onAnimFinished turns it back on.
    engine_.disableInput();
    engine_.nodePlayAnim(buttonsPanel_, fadeOut_);
    engine_.nodePlayAnim(optionsPanel_, fadeIn_);
}

void MenuScreen::closeOptions() {
    engine_.disableInput();
    engine_.nodePlayAnim(optionsPanel_, fadeOut_);
    engine_.nodePlayAnim(buttonsPanel_, fadeIn_);
    // The full-screen choice is saved and applied only here, whether the panel closes through done
    // or through Escape.
    const bool full = engine_.checkboxGetChecked(fullscreen_);
    engine_.setVarBool(FixedString("fullscreen"), full);
    engine_.setFullscreen(full);
    buttonsPanelActive_ = true;
    // Lays out the buttons panel again as it fades back in.
    layout();
}

void MenuScreen::resetHelp() {
    engine_.setVarBool(FixedString("tutorialplayed"), false);
    // The used tips are cleared only when shared_ returns a play screen.
    if (shared_.play()) shared_.play()->clearUsedTips();
}

void MenuScreen::onSliderChanged(Slider* slider) {
    if (!slider) return;
    if (slider == soundVolume_) {
        // The volumes follow the knob while it is being dragged.
        engine_.soundSetMasterVolume(engine_.sliderGetValue(slider));
    } else if (slider == musicVolume_) {
        engine_.musicSetMasterVolume(engine_.sliderGetValue(slider));
    } else if (slider == quality_) {
        // The quality snaps to a stop on every move.
        snapQuality();
    }
}

void MenuScreen::onSliderReleased(Slider* slider) {
    // Releasing the sound slider plays the button-up sound at the master volume that was just set.
    if (slider && slider == soundVolume_) engine_.soundPlay(buttonUp_);
}
