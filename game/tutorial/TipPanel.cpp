// Building the tip panel, choosing which tip shows, and remembering the shown ones.
#include "game/tutorial/TipPanel.h"

#include "engine/Engine.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Textbox.h"

namespace {
// Name of the setting for tip n's used flag; e.g. tip 7 is kept in messageUsed7.
FixedString usedKey(int n) {
    FixedString key;
    key.format("messageUsed%d", n);
    return key;
}
}  // namespace

void TipPanel::load() {
    // The nodes loaded below attach under the current scene root, so the root is switched to the
    // panel's and the caller's is put back at the end.
    Shape* previous = engine_.sceneGetRoot();
    root_ = engine_.createShape();
    engine_.sceneSetRoot(root_);
    podium_ = engine_.loadSprite(FixedString("podium"));
    talker_ = engine_.loadSprite(FixedString("talking_glorper"));
    box_ = engine_.loadTextbox(FixedString("talkbox"));
    engine_.textboxSetTextColor(box_, 0.0f, 0.0f, 0.0f, 1.0f);
    // The done button is loaded under the textbox when there is one, else under the panel's root.
    if (box_) engine_.sceneSetRoot(box_);
    doneButton_ = engine_.loadButton(FixedString("talk_done"));
    engine_.sceneSetRoot(root_);
    fadeIn_ = engine_.loadAnim(FixedString("fadein"));
    fadeOut_ = engine_.loadAnim(FixedString("fadeout"));
    for (int i = 0; i < kTipCount; ++i) {
        FixedString key;
        key.format("talkMessage%d", i);
        messages_[static_cast<size_t>(i)] = engine_.getVarString(key);
        // The setting is created with "0" before its flag is read back into used_.
        engine_.createVar(usedKey(i), FixedString("0"), true);
        used_[static_cast<size_t>(i)] = engine_.getVarBool(usedKey(i));
    }
    engine_.shapeSetVisible(root_, 0.0f);
    engine_.shapeSetPosX(root_, -15.0f);
    engine_.shapeSetPosY(root_, -40.0f);
    engine_.sceneSetRoot(previous);
}

bool TipPanel::showTip(int n) {
    // A tip is refused while another is up, when n is out of range, or when it was shown before;
    // the used flag is set only in memory, and saveUsed writes it out.
    if (active_ || n < 0 || n >= kTipCount || used_[static_cast<size_t>(n)]) return false;
    engine_.textboxSetText(box_, messages_[static_cast<size_t>(n)]);
    used_[static_cast<size_t>(n)] = true;
    engine_.nodePlayAnim(root_, fadeIn_);
    active_ = true;
    return true;
}

void TipPanel::hide() {
    // A closed panel fading out once more would flash its last tip again.
    if (!active_) return;
    engine_.nodePlayAnim(root_, fadeOut_);
    active_ = false;
}

void TipPanel::setTalkerFrame(int frame) { engine_.spriteSetActiveFrame(talker_, static_cast<float>(frame)); }

void TipPanel::saveUsed() {
    for (int i = 0; i < kTipCount; ++i) engine_.setVarBool(usedKey(i), used_[static_cast<size_t>(i)]);
}

void TipPanel::clearUsed() {
    // The cleared flags are written to the settings at once.
    used_.fill(false);
    saveUsed();
}
