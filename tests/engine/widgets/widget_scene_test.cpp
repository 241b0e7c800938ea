// A headless scene of every widget kind and two emitters, stepped and drawn over a few frames and
// compared with reference pictures (PELMO_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <string>

#include "engine/emitter/Emitter.h"
#include "engine/facade/EngineState.h"
#include "engine/golden_helpers.h"
#include "engine/scene_support.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Checkbox.h"
#include "engine/widgets/Radio.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Textbox.h"

namespace {

// Both the display set for the test and the size each reference picture is compared at.
constexpr int kWidth = 48;
constexpr int kHeight = 32;

class WidgetScene : public SceneTest {};

// Writes the local position straight into the shape; the world position follows from the walk in
// concatenate.
void place(Shape* s, float x, float y) {
    s->posX_ = x;
    s->posY_ = y;
}

TEST_F(WidgetScene, EveryWidgetKindAndTwoEmittersMatchTheirReferences) {
    setDisplay(kWidth, kHeight);
    place(e.loadButton("ok"), 1, 1);
    Button* off = e.loadButton("ok");
    place(off, 6, 1);
    e.windowSetEnable(off, false);
    Radio* radio = e.loadRadio("pick");
    place(radio, 11, 1);
    e.radioSetChecked(radio, true);
    Checkbox* box = e.loadCheckbox("pick");
    place(box, 16, 1);
    e.checkboxSetChecked(box, true);
    Slider* slider = e.loadSlider("volume");
    place(slider, -9, 0);
    e.sliderSetValue(slider, 0.25f);
    Textbox* note = e.loadTextbox("note");
    place(note, 1, 12);
    e.windowSetWidth(note, 4);
    e.textboxSetText(note, "AB BA AB");

    // No variances, so every particle's path is fixed.
    e.state().engineTime_ = 0.0;
    // The "spark" emitter runs on its own rate, so its particles come from the steps; the "plain"
    // one below gets a single particle emitted by hand before the first step.
    Emitter* rain = e.loadEmitter("spark");
    place(rain, 30, 2);
    e.emitterSetRate(rain, 0.1f);
    // Bounce flag, spread 26 and y direction 3 are set before the one emission, so that particle
    // starts with them.
    Emitter* bouncer = e.loadEmitter("plain");
    place(bouncer, 40, 20);
    e.emitterSetFlags(bouncer, Emitter::kBounce);
    e.emitterSetSpread(bouncer, 26);
    e.emitterSetDirY(bouncer, 3);
    e.emitterEmit(bouncer, 1);

    // Each picture follows four steps of 0.04 of engine time, so frame 0 is taken at 0.16, frame 1
    // at 0.32 and frame 2 at 0.48.
    for (int frame = 0; frame < 3; ++frame) {
        for (int step = 0; step < 4; ++step) {
            e.state().engineTime_ += 0.04;
            e.stepNodes();
        }
        // The buffer is filled with 0 and the draw list reset before each draw, so a picture holds
        // only what this frame's concatenate put in the list.
        fill(0);
        e.state().drawList_.reset();
        e.concatenate();
        e.drawDrawList();
        // Frame N is compared with golden/widget_scene_N.tga under the test inputs folder, and the
        // frame number is given in the failure message.
        expectFrameMatches(e.state().frameBuffer_, kWidth, kHeight,
                           std::string(PELMO_TEST_INPUTS) + "/golden/widget_scene_" + std::to_string(frame) + ".tga",
                           "frame " + std::to_string(frame));
    }
}

}  // namespace
