// Releasing a sprite, font, image or shape that a widget or an emitter was handed: the holder lets
// go of it, and its next step, draw, emission or text change never reaches the destroyed object.
#include <gtest/gtest.h>

#include <functional>

#include "engine/emitter/Emitter.h"
#include "engine/facade/EngineState.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/scene_support.h"
#include "engine/text/Font.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Checkbox.h"
#include "engine/widgets/Radio.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Textbox.h"

namespace {

// Each table case builds its holder, releases what it was handed, then drives a whole frame and
// tears the scene down with these helpers.
class HeldLinkTest : public SceneTest {
protected:
    // One whole frame: every node's step, the walk and the draw.
    void frame() {
        // The draw list is reset before transformScene so the walk fills an empty list, and
        // drawDrawList draws only what this walk put there; after a release, the step, the walk
        // and the draw are all paths that could reach the destroyed object.
        e.stepNodes();
        e.state().drawList_.reset();
        e.transformScene();
        e.drawDrawList();
    }
    // Every object gone, and a fresh start-up root for the next case.
    void freshScene() {
        // destroyNodes takes the root with everything else, so a new root shape is made both the
        // start-up and the current root before the next case loads its holder.
        e.services().destroyNodes(e);
        e.state().startupRoot_ = e.services().createRootShape(e);
        e.state().currentRoot_ = e.state().startupRoot_;
    }
};

// One holder and resource link per row; the test calls hand, held, release, held, use and then a
// frame, in that order.
struct HeldCase {
    const char* name;
    // Hands a fresh resource to a fresh holder and answers the resource.
    std::function<Resource*()> hand;
    // Releases the resource through its engine operation.
    std::function<void(Resource*)> release;
    // What the holder does next that used to reach the resource.
    std::function<void()> use;
    // The holder's getter for the link: none once the resource is gone.
    std::function<Resource*()> held;
};

TEST_F(HeldLinkTest, ReleasingWhatAHolderWasHandedClearsItsLink) {
    // The lambdas capture these by reference: a row's hand sets its holder, and that row's use and
    // held read it later in the same pass.
    Button* button = nullptr;
    Radio* radio = nullptr;
    Checkbox* box = nullptr;
    Slider* slider = nullptr;
    Textbox* textbox = nullptr;
    Emitter* emitter = nullptr;
    // Every sprite case hands a fresh "rgba32" sprite and releases it through releaseSprite; only
    // the font row has a release of its own.
    auto sprite = [&] { return e.loadSprite("rgba32"); };
    auto releaseSprite = [&](Resource* r) { e.releaseSprite(static_cast<Sprite*>(r)); };
    const HeldCase cases[] = {
        {"emitter texture",
         [&]() -> Resource* {
             emitter = e.createEmitter();
             Sprite* s = sprite();
             e.emitterSetTexture(emitter, s);
             return s;
         },
         releaseSprite, [&] { e.emitterEmit(emitter, 2); }, [&] { return e.emitterGetTexture(emitter); }},
        {"button normal look",
         [&]() -> Resource* {
             button = e.loadButton("ok");
             Sprite* s = sprite();
             e.buttonSetSprite1(button, s);
             return s;
         },
         releaseSprite, [&] { button->step(); }, [&] { return e.buttonGetSprite1(button); }},
        {"button pressed look",
         [&]() -> Resource* {
             button = e.loadButton("ok");
             Sprite* s = sprite();
             e.buttonSetSprite2(button, s);
             return s;
         },
         releaseSprite, [&] { button->step(); }, [&] { return e.buttonGetSprite2(button); }},
        {"button hover look",
         [&]() -> Resource* {
             button = e.loadButton("ok");
             Sprite* s = sprite();
             e.buttonSetSprite3(button, s);
             return s;
         },
         releaseSprite, [&] { button->step(); }, [&] { return e.buttonGetSprite3(button); }},
        {"radio mark",
         [&]() -> Resource* {
             radio = e.loadRadio("pick");
             // The radio is checked before its mark is handed, so its step after the release runs
             // with a checked radio.
             e.radioSetChecked(radio, true);
             Sprite* s = sprite();
             e.radioSetValue(radio, s);
             return s;
         },
         releaseSprite, [&] { radio->step(); }, [&] { return e.radioGetValue(radio); }},
        {"check box mark",
         [&]() -> Resource* {
             box = e.loadCheckbox("pick");
             Sprite* s = sprite();
             e.checkboxSetValue(box, s);
             return s;
         },
         releaseSprite, [&] { box->step(); }, [&] { return e.checkboxGetValue(box); }},
        {"slider track",
         [&]() -> Resource* {
             slider = e.loadSlider("volume");
             Sprite* s = sprite();
             e.sliderSetSprite1(slider, s);
             return s;
         },
         releaseSprite, [&] { slider->step(); }, [&] { return e.sliderGetSprite1(slider); }},
        {"slider knob",
         [&]() -> Resource* {
             slider = e.loadSlider("volume");
             Sprite* s = sprite();
             e.sliderSetSprite2(slider, s);
             return s;
         },
         releaseSprite, [&] { slider->step(); }, [&] { return e.sliderGetSprite2(slider); }},
        {"text box background",
         [&]() -> Resource* {
             textbox = e.loadTextbox("note");
             Sprite* s = sprite();
             e.textboxSetSprite1(textbox, s);
             return s;
         },
         releaseSprite, [&] { textbox->step(); }, [&] { return e.textboxGetSprite1(textbox); }},
        {"text box font",
         [&]() -> Resource* {
             textbox = e.loadTextbox("note");
             Font* f = e.loadFont("glyphs");
             // The text box's second link takes a font, released with releaseFont, and the use
             // that follows is a text change, which lays the text out after the font is gone.
             e.textboxSetSprite2(textbox, f);
             return f;
         },
         [&](Resource* r) { e.releaseFont(static_cast<Font*>(r)); }, [&] { e.textboxSetText(textbox, "AB BA AB"); },
         [&] { return e.textboxGetSprite2(textbox); }},
        {"window content",
         [&]() -> Resource* {
             button = e.loadButton("ok");
             Sprite* s = sprite();
             // The content link is read straight from the button, and its use is a draw rather
             // than a step.
             e.windowSetContent(button, s);
             return s;
         },
         releaseSprite, [&] { button->draw(); }, [&] { return button->content(); }},
    };
    for (const HeldCase& c : cases) {
        Resource* handed = c.hand();
        // ASSERT rather than EXPECT: a link not taken would make the release check below prove
        // nothing, so the test stops there.
        ASSERT_EQ(c.held(), handed) << c.name;
        c.release(handed);
        EXPECT_EQ(c.held(), nullptr) << c.name;
        // Both the use and the full frame must run with the holder's link already empty;
        // freshScene then clears every object so no holder carries into the next row.
        c.use();
        frame();
        freshScene();
    }
}

// Counts: one particle with the first texture, still one after that texture is released, since an
// emission without a texture adds none, and two once a new texture is set.
TEST_F(HeldLinkTest, AnEmitterWithoutItsTextureEmitsNothingUntilAnotherIsSet) {
    Emitter* em = e.createEmitter();
    *em->findPlug("lifetime") = 100.0f;  // every particle stays alive, so none is reused
    Sprite* first = e.loadSprite("rgba32");
    e.emitterSetTexture(em, first);
    e.emitterEmit(em, 1);
    ASSERT_EQ(em->particles().size(), 1u);
    e.releaseSprite(first);
    e.emitterEmit(em, 1);
    EXPECT_EQ(em->particles().size(), 1u);
    e.emitterSetTexture(em, e.loadSprite("rgba32"));
    e.emitterEmit(em, 1);
    EXPECT_EQ(em->particles().size(), 2u);
}

// One image becomes a frame of two sprites: the emitter's texture, which the emitted particle
// shows with one frame, and the button's normal look. Releasing the image must take the frame out
// of both before the three frames draw them.
TEST_F(HeldLinkTest, AReleasedImageLeavesTheFramesOfParticlesAndWidgetSprites) {
    setDisplay(64, 64);
    Image* image = e.loadImage("rgba32");
    Sprite* texture = e.createSprite();
    e.spriteAddFrame(texture, image);
    Emitter* em = e.createEmitter();
    e.emitterSetTexture(em, texture);
    e.emitterEmit(em, 1);
    ASSERT_EQ(em->particles().size(), 1u);
    ASSERT_EQ(em->particles()[0].sprite->frameCount(), 1);
    Button* button = e.loadButton("ok");
    Sprite* look = e.buttonGetSprite1(button);
    ASSERT_NE(look, nullptr);
    // The look's own frame count comes from the widget file, so it is recorded here and the check
    // after the release compares against it rather than against a fixed number.
    const int looks = look->frameCount();
    e.spriteAddFrame(look, image);
    ASSERT_EQ(look->frameCount(), looks + 1);

    // After this, the particle's sprite has 0 frames and the look is back to the count recorded
    // above.
    e.releaseImage(image);
    EXPECT_EQ(em->particles()[0].sprite->frameCount(), 0);
    EXPECT_EQ(look->frameCount(), looks);
    for (int i = 0; i < 3; ++i) frame();
}

// Radio b is in a's sibling list when it is released; the check below goes through that list.
TEST_F(HeldLinkTest, AReleasedRadioLeavesItsSiblingsGroups) {
    Radio* a = e.loadRadio("pick");
    Radio* b = e.loadRadio("pick");
    e.radioAddSibling(a, b);
    e.releaseRadio(b);
    // Checking `a` unchecks its listed siblings: none is left to reach.
    e.radioSetChecked(a, true);
    EXPECT_TRUE(e.radioGetChecked(a));
}

// The answer is 0 both for a loaded slider and for a null slider.
TEST_F(HeldLinkTest, TheSliderReservedOperationAnswersZero) {
    Slider* slider = e.loadSlider("volume");
    EXPECT_EQ(e.sliderReserved(slider), 0);
    EXPECT_EQ(e.sliderReserved(nullptr), 0);
}

}  // namespace
