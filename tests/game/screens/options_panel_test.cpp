// The options panel: quality snapping, volume sliders, devices, full-screen and resetting the help.
#include <string>

#include "game/screens/ScreenFixture.h"

// Each dragged value snaps to 0, 0.5 or 1 and to level 0, 1 or 2. For example, 0.333 stays at
// level 0 and 0.334 goes to level 1, 0.666 stays at level 1 and 0.7 goes to level 2, and 1.5 lands
// on 1.0, level 2.
TEST_F(ScreensTest, QualitySnapsToThreeLevels) {
    struct Case {
        const char* name;
        float dragged;
        float slider;
        int level;
    } cases[] = {
        {"bottom", 0.0f, 0.0f, 0},       {"exactly 0.333", 0.333f, 0.0f, 0}, {"just above 0.333", 0.334f, 0.5f, 1},
        {"0.4", 0.4f, 0.5f, 1},          {"exactly 0.666", 0.666f, 0.5f, 1}, {"0.7", 0.7f, 1.0f, 2},
        {"beyond the end", 1.5f, 1.0f, 2},
    };
    // One build serves every row, and each row sets its own dragged value, so earlier rows leave
    // no trace.
    buildAll();
    Slider* quality = menu.slider("graphics_quality");
    for (const Case& c : cases) {
        engine.sliderSetValue(quality, c.dragged);
        // Clearing the calls makes the quality line checked below the one this row caused.
        engine.calls.clear();
        menu.onSliderChanged(quality);
        EXPECT_EQ(engine.sliderValue(quality), c.slider) << c.name;
        EXPECT_EQ(engine.callsStartingWith("quality").back(), "quality " + std::to_string(c.level)) << c.name;
    }
}

// An empty saved value gives level 0 with the knob at 0. A saved "3" lies beyond the top level and
// lands on level 2 with the knob at 1.
TEST_F(ScreensTest, SavedQualityIsAppliedAtBuild) {
    struct Case {
        const char* name;
        const char* saved;
        float slider;
        int level;
    } cases[] = {{"none", "", 0.0f, 0}, {"one", "1", 0.5f, 1}, {"two", "2", 1.0f, 2}, {"three", "3", 1.0f, 2}};
    for (const Case& c : cases) {
        // Each row builds its own engine and menu, so the saved value is in place before the only
        // build that reads it.
        ScreenEngine e;
        GameShared s(e);
        MenuScreen m(e, s);
        e.setVar("quality", c.saved);
        m.build();
        EXPECT_EQ(e.sliderValue(m.slider("graphics_quality")), c.slider) << c.name;
        EXPECT_EQ(e.callsStartingWith("quality").back(), "quality " + std::to_string(c.level)) << c.name;
    }
}

TEST_F(ScreensTest, VolumesStartFromTheSettingsAndFollowTheSliders) {
    // The volumes are set before buildAll so that the build starts the sliders from them.
    engine.setVar("soundVolume", "0.25");
    engine.setVar("musicVolume", "0.75");
    buildAll();
    Slider* sound = menu.slider("sound_volume");
    Slider* music = menu.slider("music_volume");
    EXPECT_EQ(engine.sliderValue(sound), 0.25f);
    EXPECT_EQ(engine.sliderValue(music), 0.75f);
    engine.sliderSetValue(sound, 0.5f);
    menu.onSliderChanged(sound);
    engine.sliderSetValue(music, 0.125f);
    menu.onSliderChanged(music);
    // numberText prints 0.5 and 0.125 without trailing zeros.
    EXPECT_EQ(engine.callsStartingWith("sound master").back(), "sound master 0.5");
    EXPECT_EQ(engine.callsStartingWith("music master").back(), "music master 0.125");
    engine.calls.clear();
    // Releasing both sliders gives exactly one play call, button_up, so the music slider's release
    // makes no sound.
    menu.onSliderReleased(sound);
    menu.onSliderReleased(music);
    EXPECT_EQ(engine.callsStartingWith("sound play"), std::vector<std::string>{"sound play button_up"});
}

// A saved volume below 0 puts the knob at 0, one above 1 puts it at 1, and "nan" also puts it at
// 0. The value 1e39 is beyond the range of a float.
TEST_F(ScreensTest, SavedVolumesOutsideTheTravelPutTheKnobsAtItsEnds) {
    struct Case {
        const char* name;
        const char* saved;
        float slider;
    } cases[] = {{"below", "-7", 0.0f}, {"above", "1e39", 1.0f}, {"no number", "nan", 0.0f}, {"inside", "0.25", 0.25f}};
    for (const Case& c : cases) {
        ScreenEngine e;
        GameShared s(e);
        MenuScreen m(e, s);
        e.setVar("soundVolume", c.saved);
        e.setVar("musicVolume", c.saved);
        m.build();
        EXPECT_EQ(e.sliderValue(m.slider("sound_volume")), c.slider) << c.name;
        EXPECT_EQ(e.sliderValue(m.slider("music_volume")), c.slider) << c.name;
    }
}

TEST_F(ScreensTest, SlidersWithoutADeviceAreDisabled) {
    // Only the sound device is missing, so the music slider must stay enabled.
    engine.soundAvailable = false;
    buildAll();
    EXPECT_FALSE(engine.enabled(menu.slider("sound_volume")));
    EXPECT_TRUE(engine.enabled(menu.slider("music_volume")));
}

TEST_F(ScreensTest, FullScreenIsAppliedWhenThePanelCloses) {
    struct Case {
        const char* name;
        bool byEscape;
    } cases[] = {{"done", false}, {"escape", true}};
    for (const Case& c : cases) {
        ScreenEngine e;
        GameShared s(e);
        MenuScreen m(e, s);
        // The menu is the only screen registered, because closing the panel does not hand over to
        // any other screen.
        s.setScreens(nullptr, &m, nullptr, nullptr, nullptr);
        m.build();
        m.show();
        // Opening the options fades the buttons panel out and the options panel in.
        m.onButtonUp(m.button("options"));
        EXPECT_FALSE(m.isButtonsPanelActive()) << c.name;
        EXPECT_EQ(e.animOn(m.optionsPanel()), "fadein") << c.name;
        EXPECT_EQ(e.animOn(m.buttonsPanel()), "fadeout") << c.name;
        // The box is ticked while the panel is open. Full screen is only applied once the panel
        // closes.
        e.checkboxSetChecked(m.fullscreenBox(), true);
        if (c.byEscape)
            m.onChar(27);
        else
            m.onButtonUp(m.button("done"));
        EXPECT_TRUE(m.isButtonsPanelActive()) << c.name;
        EXPECT_EQ(e.var("fullscreen"), "1") << c.name;
        EXPECT_EQ(e.callsStartingWith("fullscreen").back(), "fullscreen 1") << c.name;
        EXPECT_EQ(e.animOn(m.buttonsPanel()), "fadein") << c.name;
        // The menu's check box follows the setting on every show.
        e.setVar("fullscreen", "0");
        // show sets the box again from the variable, so the box turns unticked after the setting
        // becomes "0".
        m.show();
        EXPECT_FALSE(e.checked(m.fullscreenBox())) << c.name;
    }
}

TEST_F(ScreensTest, ResetHelpBringsTheTutorialBack) {
    engine.setVar("tutorialPlayed", "1");
    buildAll();
    menu.show();
    // With tutorialPlayed at "1", tutorial is not offered, so newgame comes first.
    EXPECT_EQ(shownNames().front(), "newgame");
    menu.onButtonUp(menu.button("options"));
    menu.onButtonUp(menu.button("resethelp"));
    EXPECT_EQ(play.calls, std::vector<std::string>{"clearUsedTips"});
    // Resetting the help keeps the options panel open.
    EXPECT_FALSE(menu.isButtonsPanelActive());
    menu.onButtonUp(menu.button("done"));
    // There is no show between these steps, so closing the panel itself rebuilds the button set
    // and brings tutorial back to the front.
    EXPECT_EQ(shownNames().front(), "tutorial");
}
