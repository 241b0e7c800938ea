// Clicks through the real engine's window messages on the title and the menu, headless on a
// hand-driven clock: a click acts only on the screen it was pressed on.
#include <gtest/gtest.h>

#include <string>

#include "engine/facade/EngineState.h"
#include "engine/widgets/Button.h"
#include "game/play/PlayRig.h"
#include "platform/Window.h"

using playtest::PlayRig;

namespace {

class ScreenClicks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!playtest::linkGamePack()) GTEST_SKIP() << "the build made no game pack";
    }
    // Each case starts as a fresh installation and leaves no settings behind.
    playtest::ScratchFiles scratch_;
};

void post(PlayRig& rig, UINT message, int x, int y) {
    PostMessage(rig.engine().state().window_, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
}

// The title's "Play!" stands where the menu's "Quit" comes. A second click on it acts on the title
// or on nothing: quick enough to be a double click, or made while the machine is so busy that a
// frame lasts 0.6 s and the menu takes its input in the pass the click is made in (the click is
// handled in the next pass, after the menu's first frame with its input on), it never quits. Once
// the menu has shown, a click there quits as it should.
TEST_F(ScreenClicks, ASecondClickOnTheTitlesPlayNeverQuitsTheGame) {
    const struct {
        const char* name;
        float frameSeconds;   // 0: as the headless window paces frames
        bool whileMenuTakesInput;  // the second click made as the menu takes its input; else at once
        bool doubleClick;     // the second press comes as a double click's
    } cases[] = {
        {"a double click", 0.0f, false, true},
        {"a busy machine's double click", 0.6f, true, true},
        {"rapid clicks on a busy machine", 0.6f, true, false},
    };
    for (const auto& c : cases) {
        PlayRig rig(1234, true);
        Engine& engine = rig.engine();
        engine.setVarInt(FixedString("showSplash"), 1);
        rig.splash().show();
        Button* play = rig.splash().playButton();
        ASSERT_NE(play, nullptr) << c.name;
        const int x = 320;
        const int y = 378;
        // The title shows its button, and input, after the logo.
        ASSERT_TRUE(rig.runUntil([&] { return engine.shapeGetVisible(rig.splash().titleGroup()) != 0.0f && engine.isInputEnabled(); },
                                 20 * 125))
            << c.name;
        rig.runUntil([] { return false; }, 3);
        ASSERT_TRUE(play->contains(x, y)) << c.name;
        post(rig, WM_LBUTTONDOWN, x, y);
        post(rig, WM_LBUTTONUP, x, y);
        bool secondPosted = false;
        auto second = [&] {
            post(rig, c.doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, x, y);
            post(rig, WM_LBUTTONUP, x, y);
            secondPosted = true;
        };
        if (!c.whileMenuTakesInput) second();
        rig.setBeforeDraw([&] {
            if (c.frameSeconds > 0.0f) rig.clock().advanceSeconds(c.frameSeconds);
            if (!secondPosted && engine.getListener() == &rig.menu() && engine.isInputEnabled()) second();
        });
        int shownFrames = 0;
        rig.runUntil([&] {
            if (secondPosted && engine.getListener() == &rig.menu() && engine.isInputEnabled()) ++shownFrames;
            return shownFrames >= 5;
        }, 20 * 125);
        rig.setBeforeDraw(nullptr);
        ASSERT_TRUE(secondPosted) << c.name << ": the menu never took its input";
        // A game that quit runs no more frames of a screen: the case ends there.
        if (engine.getListener() != &rig.menu()) {
            ADD_FAILURE() << c.name << ": the game quit";
            continue;
        }
        Button* quit = rig.menu().button("quit");
        ASSERT_NE(quit, nullptr);
        EXPECT_TRUE(quit->contains(x, y)) << c.name << ": the menu's Quit stands under the title's Play";
        // A click on the menu that has shown quits.
        post(rig, WM_LBUTTONDOWN, x, y);
        post(rig, WM_LBUTTONUP, x, y);
        rig.runUntil([] { return false; }, 5);
        EXPECT_NE(engine.getListener(), &rig.menu()) << c.name << ": a click on the shown menu's Quit";
    }
}

}  // namespace
