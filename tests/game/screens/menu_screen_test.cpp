// The menu: which buttons show for which progress, where each button leads, Escape, the catalogue.
#include <string>
#include <vector>

#include "engine/widgets/Button.h"
#include "game/screens/ScreenFixture.h"

namespace {
using Names = std::vector<std::string>;

// A menu alone with a recording play screen, fresh for each table row.
struct MenuRig {
    // Members are built in the order they are declared, so e must come before s and m, which are
    // built from it, and p before m.
    ScreenEngine e;
    GameShared s{e};
    RecordingPlayScreen p;
    // MenuScreen takes both the engine and the shared state, so it has to be declared after both
    // of them.
    MenuScreen m{e, s};
    MenuRig() {
        // The fades are loaded under the names "fadein" and "fadeout" because the tests check
        // animOn(root) against exactly these strings.
        s.setFades(e.loadAnim(FixedString("fadein")), e.loadAnim(FixedString("fadeout")));
        // Only the play screen and the menu are registered and the other three slots stay null, so
        // these rows never press a button that hands over to another screen.
        s.setScreens(&p, &m, nullptr, nullptr, nullptr);
    }
};
}  // namespace

// The expected list follows the progress: a saved level above 1 adds continue, an unplayed
// tutorial adds tutorial, a running level adds resume, and a level lost above level 1 adds retry.
// A level lost at level 1 adds nothing.
TEST_F(ScreensTest, ButtonSetsFollowTheProgress) {
    struct Case {
        const char* name;
        const char* tutorialPlayed;
        const char* level;
        bool startedThisRun;
        bool levelRunning;
        Names expected;
    } cases[] = {
        {"fresh install", "0", "1", false, false,
         {"tutorial", "newgame", "random", "highscore", "options", "distributor", "quit"}},
        {"saved level", "1", "3", false, false,
         {"continue", "newgame", "random", "highscore", "options", "distributor", "quit"}},
        {"saved level, tutorial not played", "0", "3", false, false,
         {"tutorial", "continue", "newgame", "random", "highscore", "options", "distributor", "quit"}},
        {"level in progress", "1", "1", true, true,
         {"resume", "newgame", "random", "highscore", "options", "distributor", "quit"}},
        {"level lost at level 3", "1", "3", true, false,
         {"retry", "newgame", "random", "highscore", "options", "distributor", "quit"}},
        {"level lost at level 1", "1", "1", true, false,
         {"newgame", "random", "highscore", "options", "distributor", "quit"}},
    };
    for (const Case& c : cases) {
        // A fresh rig per row keeps the started-this-run state of one row out of the next.
        MenuRig rig;
        ScreenEngine& e = rig.e;
        RecordingPlayScreen& p = rig.p;
        MenuScreen& m = rig.m;
        // Both variables are set before build and show, so anything those calls read comes from
        // this row.
        e.setVar("tutorialPlayed", c.tutorialPlayed);
        e.setVar("level", c.level);
        m.build();
        // Pressing newgame and finishing the fade marks the game started this run. With level "3"
        // and no level running, this turns continue into retry.
        if (c.startedThisRun) {
            m.onButtonUp(m.button("newgame"));
            e.finish(m, m.root());
        }
        // running is set after the start because the start path itself leaves running false, as
        // the newgame row of the next test checks.
        p.running = c.levelRunning;
        m.show();
        Names shown;
        // The order matters: label returns the name each button was loaded under.
        for (Button* b : m.shownButtons()) shown.push_back(e.label(b));
        EXPECT_EQ(shown, c.expected) << c.name;
        // Resume must be fully shown (1) or fully hidden (0), and never anything in between.
        EXPECT_EQ(e.shapeGetVisible(m.button("resume")), c.levelRunning ? 1.0f : 0.0f) << c.name;
    }
}

TEST_F(ScreensTest, EachButtonStartsItsKindOfGame) {
    struct Case {
        const char* name;
        const char* button;
        bool running;
        std::vector<std::string> playCalls;
        bool runningAfter;
    } cases[] = {
        {"new game", "newgame", true, {"activate", "startAfterTutorial"}, false},
        {"tutorial", "tutorial", true, {"activate", "startTutorial"}, false},
        {"continue", "continue", true, {"activate", "chooseLevel"}, false},
        {"random", "random", true, {"activate", "startRandomMode"}, false},
        {"retry", "retry", false, {"activate", "retryLevel"}, false},
        {"resume", "resume", true, {"activate"}, true},
    };
    for (const Case& c : cases) {
        MenuRig rig;
        ScreenEngine& e = rig.e;
        RecordingPlayScreen& p = rig.p;
        MenuScreen& m = rig.m;
        m.build();
        m.show();
        p.running = c.running;
        // Both the press and the release play a click, which is why two pitches are expected
        // below.
        m.onButtonDown(m.button(c.button));
        m.onButtonUp(m.button(c.button));
        // The release only starts the fade-out. The chosen game begins in onAnimFinished.
        EXPECT_EQ(e.animOn(m.root()), "fadeout") << c.name;
        EXPECT_EQ(e.callsStartingWith("input off").size(), 1u) << c.name;
        EXPECT_TRUE(p.calls.empty()) << c.name << ": nothing starts before the fade ends";
        // finish hands the screen the anim last played on the root, which is the fade-out, and
        // this starts the game.
        e.finish(m, m.root());
        EXPECT_EQ(p.calls, c.playCalls) << c.name;
        // Only resume keeps running true. The retry row starts with false and still ends with
        // false.
        EXPECT_EQ(p.running, c.runningAfter) << c.name;
        EXPECT_TRUE(m.isGameStartedThisRun()) << c.name;
        // Both clicks sound, each at a pitch between 0.8 and 1.2.
        auto pitches = e.callsStartingWith("sound frequency");
        ASSERT_EQ(pitches.size(), 2u) << c.name;
        for (const std::string& line : pitches) {
            // "sound frequency " is 16 characters long, so substr(16) leaves only the number.
            const float f = std::stof(line.substr(16));
            EXPECT_GE(f, 0.8f) << c.name;
            EXPECT_LT(f, 1.2f) << c.name;
        }
    }
}

TEST_F(ScreensTest, EscapeOnAFreshMenuDoesNothing) {
    buildAll();
    menu.show();
    engine.calls.clear();
    // 27 is the ASCII Escape character.
    menu.onChar(27);
    EXPECT_TRUE(engine.calls.empty());
    // Nothing was played on the root, so the screen receives a null anim and must start nothing.
    engine.finish(menu, menu.root());
    EXPECT_TRUE(play.calls.empty());
    EXPECT_FALSE(menu.isGameStartedThisRun());
}

TEST_F(ScreensTest, EscapeResumesALevelInProgress) {
    buildAll();
    menu.show();
    // Starting and finishing a new game first makes this run count as started, which is what lets
    // Escape resume.
    menu.onButtonUp(menu.button("newgame"));
    engine.finish(menu, menu.root());
    // The calls are cleared so that the comparison below sees only what Escape caused.
    play.calls.clear();
    play.running = true;
    menu.show();
    menu.onChar(27);
    EXPECT_EQ(engine.animOn(menu.root()), "fadeout");
    engine.finish(menu, menu.root());
    EXPECT_EQ(play.calls, std::vector<std::string>{"activate"});
    EXPECT_TRUE(play.running);
}

TEST_F(ScreensTest, OtherKeysAndSecondaryAnimEndsAreIgnored) {
    buildAll();
    menu.show();
    menu.onButtonUp(menu.button("newgame"));
    menu.onChar('q');
    // The start is pending, but an anim end with play index 2 is not the fade's own end, so it
    // starts nothing.
    engine.finish(menu, menu.root(), 2);
    EXPECT_TRUE(play.calls.empty());
}

TEST_F(ScreensTest, HighScoreButtonHandsOverAfterTheFade) {
    buildAll();
    menu.show();
    menu.onButtonUp(menu.button("highscore"));
    // The listener stays on the menu until the fade-out ends.
    EXPECT_EQ(engine.listener, &menu);
    engine.finish(menu, menu.root());
    EXPECT_EQ(engine.listener, &highScores);
    EXPECT_TRUE(play.calls.empty());
}

TEST_F(ScreensTest, QuitStopsTheEngineAndTheCatalogueRelaysOut) {
    buildAll();
    menu.show();
    engine.calls.clear();
    menu.onButtonUp(menu.button("distributor"));
    EXPECT_EQ(engine.callsStartingWith("catalogue").size(), 1u);
    menu.onButtonUp(menu.button("quit"));
    EXPECT_EQ(engine.callsStartingWith("stop").size(), 1u);
}

// The storefront's fatal paths end the process inside the catalogue: what the game would write
// into the settings at exit is written before it is entered (the engine then saves the file).
TEST_F(ScreensTest, TheProgressAndScoresAreRecordedBeforeTheCatalogue) {
    buildAll();
    menu.show();
    // The score is inserted only into the table in memory. The variable is set to "0" so that
    // writing the table becomes visible.
    highScores.insertScore(999999);
    engine.setVar("highScoreValue1", "0");
    engine.calls.clear();
    play.calls.clear();
    menu.onButtonUp(menu.button("distributor"));
    EXPECT_EQ(engine.callsStartingWith("catalogue").size(), 1u);
    // recordProgress must be the only call made on the play screen.
    EXPECT_EQ(play.calls, (std::vector<std::string>{"recordProgress"})) << "the level in play was let go";
    EXPECT_EQ(engine.var("highScoreValue1"), "999999") << "the table was not written";
}

TEST_F(ScreensTest, TheFadeInReturnsInputAndMusicLoops) {
    buildAll();
    menu.show();
    engine.calls.clear();
    engine.finish(menu, menu.root());
    EXPECT_EQ(engine.calls.front(), "input on");
    // For the menu, a null song counts as its own song ending, so the loop restarts. The next test
    // shows that other screens ignore null.
    menu.onMusicFinished(nullptr);
    EXPECT_EQ(engine.callsStartingWith("music").back(), "music menuloop");
}

// The menu's song loops under every screen that shows while it plays, as under the menu; another
// song that ends there (the scoreboard's level jingle) is not started again.
TEST_F(ScreensTest, TheMenusSongLoopsUnderEveryScreenItPlaysUnder) {
    buildAll();
    // The jingle gets its own address, so no screen can take it for its menu song.
    Music* jingle = engine.loadMusic(FixedString("levelcomplete"));
    struct Case {
        const char* name;
        ScreenListener* screen;
        Music* song;  // the menu's song as the screen that started it loaded it
    };
    const Case cases[] = {{"title", &splash, splash.menuSong()},
                          {"high-score table after the menu", &highScores, menu.menuSong()},
                          {"high-score table after the title", &highScores, splash.menuSong()},
                          {"scoreboard", &scoreboard, scoreboard.menuSong()}};
    for (const Case& c : cases) {
        // A null song here would turn the first call into the null case, which is expected to do
        // nothing.
        ASSERT_NE(c.song, nullptr) << c.name;
        engine.calls.clear();
        c.screen->onMusicFinished(c.song);
        EXPECT_EQ(engine.callsStartingWith("music"), std::vector<std::string>{"music menuloop"}) << c.name;
        engine.calls.clear();
        c.screen->onMusicFinished(jingle);
        c.screen->onMusicFinished(nullptr);
        EXPECT_TRUE(engine.callsStartingWith("music").empty()) << c.name;
    }
}

TEST_F(ScreensTest, LayoutCentresThePanel) {
    buildAll();
    menu.show();
    // No frame sizes in the recording engine: every part is 0 high, so the panel sits at mid height.
    EXPECT_EQ(engine.shapeGetPosY(menu.buttonsPanel()), static_cast<float>(engine.getDisplayHeight() / 2));
}
