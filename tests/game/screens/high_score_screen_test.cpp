// The high-score table: separators, defaults, insertion, name entry and what reaches the settings.
#include <string>

#include "game/level/Progress.h"
#include "game/screens/ScreenFixture.h"

// 300000 gets one comma and 2147483647 three. A minus sign stays in front, so -1234 becomes
// "-1,234".
TEST(HighScoreFormat, ThousandsSeparators) {
    struct Case {
        const char* name;
        int value;
        const char* expected;
    } cases[] = {
        {"zero", 0, "0"},           {"three digits", 999, "999"},       {"four digits", 1000, "1,000"},
        {"six digits", 300000, "300,000"}, {"seven digits", 1234567, "1,234,567"},
        {"largest", 2147483647, "2,147,483,647"}, {"negative", -1234, "-1,234"},
    };
    for (const Case& c : cases) EXPECT_EQ(withThousands(c.value), c.expected) << c.name;
}

// Letters, digits, blank, underscore and é (0xE9) pass. Control codes, '=', delete, C1 controls,
// surrogates and codes above 16 bits are refused.
TEST(HighScoreFormat, NameCharacters) {
    struct Case {
        const char* name;
        int code;
        bool accepted;
    } cases[] = {
        {"letter", 'A', true},    {"digit", '7', true},   {"blank", ' ', true},  {"underscore", '_', true},
        {"e acute", 0xE9, true},  {"line feed", '\n', false}, {"return", '\r', false}, {"tab", '\t', false},
        {"equals", '=', false},   {"delete", 127, false}, {"nul", 0, false},     {"c1 control", 0x85, false},
        {"surrogate", 0xD800, false}, {"beyond 16 bits", 0x1F600, false},
    };
    for (const Case& c : cases) EXPECT_EQ(isNameCharacter(c.code), c.accepted) << c.name;
}

TEST_F(ScreensTest, DefaultsFillTheTableBestFirst) {
    setDefaultSettings(engine);
    buildAll();
    const char* names[] = {"Tessaly Works", "Z-Bop Rattler", "DJ Tamsk Nine", "Captain Orrin", "Sunny Veldra"};
    const int values[] = {300000, 250000, 200000, 150000, 100000};
    for (int i = 0; i < 5; ++i) {
        FixedString n = highScores.record(i).name;
        EXPECT_STREQ(n.toNarrow(), names[i]) << "row " << i;
        EXPECT_EQ(highScores.record(i).value, values[i]) << "row " << i;
    }
}

// Values are stored ascending by slot, 10 to 50. After build, row 0 holds 50 with name "P5" and
// row 4 holds 10.
TEST_F(ScreensTest, StoredScoresAreSortedWhenRead) {
    for (int i = 1; i <= 5; ++i) {
        engine.setVar("highScoreName" + std::to_string(i), "P" + std::to_string(i));
        engine.setVar("highScoreValue" + std::to_string(i), std::to_string(i * 10));
    }
    highScores.build();
    EXPECT_EQ(highScores.record(0).value, 50);
    EXPECT_EQ(highScores.record(4).value, 10);
    FixedString top = highScores.record(0).name;
    EXPECT_STREQ(top.toNarrow(), "P5");
}

// Names come from a hand-editable file: each is held to what the name entry lets a player type,
// so none runs over its score or off the window, and no control character reaches the table.
TEST_F(ScreensTest, StoredNamesAreHeldToWhatTheEntryTakes) {
    const struct {
        const char* name;
        std::string stored;
        std::string shown;
    } cases[] = {
        {"short name kept", "Ada", "Ada"},
        {"longer than the entry takes", std::string(300, 'W'), std::string(HighScoreScreen::kMaxNameLength, 'W')},
        {"escape sequence loses its control byte", "\x1b[31mRed", "[31mRed"},
        {"tab and equals sign dropped", "a\tb=c", "abc"},
    };
    for (const auto& c : cases) {
        engine.setVar("highScoreName1", c.stored);
        engine.setVar("highScoreValue1", "2147483647");
        highScores.build();
        FixedString shown = highScores.record(0).name;
        EXPECT_EQ(std::string(shown.toNarrow()), c.shown) << c.name;
        // A name may pass 290 pixels by at most one glyph, since the width is checked before each
        // letter is added.
        EXPECT_LT(engine.fontGetTextWidth(nullptr, shown), 290 + engine.glyphWidth) << c.name;
    }
}

// The width limit holds too: with wide glyphs a name stops where typing would have stopped.
TEST_F(ScreensTest, StoredNamesStopAtTheTablesWidth) {
    // At 50 pixels a letter, five letters are 250, under 290, so a sixth is added. At 300 the
    // check fails, leaving "ABCDEF".
    engine.glyphWidth = 50;
    engine.setVar("highScoreName1", "ABCDEFGHIJ");
    engine.setVar("highScoreValue1", "100");
    highScores.build();
    FixedString shown = highScores.record(0).name;
    EXPECT_STREQ(shown.toNarrow(), "ABCDEF") << "typing stops once the name is 290 pixels wide or more";
}

// The table shows "300,000" on show, and the first tick writes the same score as plain digits.
TEST_F(ScreensTest, ShowWritesSeparatorsAndTheFirstTickPlainDigits) {
    setDefaultSettings(engine);
    buildAll();
    highScores.show();
    Shape* root = engine.node("highscore_root");
    EXPECT_EQ(engine.listener, &highScores);
    EXPECT_EQ(engine.animOn(root), "fadein");
    std::vector<std::string> shown;
    for (const std::string& c : engine.callsStartingWith("text 300")) shown.push_back(c);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "text 300,000");
    // Clearing the calls leaves only the tick's own text writes to search.
    engine.calls.clear();
    highScores.onTick();
    EXPECT_EQ(engine.callsStartingWith("text 300").back(), "text 300000");
    EXPECT_FALSE(engine.callsStartingWith("text Pelmo Masters").empty());
}

TEST_F(ScreensTest, InsertingScores) {
    struct Case {
        const char* name;
        int score;
        // A score equal to the fifth does not enter; it must beat it.
        int row;  // -1: the table stays as it was
    } cases[] = {
        {"below all", 50, -1},  {"equal to the fifth", 100000, -1}, {"between", 175000, 3},
        {"above all", 900000, 0}, {"just above the fifth", 100001, 4},
    };
    for (const Case& c : cases) {
        ScreenEngine e;
        GameShared s(e);
        HighScoreScreen table(e, s);
        setDefaultSettings(e);
        table.build();
        table.insertScore(c.score);
        EXPECT_EQ(table.entryRow(), c.row) << c.name;
        EXPECT_EQ(table.isEnteringName(), c.row >= 0) << c.name;
        if (c.row < 0) {
            EXPECT_EQ(table.record(4).value, 100000) << c.name;
            continue;
        }
        EXPECT_EQ(table.record(c.row).value, c.score) << c.name;
        EXPECT_TRUE(table.record(c.row).name.empty()) << c.name;
        // Everything below the new row moved down one and the old fifth dropped out.
        const int expectedLast = c.row == 4 ? c.score : 150000;
        EXPECT_EQ(table.record(4).value, expectedLast) << c.name;
    }
}

// A stored row named "***" is opened for the entry even for a score of 50, which is below all. The
// fifth row keeps 100000.
TEST_F(ScreensTest, AnOlderRecordNamedStarsIsOpenedFirst) {
    setDefaultSettings(engine);
    engine.setVar("highScoreName2", "***");
    highScores.build();
    highScores.insertScore(50);
    EXPECT_EQ(highScores.entryRow(), 1);
    EXPECT_EQ(highScores.record(4).value, 100000);
}

// The sequence traces to "Joe!". 'J', 'o' and 'e' are kept. Line feed, '=', tab, 1 and delete are
// dropped, and '_' is kept until backspace (8) removes it. 13 then ends the entry.
TEST_F(ScreensTest, TypingANameKeepsOnlyPrintableCharactersAndEndsOnEnter) {
    setDefaultSettings(engine);
    buildAll();
    highScores.insertScore(900000);
    for (int code : std::initializer_list<int>{'J', '\n', 'o', '=', '\t', 'e', 1, 27 + 100, '_', 8})
        highScores.onChar(code);  // 127 (27 + 100) is delete; 8 takes the "_" back off
    highScores.onChar('!');
    FixedString typed = highScores.record(0).name;
    EXPECT_STREQ(typed.toNarrow(), "Joe!");
    highScores.onChar(13);
    EXPECT_FALSE(highScores.isEnteringName());
    // Saving writes rows top down, so the old rows shift one slot and the old fifth (100000) is
    // gone from slot 5.
    highScores.save();
    EXPECT_EQ(engine.var("highScoreName1"), "Joe!");
    EXPECT_EQ(engine.var("highScoreValue1"), "900000");
    EXPECT_EQ(engine.var("highScoreName2"), "Tessaly Works");
    EXPECT_EQ(engine.var("highScoreValue5"), "150000");
}

// Escape (27) ends the entry too, and every underscore is then removed, so "_A_B" becomes "AB".
TEST_F(ScreensTest, UnderscoresAreRemovedWhenTheEntryEnds) {
    buildAll();
    highScores.insertScore(10);
    for (int code : std::initializer_list<int>{'_', 'A', '_', 'B'}) highScores.onChar(code);
    highScores.onChar(27);
    FixedString n = highScores.record(0).name;
    EXPECT_STREQ(n.toNarrow(), "AB");
}

// At 30 pixels, nine letters are 270, under 290, so a tenth enters and the name stops at 10. At
// zero width only kMaxNameLength stops it.
TEST_F(ScreensTest, NamesStopAtTheWidthLimitAndTheLengthCap) {
    buildAll();
    highScores.insertScore(10);
    engine.glyphWidth = 30;  // 290 pixels: the check before the tenth letter still passes at 270
    for (int i = 0; i < 20; ++i) highScores.onChar('W');
    EXPECT_EQ(highScores.record(0).name.length(), 10);
    highScores.onChar(27);
    highScores.insertScore(20);
    engine.glyphWidth = 0;  // a font that measures nothing still cannot grow a name without end
    for (int i = 0; i < 100; ++i) highScores.onChar('i');
    EXPECT_EQ(highScores.record(0).name.length(), HighScoreScreen::kMaxNameLength);
}

// Per the expected strings, the cursor hides at 0.01 and the next blink is half a second later. It
// shows at 0.52 and hides again at 1.03.
TEST_F(ScreensTest, TheCursorBlinksEveryHalfSecond) {
    buildAll();
    highScores.insertScore(10);  // cursorShown true, next blink now
    highScores.onChar('A');
    std::vector<std::string> seen;
    for (double t : {0.01, 0.3, 0.52, 0.9, 1.03}) {
        engine.now = t;
        highScores.onTick();
        seen.push_back(engine.callsStartingWith("text A").back());
    }
    const std::vector<std::string> expected = {"text A ", "text A ", "text A_", "text A_", "text A "};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(engine.callsStartingWith("text Enter your Initials").empty());
}

// The first Continue only ends the entry, and the fade-in stays on the root. The second starts the
// fade-out. Only its end with play index 0 hands the events to the menu and hides the root.
TEST_F(ScreensTest, ContinueEndsTheEntryFirstThenLeavesForTheMenu) {
    buildAll();
    highScores.show();
    highScores.insertScore(10);
    Button* cont = highScores.continueButton();
    press(highScores, cont);
    EXPECT_FALSE(highScores.isEnteringName());
    Shape* root = highScores.root();
    EXPECT_EQ(engine.animOn(root), "fadein");
    press(highScores, cont);
    EXPECT_EQ(engine.animOn(root), "fadeout");
    // A looped or secondary play of the fade is not the end.
    Anim* fade = engine.playing(root);
    highScores.onAnimFinished(root, fade, 1);
    EXPECT_EQ(engine.listener, &highScores);
    highScores.onAnimFinished(root, fade, 0);
    EXPECT_EQ(engine.listener, &menu);
    EXPECT_EQ(engine.shapeGetVisible(root), 0.0f);
}
