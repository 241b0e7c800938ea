// The main menu: building the buttons panel, choosing and placing its buttons, and leaving it.
#include "game/screens/MenuScreen.h"

#include <algorithm>
#include <cstring>

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "engine/base/FixedString.h"
#include "game/app/GameShared.h"
#include "game/screens/HighScoreScreen.h"
#include "game/screens/PlayScreen.h"
#include "game/screens/ScoreboardScreen.h"
#include "engine/widgets/Button.h"

namespace {
// Character code of the Escape key, as onChar receives it.
constexpr int kEscape = 27;
}

// Finds a button by exact string comparison in a fixed table covering both panels. name must be a
// non-null C string. An unknown name returns null, and so does a known name asked for before
// build() or buildOptions() has loaded that button.
Button* MenuScreen::button(const char* name) const {
    const std::pair<const char*, Button*> table[] = {
        {"tutorial", tutorial_}, {"newgame", newGame_},   {"continue", continue_},   {"random", random_},
        {"resume", resume_},     {"retry", retry_},       {"highscore", highScore_}, {"options", options_},
        {"quit", quit_},         {"distributor", distributor_}, {"done", done_},     {"resethelp", resetHelp_},
    };
    for (const auto& [n, b] : table)
        if (std::strcmp(n, name) == 0) return b;
    return nullptr;
}

// The same kind of lookup for the three option sliders, using the names buildOptions loads them
// with.
Slider* MenuScreen::slider(const char* name) const {
    if (std::strcmp(name, "sound_volume") == 0) return soundVolume_;
    if (std::strcmp(name, "music_volume") == 0) return musicVolume_;
    if (std::strcmp(name, "graphics_quality") == 0) return quality_;
    return nullptr;
}

// Builds the menu once. The sceneSetRoot calls nest menuRoot_, menuGroup_ and buttonsPanel_, and
// the sprites and buttons loaded afterwards go into the buttons panel. Order matters: layout needs
// the sprites and buttons already loaded, and buildOptions needs slice_ and menuGroup_.
void MenuScreen::build() {
    menuRoot_ = engine_.createShape();
    engine_.nodeSetName(menuRoot_, FixedString("menu_root"));
    engine_.shapeSetVisible(menuRoot_, 1.0f);
    engine_.sceneSetRoot(menuRoot_);
    menuGroup_ = engine_.createShape();
    engine_.sceneSetRoot(menuGroup_);
    buttonsPanel_ = engine_.createShape();
    engine_.sceneSetRoot(buttonsPanel_);

    menuTop_ = engine_.loadSprite(FixedString("menu_top"));
    menuBottom_ = engine_.loadSprite(FixedString("menu_bottom"));
    slice_ = engine_.loadSprite(FixedString("menu_slice"));
    // The loaded slice is only the template for the copies below, so it stays hidden.
    engine_.shapeSetVisible(slice_, 0.0f);
    for (Sprite*& s : slices_) {
        s = engine_.createSprite();
        engine_.spriteCopy(slice_, s, false);
        engine_.shapeSetPosX(s, engine_.shapeGetPosX(slice_));
    }
    auto load = [&](const char* name) { return engine_.loadButton(FixedString(name)); };
    tutorial_ = load("tutorial");
    newGame_ = load("newgame");
    continue_ = load("continue");
    random_ = load("random");
    resume_ = load("resume");
    retry_ = load("retry");
    highScore_ = load("highscore");
    options_ = load("options");
    quit_ = load("quit");
    distributor_ = load("distributor");
    layout();

    buttonDown_ = engine_.loadSound(FixedString("button_down"));
    buttonUp_ = engine_.loadSound(FixedString("button_up"));
    fadeIn_ = engine_.loadAnim(FixedString("fadein"));
    fadeOut_ = engine_.loadAnim(FixedString("fadeout"));
    menuMusic_ = engine_.loadMusic(FixedString("menuloop"));
    buildOptions();
    // Everything stays hidden until show().
    engine_.shapeSetVisible(menuRoot_, 0.0f);
}

// Returns the x that centres a sprite's current frame on the display, using integer halves: a
// 200-wide image on a 640-wide display gives 320 - 100 = 220. A null sprite or frame counts as
// width 0 and gives the display's centre.
int MenuScreen::centreX(Sprite* sprite) const {
    Image* image = sprite ? engine_.spriteGetFrameImage(sprite) : nullptr;
    const int width = image ? engine_.imageGetWidth(image) : 0;
    return engine_.getDisplayWidth() / 2 - width / 2;
}

// Returns the height of the sprite's current frame, or 0 for a null sprite or frame.
float MenuScreen::heightOf(Sprite* sprite) const {
    Image* image = sprite ? engine_.spriteGetFrameImage(sprite) : nullptr;
    return image ? static_cast<float>(engine_.imageGetHeight(image)) : 0.0f;
}

// Chooses which buttons to offer from the saved progress, places them on slices between the top
// and bottom pieces, and centres the stack vertically.
void MenuScreen::layout() {
    const float top = heightOf(menuTop_);
    const float bottom = heightOf(menuBottom_);
    const float slice = heightOf(slice_);
    // Everything is hidden first, so a button dropped since the last layout stays hidden.
    for (Sprite* s : slices_) engine_.shapeSetVisible(s, 0.0f);
    for (Button* b : {tutorial_, newGame_, continue_, random_, resume_, retry_, highScore_, options_, quit_,
                      distributor_})
        engine_.shapeSetVisible(b, 0.0f);

    shownButtons_.clear();
    // The tutorial is offered until the scoreboard sets tutorialPlayed after the last tutorial
    // level.
    if (!engine_.getVarBool(FixedString("tutorialPlayed"))) shownButtons_.push_back(tutorial_);
    const int level = engine_.getVarInt(FixedString("level"));
    // The play screen is asked for only once a game was started: asking loads it, and the menu
    // built at start-up leaves that for after the title's first frame.
    if (!gameStartedThisRun_) {
        if (level > 1) shownButtons_.push_back(continue_);
    } else if (PlayScreen* play = shared_.play(); play && play->isLevelRunning()) {
        shownButtons_.push_back(resume_);
    } else if (level > 1) {
        shownButtons_.push_back(retry_);
    }
    // These six always follow, so at most eight buttons are shown, which fits within the ten
    // slices.
    for (Button* b : {newGame_, random_, highScore_, options_, distributor_, quit_}) shownButtons_.push_back(b);

    engine_.shapeSetPosY(menuTop_, 0.0f);
    engine_.shapeSetPosX(menuTop_, static_cast<float>(centreX(menuTop_)));
    float y = top;
    // Button i sits on slice i at the same y, and the loop also stops at the last slice.
    for (size_t i = 0; i < shownButtons_.size() && i < slices_.size(); ++i) {
        Shape* b = shownButtons_[i];
        engine_.shapeSetVisible(slices_[i], 1.0f);
        engine_.shapeSetVisible(b, 1.0f);
        engine_.shapeSetPosX(slices_[i], static_cast<float>(centreX(slices_[i])));
        engine_.shapeSetPosY(slices_[i], y);
        Sprite* face = shownButtons_[i] ? engine_.buttonGetSprite1(shownButtons_[i]) : nullptr;
        // A button is centred by the width of its face sprite, not by its own node.
        engine_.shapeSetPosX(b, static_cast<float>(centreX(face)));
        engine_.shapeSetPosY(b, y);
        y += slice;
    }
    engine_.shapeSetPosX(menuBottom_, static_cast<float>(centreX(menuBottom_)));
    engine_.shapeSetPosY(menuBottom_, y);
    // Worked through: a top of 40, six buttons on slices of 50 and a bottom of 40 end with y at
    // 340. On a 480-high display the panel then goes to 240 - 190 = 50.
    engine_.shapeSetPosY(buttonsPanel_, static_cast<float>(engine_.getDisplayHeight() / 2) - (y + bottom) * 0.5f);
}

// Runs layout again because the progress may have changed since the last visit, and resets the
// full-screen box from the saved flag.
void MenuScreen::show() {
    if (shared_.background()) engine_.shapeSetVisible(shared_.background(), 1.0f);
    layout();
    buttonsPanelActive_ = true;
    engine_.showCursor();
    engine_.shapeSetVisible(menuRoot_, 1.0f);
    engine_.sceneSetRoot(menuRoot_);
    engine_.setListener(this);
    engine_.nodePlayAnim(menuRoot_, fadeIn_);
    engine_.checkboxSetChecked(fullscreen_, engine_.getVarBool(FixedString("fullscreen")));
}

void MenuScreen::onButtonDown(Button*) {
    // Each press plays at a random pitch between 0.8 and 1.2.
    engine_.soundSetFrequency(buttonDown_, randomFloat(0.8f, 1.2f));
    engine_.soundPlay(buttonDown_);
}

// Input stays off while the menu fades with the shared fade-out. When that fade ends,
// onAnimFinished starts the play screen with startKind_.
void MenuScreen::leaveForPlay(StartKind kind) {
    engine_.disableInput();
    engine_.nodePlayAnim(menuRoot_, shared_.fadeOut());
    nextScreen_ = Next::Play;
    startKind_ = kind;
}

void MenuScreen::onButtonUp(Button* button) {
    engine_.soundSetFrequency(buttonUp_, randomFloat(0.8f, 1.2f));
    engine_.soundPlay(buttonUp_);
    if (!button) return;
    PlayScreen* play = shared_.play();
    // Starting anything other than resume or retry first drops a level left running, so startPlay
    // goes on to start the chosen kind.
    auto clearRunning = [&] {
        if (play) play->setLevelRunning(false);
    };
    if (button == newGame_) {
        clearRunning();
        leaveForPlay(StartKind::NewGame);
    } else if (button == tutorial_) {
        clearRunning();
        leaveForPlay(StartKind::Tutorial);
    } else if (button == resume_) {
        // The kind is not used here: the level is still running, so startPlay only activates the
        // play screen.
        leaveForPlay(StartKind::NewGame);
    } else if (button == continue_) {
        clearRunning();
        leaveForPlay(StartKind::Continue);
    } else if (button == retry_) {
        // Retry is offered only when no running level was found, so there is nothing to clear.
        leaveForPlay(StartKind::Retry);
    } else if (button == random_) {
        clearRunning();
        leaveForPlay(StartKind::Random);
    } else if (button == highScore_) {
        engine_.disableInput();
        engine_.nodePlayAnim(menuRoot_, shared_.fadeOut());
        // When the fade ends, onAnimFinished shows the high-score table.
        nextScreen_ = Next::HighScores;
    } else if (button == options_) {
        openOptions();
    } else if (button == quit_) {
        engine_.stop();
    } else if (button == done_) {
        closeOptions();
    } else if (button == resetHelp_) {
        resetHelp();
    } else if (button == distributor_) {
        recordSettingsBeforeCatalogue();
        // Once the catalogue call returns, the buttons are laid out again.
        engine_.runCatalogueSession();
        layout();
    }
}

void MenuScreen::recordSettingsBeforeCatalogue() {
    if (HighScoreScreen* scores = shared_.highScores()) scores->save();
    if (PlayScreen* play = shared_.play()) play->recordProgress();
}

void MenuScreen::onChar(int code) {
    if (code != kEscape) return;
    if (!buttonsPanelActive_) {
        closeOptions();
        return;
    }
    // Escape returns to a level in progress; with no "resume" offered there is nothing to return to,
    // and starting a game here would overwrite the saved progress at exit.
    if (std::find(shownButtons_.begin(), shownButtons_.end(), resume_) != shownButtons_.end() && resume_)
        leaveForPlay(StartKind::NewGame);
}

// From here on, layout asks the play screen whether to offer resume or retry. A level that is
// still running is only activated, which is how resume continues it.
void MenuScreen::startPlay() {
    gameStartedThisRun_ = true;
    PlayScreen* play = shared_.play();
    if (!play) return;
    play->activate();
    if (play->isLevelRunning()) return;
    switch (startKind_) {
        case StartKind::Random: play->startRandomMode(); break;
        case StartKind::Retry: play->retryLevel(); break;
        case StartKind::Continue: play->chooseLevel(); break;
        case StartKind::Tutorial: play->startTutorial(); break;
        case StartKind::NewGame: play->startAfterTutorial(); break;
    }
}

// Only completions with param 0 count. Any fadeIn_ that ends turns input back on, which covers
// both the panel swaps and show().
void MenuScreen::onAnimFinished(Resource* node, Anim* anim, int param) {
    if (param != 0) return;
    if (anim == fadeIn_) engine_.enableInput();
    // Only the menu root's shared fade-out means leaving the menu, since panel swaps animate the
    // panels with this screen's own fades.
    if (node == menuRoot_ && anim == shared_.fadeOut()) {
        if (nextScreen_ == Next::Play) {
            startPlay();
        } else if (nextScreen_ == Next::HighScores && shared_.highScores()) {
            shared_.highScores()->show();
        }
    }
    // When an animation of the scoreboard's root ends while the menu is listening, the menu
    // restarts from full transparency and show() lays it out again.
    if (shared_.scoreboard() && node == shared_.scoreboard()->root() && node) {
        engine_.shapeSetColorA(menuRoot_, 0.0f);
        engine_.nodePlayAnim(menuRoot_, fadeIn_);
        show();
    }
}

// The menu's song loops for as long as the menu is the listener.
void MenuScreen::onMusicFinished(Music*) { engine_.musicPlay(menuMusic_); }
