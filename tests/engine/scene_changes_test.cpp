// The loop on a headless engine draws and presents a frame only where its scene changed: an
// unchanged scene is neither drawn nor presented (each pass still waits out its display frame),
// and whatever changes it (a step's move, an image's pixels, input, a timer, another drawing into
// the frame, the window) is shown in the next pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/raster/Raster.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "engine_spine_helpers.h"
#include "platform/Backend.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlack = 0xFF000000u;

// Runs the loop, acting at chosen passes (counted from 1 as each one's frame is drawn).
struct PassListener : ScreenListener {
    void onFrameDrawn() override {
        ++passes;
        if (drawn) drawn(passes);
    }
    void onTick() override {
        ++ticks;
        if (tick) tick();
    }
    void onFrame() override {
        if (frame) frame();
    }
    void onMouseMove(int x, int y) override {
        if (mouse) mouse(x, y);
    }
    void onMessage(int id, int param) override {
        if (message) message(id);
    }
    std::function<void(int)> drawn;
    std::function<void(int, int)> mouse;
    std::function<void(int)> message;
    std::function<void()> tick;
    std::function<void()> frame;
    int passes = 0;
    int ticks = 0;
};

// A red 4 x 4 square at (10, 10) on a 640 x 480 frame.
class SceneChanges : public ::testing::Test {
public:
    SceneChanges() : e(h.engine()), backend(*platform::headlessBackend()) {
        // The recording services leave the routine table empty; these frames draw.
        e.services().EngineServices::registerRasterRoutines(e);
        root = e.createShape();
        e.sceneSetRoot(root);
        square = e.createSprite();
        image = e.createImage();
        e.imageSetSize(image, 4, 4);
        e.imageClear(image, 1, 0, 0, 1);
        e.spriteAddFrame(square, image);
        e.shapeSetBlendFunc(square, kBlendCopy);
        e.shapeSetPosX(square, 10);
        e.shapeSetPosY(square, 10);
        e.setListener(&listener);
    }
    ~SceneChanges() override {
        e.setListener(nullptr);
        e.releaseSprite(square);
        e.releaseImage(image);
        e.releaseShape(root);
    }

    uint32_t shown(int x, int y) const { return backend.lastFrame[static_cast<size_t>(y) * 640 + x]; }
    uint64_t drawn() const { return e.state().framesDrawn_; }

    HeadlessEngine h;
    Engine& e;
    platform::HeadlessBackend& backend;
    Shape* root = nullptr;
    Sprite* square = nullptr;
    Image* image = nullptr;
    PassListener listener;
};

TEST_F(SceneChanges, AnUnchangedSceneIsNeitherDrawnNorPresented) {
    // The frame's length is read at every frame, as a scene whose steps alone do not tell when it
    // changes: its passes keep the display's pace.
    listener.frame = [&] { (void)e.getFrameDelta(); };
    listener.drawn = [&](int pass) {
        if (pass == 30) e.stop();
    };
    const uint64_t slept = h.clock().slept;
    e.run();
    EXPECT_EQ(drawn(), 1u);
    EXPECT_EQ(backend.presents, 1);
    EXPECT_EQ(e.state().framesUnchanged_, 29u);
    EXPECT_EQ(shown(10, 10), kRed);
    // Every pass still waits out a display frame: an unchanged scene is no busy loop, and the
    // engine clock goes on.
    EXPECT_GE(h.clock().slept - slept, 29u * 16u);
    EXPECT_NEAR(e.time(), 30.0 / 60.0, 0.05);
}

// A scene that stood still for half a second waits three display frames a pass; any change brings
// the display's pace back, and a record coming due keeps it, so nothing is delivered late.
TEST_F(SceneChanges, AStillSceneIsLookedAtLessOftenWithoutDelayingWhatComesDue) {
    // Read at every frame, as above: the display's pace, not the steps'.
    listener.frame = [&] { (void)e.getFrameDelta(); };
    std::vector<uint64_t> waited(1, 0);
    uint64_t before = h.clock().slept;
    double deliveredAt = -1.0;
    double dueAt = -1.0;
    listener.drawn = [&](int pass) {
        waited.push_back(h.clock().slept - before);
        before = h.clock().slept;
        if (pass == 45) e.shapeSetPosX(square, 20);
        if (pass == 100) {
            dueAt = e.time() + 1.0;
            e.postMessage(7, 0, 1.0f);
        }
        if (pass == 160) e.stop();
    };
    listener.message = [&](int) { deliveredAt = e.time(); };
    e.run();
    ASSERT_EQ(waited.size(), 161u);
    // Passes 2-30 wait one frame each; the 30th pass in a row with nothing new (pass 31) and those
    // after it, three.
    for (int pass = 2; pass <= 30; ++pass) EXPECT_LE(waited[pass], 17u) << "pass " << pass;
    for (int pass = 31; pass <= 45; ++pass) EXPECT_GE(waited[pass], 49u) << "pass " << pass;
    // The move at pass 45 is drawn by pass 46, and the next 30 passes wait one frame again.
    EXPECT_EQ(shown(20, 10), kRed);
    for (int pass = 46; pass <= 75; ++pass) EXPECT_LE(waited[pass], 17u) << "pass " << pass;
    EXPECT_GE(waited[76], 49u);
    // The message is delivered within one display frame of its time though the scene stood still.
    ASSERT_GE(deliveredAt, 0.0);
    EXPECT_GE(deliveredAt, dueAt - 1e-6);
    EXPECT_LE(deliveredAt, dueAt + 1.0 / 60.0 + 0.002);
}

// A scene that only its steps change (each step moves the square) waits from one step to the
// next rather than at every display frame between them, each pass then running one step; whatever
// reads the display's time outside a step (the frame's length, the step fraction, the clock) may
// draw something new at any frame, and keeps the display's pace.
TEST_F(SceneChanges, ASceneOnlyItsStepsChangeWaitsForTheNextStep) {
    struct Case {
        const char* name;
        std::function<void(Engine&)> eachFrame;  // what the listener's frame reads
        std::function<void(Engine&)> eachStep;   // and its step
        bool held;
    };
    const Case cases[] = {
        {"nothing read", nullptr, nullptr, true},
        {"the clock read in a step", nullptr, [](Engine& e) { (void)e.time(); }, true},
        {"the frame's length read", [](Engine& e) { (void)e.getFrameDelta(); }, nullptr, false},
        {"the clock read", [](Engine& e) { (void)e.time(); }, nullptr, false},
        {"a value between two steps", [](Engine& e) { (void)e.interpolate(0.0f, 1.0f); }, nullptr, false},
        {"a length scaled to the frame", [](Engine& e) { (void)e.scaleToFrame(1.0f); }, nullptr, false},
    };
    ASSERT_EQ(e.getFramerate(), 25);
    for (const Case& c : cases) {
        // A stop hands the input to no listener: each run is given this one again.
        e.setListener(&listener);
        listener.passes = 0;
        listener.ticks = 0;
        float x = 10.0f;
        listener.tick = [&] {
            e.shapeSetPosX(square, x += 1.0f);
            if (c.eachStep) c.eachStep(e);
        };
        listener.frame = [&] {
            if (c.eachFrame) c.eachFrame(e);
        };
        listener.drawn = [&](int pass) {
            if (pass == 60) e.stop();
        };
        const uint64_t slept = h.clock().slept;
        e.run();
        const uint64_t waited = h.clock().slept - slept;
        if (c.held) {
            // A step every pass (the first excepted): the display frames between steps are slept
            // through, not looked at, and the steps keep their 25 a second.
            EXPECT_GE(listener.ticks, 58) << c.name;
            EXPECT_NEAR(static_cast<double>(waited), listener.ticks * 40.0, 60.0) << c.name;
        } else {
            // A pass a display frame, two or three of them to each step.
            EXPECT_LE(waited, 60u * 17u) << c.name;
            EXPECT_LE(listener.ticks, 60 * 17 / 40 + 1) << c.name;
        }
        EXPECT_EQ(shown(static_cast<int>(x), 10), kRed) << c.name;
    }
}

// Each change comes while frames are passed over and is shown by the pass it lands in, the
// part it changed alone; the passes after it are passed over again.
TEST_F(SceneChanges, AChangeIsShownInTheNextPassAndOnlyWhereItChanged) {
    struct Case {
        const char* name;
        // Made at pass 10's end; the pass whose frame must show it.
        std::function<void(SceneChanges&)> change;
        int shownAt;
        int x, y;  // a pixel the change turned
        uint32_t before, after;
    };
    const Case cases[] = {
        {"a move", [](SceneChanges& t) { t.e.shapeSetPosX(t.square, 20); }, 11, 20, 10, kBlack, kRed},
        {"the image's pixels", [](SceneChanges& t) { t.e.imageClear(t.image, 0, 1, 0, 1); }, 11, 12, 12, kRed, kGreen},
        {"a pixel written through a lock",
         [](SceneChanges& t) {
             ASSERT_TRUE(t.e.imageLock(t.image));
             t.image->pixelAt(1, 1)[0] = kGreen;
             t.e.imageUnlock(t.image);
         },
         11, 11, 11, kRed, kGreen},
        {"input: a mouse move the screen answers",
         [](SceneChanges& t) {
             t.listener.mouse = [&t](int x, int) { t.e.shapeSetVisible(t.square, 0.0f); };
             PostMessage(t.e.getWindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
         },
         11, 10, 10, kRed, kBlack},
        {"a timer",
         [](SceneChanges& t) {
             t.listener.message = [&t](int) { t.e.shapeSetPosY(t.square, 30); };
             t.e.postMessage(7, 0, 0.1f);
         },
         -1, 10, 30, kBlack, kRed},
    };
    for (const Case& c : cases) {
        SceneChanges& t = *this;
        e.shapeSetVisible(square, 1.0f);
        e.shapeSetPosX(square, 10);
        e.shapeSetPosY(square, 10);
        e.imageClear(image, 1, 0, 0, 1);
        listener = PassListener{};
        e.setListener(&listener);
        int changedAt = 0;
        int presentsAtChange = 0;
        int shownAt = 0;
        listener.drawn = [&](int pass) {
            if (pass == 10) {
                EXPECT_EQ(shown(c.x, c.y), c.before) << c.name;
                presentsAtChange = backend.presents;
                changedAt = pass;
                c.change(t);
            } else if (pass > 10 && !shownAt && backend.presents > presentsAtChange) {
                shownAt = pass;
            }
            if (pass == 40) e.stop();
        };
        e.run();
        EXPECT_EQ(shownAt, c.shownAt >= 0 ? c.shownAt : shownAt) << c.name;
        EXPECT_GT(shownAt, changedAt) << c.name;
        EXPECT_EQ(shown(c.x, c.y), c.after) << c.name;
        EXPECT_EQ(backend.presents, presentsAtChange + 1) << c.name;
        // The part the square covered before and after, not the whole frame.
        EXPECT_LE(backend.lastArea.right - backend.lastArea.left, 14) << c.name;
        EXPECT_LE(backend.lastArea.bottom - backend.lastArea.top, 24) << c.name;
        EXPECT_GE(backend.areaPresents, 1) << c.name;
    }
}

// An area drawn again is cleared first, unless one image copied as it is (untinted, unturned)
// covers all of it: a tinted copy or a blend shows the clear colour through, and must find it there,
// not the square that stood there the frame before.
TEST_F(SceneChanges, AnAreaOneCopiedImageCoversIsNotClearedFirstAndNoOtherIs) {
    struct Case {
        const char* name;
        int blend;
        float alpha;
        bool covers;
    };
    const Case cases[] = {
        {"a block copy", kBlendBlock, 1.0f, true},
        {"a copy", kBlendCopy, 1.0f, true},
        {"a tinted block copy", kBlendBlock, 0.5f, false},
        {"a blend", kBlendNormal, 1.0f, false},
    };
    Image* backdropImage = e.createImage();
    e.imageSetSize(backdropImage, 64, 64);
    e.imageClear(backdropImage, 0, 0, 1, 0.5f);
    Sprite* backdrop = e.createSprite();
    e.spriteAddFrame(backdrop, backdropImage);
    e.shapeSetDepth(backdrop, 100.0f);
    for (const Case& c : cases) {
        e.shapeSetBlendFunc(backdrop, c.blend);
        e.shapeSetColorA(backdrop, c.alpha);
        e.shapeSetPosX(square, 10);
        e.setListener(&listener);
        listener = PassListener{};
        listener.drawn = [&](int pass) {
            if (pass == 5) e.shapeSetPosX(square, 40);
            if (pass == 10) e.stop();
        };
        e.run();
        // Where the square was shows the backdrop as it shows where the square never stood.
        EXPECT_NE(shown(10, 10), kRed) << c.name;
        EXPECT_EQ(shown(10, 10), shown(30, 10)) << c.name;
        EXPECT_EQ(shown(40, 10), kRed) << c.name;
        EXPECT_EQ(e.state().drawnRecord_.coversWholly(DrawBounds{10, 10, 44, 14}), c.covers) << c.name;
    }
    e.releaseSprite(backdrop);
    e.releaseImage(backdropImage);
}

// A game that takes the frame into its own hands (no auto-draw) after passes drawn by their
// changes: what a pass draws from then on (the cursor at its new place) lands in the frame at once.
TEST_F(SceneChanges, AfterTheGameTakesTheFrameItselfEachPassDrawsStraightIntoIt) {
    Image* dot = e.createImage();
    e.imageSetSize(dot, 2, 2);
    e.imageClear(dot, 0, 1, 0, 1);
    Sprite* cursor = e.createSprite();
    e.spriteAddFrame(cursor, dot);
    e.setCursor(cursor);
    e.showCursor();
    e.enableInput();
    backend.mouseX = 100;
    backend.mouseY = 100;
    listener.drawn = [&](int pass) {
        if (pass == 3) {
            e.setAutoDraw(false);
            backend.mouseX = 200;
            backend.mouseY = 200;
        }
        if (pass == 5) e.stop();
    };
    e.run();
    EXPECT_NE(e.getFrameBuffer()[200 * 640 + 200] & 0x0000FF00u, 0u) << "the cursor at its new place";
    EXPECT_NE(shown(200, 200) & 0x0000FF00u, 0u);
    e.setAutoDraw(true);
    e.setCursor(nullptr);
    e.releaseSprite(cursor);
    e.releaseImage(dot);
}

// What the scene's blits cannot tell: a frame something else drew into, a window that lost or
// changed what it shows. The next pass draws and presents the whole frame.
TEST_F(SceneChanges, WhatTheBlitsCannotTellIsDrawnAndPresentedWhole) {
    struct Case {
        const char* name;
        std::function<void(SceneChanges&)> change;
    };
    const Case cases[] = {
        {"another drawing into the frame",
         [](SceneChanges& t) {
             uint32_t* frame = t.e.getFrameBuffer();
             for (int i = 0; i < 640 * 480; ++i) frame[i] = kGreen;
         }},
        {"the window was exposed", [](SceneChanges& t) { platform::notifyWindowChanged(t.e.getWindowHandle()); }},
        {"a frame presented from outside the loop", [](SceneChanges& t) { t.e.present(); }},
    };
    for (const Case& c : cases) {
        listener = PassListener{};
        e.setListener(&listener);
        uint64_t drawnAtChange = 0;
        int presentsAtChange = 0;
        int areaPresentsAtChange = 0;
        listener.drawn = [&](int pass) {
            if (pass == 5) {
                c.change(*this);
                drawnAtChange = drawn();
                presentsAtChange = backend.presents;
                areaPresentsAtChange = backend.areaPresents;
            }
            if (pass == 10) e.stop();
        };
        e.run();
        EXPECT_EQ(drawn(), drawnAtChange + 1) << c.name;
        EXPECT_EQ(backend.presents, presentsAtChange + 1) << c.name;
        EXPECT_EQ(backend.areaPresents, areaPresentsAtChange) << c.name;
        EXPECT_EQ(shown(10, 10), kRed) << c.name;
        EXPECT_EQ(shown(300, 300), kBlack) << c.name;
    }
}

// A routine that reads the rows it lands on or the pixels beside it draws other pixels when drawn
// in part: a frame holding one is drawn whole when anything in it changed, and not at all when
// nothing did; one whose pixels follow the clock is drawn in every pass.
TEST_F(SceneChanges, ABlitDrawnByPlaceIsDrawnWholeOrNotAtAll) {
    const struct {
        const char* name;
        int blend;
        bool everyPass;
    } cases[] = {{"gradient", kBlendGradient, false}, {"shadow", kBlendShadow, false}, {"water", kBlendWater, true}};
    for (const auto& c : cases) {
        Sprite* other = e.createSprite();
        Image* picture = e.createImage();
        e.imageSetSize(picture, 2, 2);
        e.imageClear(picture, 0, 0, 1, 1);
        e.spriteAddFrame(other, picture);
        e.shapeSetBlendFunc(other, c.blend);
        e.shapeSetPosX(other, 100);
        e.shapeSetPosY(other, 100);
        listener = PassListener{};
        e.setListener(&listener);
        uint64_t drawnBefore = 0;
        int areaPresents = 0;
        listener.drawn = [&](int pass) {
            if (pass == 5) {
                drawnBefore = drawn();
                areaPresents = backend.areaPresents;
                e.shapeSetPosX(square, 20);
            }
            if (pass == 10) e.stop();
        };
        e.run();
        EXPECT_EQ(drawn(), drawnBefore + (c.everyPass ? 5u : 1u)) << c.name;
        if (!c.everyPass) EXPECT_EQ(backend.areaPresents, areaPresents) << c.name;
        EXPECT_EQ(shown(20, 10), kRed) << c.name;
        EXPECT_EQ(shown(10, 10), kBlack) << c.name;
        e.shapeSetPosX(square, 10);
        e.releaseSprite(other);
        e.releaseImage(picture);
    }
}

}  // namespace
