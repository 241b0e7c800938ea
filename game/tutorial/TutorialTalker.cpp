// Building, filling, centring and fading the tutorial talker.
#include "game/tutorial/TutorialTalker.h"

#include "engine/Engine.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Textbox.h"

void TutorialTalker::load() {
    root_ = engine_.createShape();
    engine_.shapeSetVisible(root_, 0.0f);
    Shape* previous = engine_.sceneGetRoot();
    engine_.sceneSetRoot(root_);
    // The box and its button are loaded under the hidden root.
    box_ = engine_.loadTextbox(FixedString("tipbox"));
    engine_.textboxSetTextColor(box_, 1.0f, 1.0f, 1.0f, 1.0f);
    doneButton_ = engine_.loadButton(FixedString("tipbox_done"));
    engine_.sceneSetRoot(previous);
    fadeIn_ = engine_.loadAnim(FixedString("fadein"));
    fadeOut_ = engine_.loadAnim(FixedString("fadeout"));
}

void TutorialTalker::setText(const FixedString& text) {
    text_ = text;
    engine_.textboxSetText(box_, text_);
    int width = 0;
    int height = 0;
    // The box's size is taken from frame 0 of its first sprite; without a box, sprite or frame it
    // counts as 0 x 0, which puts the panel's corner at the display's centre.
    if (Sprite* face = box_ ? engine_.textboxGetSprite1(box_) : nullptr) {
        if (Image* frame = engine_.spriteGetFrame(face, 0)) {
            width = engine_.imageGetWidth(frame);
            height = engine_.imageGetHeight(frame);
        }
    }
    // With integer halves, a 640 x 480 display and a 300 x 100 box give x = 320 - 150 = 170 and y
    // = 240 - 50 - 10 = 180, ten pixels above true centre.
    engine_.shapeSetPosX(root_, static_cast<float>(engine_.getDisplayWidth() / 2 - width / 2));
    engine_.shapeSetPosY(root_, static_cast<float>(engine_.getDisplayHeight() / 2 - height / 2 - 10));
}

void TutorialTalker::show() {
    // A repeated call does not restart the fade.
    if (shown_) return;
    engine_.nodePlayAnim(root_, fadeIn_);
    shown_ = true;
}

void TutorialTalker::hide() {
    if (!shown_) return;
    engine_.nodePlayAnim(root_, fadeOut_);
    shown_ = false;
}
