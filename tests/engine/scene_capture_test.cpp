// A small scene of text in two fonts, an animated sprite and an instance, drawn over several
// frames and compared with reference pictures (PELMO_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/facade/EngineState.h"
#include "engine/text/Font.h"
#include "engine/scene/Image.h"
#include "engine/scene/Instance.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "golden_helpers.h"
#include "scene_support.h"

namespace {

// The display and the reference pictures share this size.
constexpr int kWidth = 32;
constexpr int kHeight = 24;

class SceneCapture : public SceneTest {};

// Builds the scene, then draws three frames of 0.15 s each and compares every one with its
// reference picture anim_scene_N.tga.
TEST_F(SceneCapture, TextsAnAnimatedSpriteAndAnInstanceMatchTheirReferences) {
    setDisplay(kWidth, kHeight);
    Text* small = e.createText();
    e.textSetFont(small, e.loadFont("glyphs"));
    e.textSetText(small, u"AB\nBA");
    e.shapeSetPosX(small, 30.0f);
    e.shapeSetPosY(small, 1.0f);
    // Right-justified, so both lines end at x = 30.
    e.textSetJustify(small, Text::kRight);
    Text* tall = e.loadText("title");  // centred "ABBA" in the small font at (10, 20)
    e.textSetFont(tall, e.loadFont("tall"));
    e.shapeSetPosY(tall, 14.0f);
    Sprite* mover = e.loadSprite("glyphs");
    e.shapeSetPosY(mover, 6.0f);
    e.nodePlayAnim(mover, e.loadAnim("slide"));
    Instance* copy = e.createInstance();
    e.instanceAddShape(copy, mover);
    e.shapeSetPosY(copy, 3.0f);
    e.shapeSetPosX(copy, 1.0f);

    // Each pass advances and reports the anims, clears the frame, resets the draw list,
    // concatenates and draws, so frame n shows the anims at 0.15 × (n + 1) seconds.
    for (int frame = 0; frame < 3; ++frame) {
        e.state().frameDelta_ = 0.15f;
        e.advanceAnimations();
        e.reportAnimEvents();
        // Clearing to 0 first means only this frame's drawing is compared.
        fill(0);
        e.state().drawList_.reset();
        e.concatenate();
        e.drawDrawList();
        expectFrameMatches(e.state().frameBuffer_, kWidth, kHeight,
                           std::string(PELMO_TEST_INPUTS) + "/golden/anim_scene_" + std::to_string(frame) + ".tga",
                           "frame " + std::to_string(frame));
    }
}

}  // namespace
