// The title screen: skipping it, the logo sequence, the bob and the hand-over to the menu.
#include <algorithm>
#include <cmath>

#include "game/screens/ScreenFixture.h"

// Without the "showSplash" setting, show() passes the listener straight to the menu: the shared
// background is visible at once and no music call is recorded.
TEST_F(ScreensTest, WithoutShowSplashTheMenuShowsAtOnce) {
    buildAll();
    splash.show();
    EXPECT_EQ(engine.listener, &menu);
    EXPECT_EQ(engine.shapeGetVisible(shared.background()), 1.0f);
    EXPECT_TRUE(engine.callsStartingWith("music").empty());
}

// With "showSplash" set to "1", the splash keeps the listener and the background stays hidden
// while the sheen plays "logo_swipe", and exactly one call starting "post 500" is recorded.
TEST_F(ScreensTest, TheLogoSequenceLeadsToTheTitle) {
    engine.setVar("showSplash", "1");
    buildAll();
    splash.show();
    EXPECT_EQ(engine.listener, &splash);
    EXPECT_EQ(engine.shapeGetVisible(shared.background()), 0.0f);
    EXPECT_EQ(engine.animOn(splash.sheen()), "logo_swipe");
    EXPECT_EQ(engine.callsStartingWith("post 500").size(), 1u);
    engine.finish(splash, splash.sheen(), 1);  // not the first play: ignored
    EXPECT_NE(engine.animOn(splash.logoGroup()), "fadeout");
    // Only the finish whose last argument is 0 starts the logo group's fadeout; the finish passed
    // 1 above changed nothing.
    splash.onAnimFinished(splash.sheen(), splash.logoSwipe(), 0);
    EXPECT_EQ(engine.animOn(splash.logoGroup()), "fadeout");
    // The end of the logo fadeout hides the logo, shows the title and background, and makes "music
    // menuloop" the latest music call.
    engine.finish(splash, splash.logoGroup());
    EXPECT_EQ(engine.shapeGetVisible(splash.titleGroup()), 1.0f);
    EXPECT_EQ(engine.shapeGetVisible(splash.logoGroup()), 0.0f);
    EXPECT_EQ(engine.shapeGetVisible(shared.background()), 1.0f);
    EXPECT_EQ(engine.callsStartingWith("music").back(), "music menuloop");
    // The call log is cleared here, so the check below counts only sounds that messages 500 and
    // 501 cause.
    engine.calls.clear();
    splash.onMessage(500, 0);
    splash.onMessage(501, 0);
    EXPECT_EQ(engine.callsStartingWith("sound play"), std::vector<std::string>{"sound play openlogo"});
    press(splash, splash.playButton());
    // The play button hides nothing at once: the root is hidden and the menu takes the listener
    // only when the root's fadeout finishes.
    EXPECT_EQ(engine.animOn(splash.root()), "fadeout");
    engine.finish(splash, splash.root());
    EXPECT_EQ(engine.shapeGetVisible(splash.root()), 0.0f);
    EXPECT_EQ(engine.listener, &menu);
}

// Once the logo has faded the glow behind the title pulses with the steps, from faint to full and
// back over its period.
TEST_F(ScreensTest, TheGlowBehindTheTitlePulsesOnceTheLogoHasFaded) {
    engine.setVar("showSplash", "1");
    buildAll();
    splash.show();
    splash.onAnimFinished(splash.sheen(), splash.logoSwipe(), 0);
    engine.finish(splash, splash.logoGroup());
    EXPECT_EQ(engine.shapeGetVisible(splash.glow()), 1.0f);
    // Both start outside the alpha range of 0 to 1, so the first sample sets both bounds.
    float faintest = 2.0f;
    float fullest = -1.0f;
    for (int i = 0; i < 60; ++i) {  // steps of 0.04 s: one period
        splash.onTick();
        faintest = std::min(faintest, engine.shapeGetColorA(splash.glow()));
        fullest = std::max(fullest, engine.shapeGetColorA(splash.glow()));
    }
    EXPECT_NEAR(faintest, 0.45f, 0.02f);
    EXPECT_NEAR(fullest, 1.0f, 0.02f);
}

TEST_F(ScreensTest, TheTitleBobsTwelvePixels) {
    buildAll();
    float lowest = 1000.0f;
    float highest = -1000.0f;
    const float start = splashBobAngle();
    for (int i = 0; i < 600; ++i) {
        splash.onTick();
        const float y = engine.shapeGetPosY(splash.title());
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    // Sixty steps make one turn, so 600 steps make 10 turns, or 6 degrees a step; the title moves
    // 12 pixels either side of 119, which gives 107 and 131.
    EXPECT_NEAR(lowest, 107.0f, 1e-3f);
    EXPECT_NEAR(highest, 131.0f, 1e-3f);
    // Adding 360 before fmod keeps a difference just below zero near 0 rather than near -360.
    EXPECT_NEAR(std::fmod(splashBobAngle() - start + 360.0f, 360.0f), 0.0f, 1e-3f);  // 600 steps: 10 turns
}
