// The scoreboard: labels, modes, typing the win message, and where continue leads.
#include <algorithm>
#include <string>

#include "engine/emitter/Emitter.h"
#include "game/screens/ScreenFixture.h"

// The first label is set while play.tutorial is false and reads "Level 4". The second is set while
// it is true and reads "Tutorial 2".
TEST_F(ScreensTest, LabelsAndNumbers) {
    buildAll();
    scoreboard.setLevelLabel(4);
    play.tutorial = true;
    scoreboard.setLevelLabel(2);
    scoreboard.setTimeBonus(120);
    scoreboard.setTotal(-5);
    // The calls accumulate, so both labels are found among them. The total -5 keeps its sign and
    // comes last.
    auto texts = engine.callsStartingWith("text ");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "text Level 4"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "text Tutorial 2"), texts.end());
    EXPECT_EQ(texts.back(), "text -5");
}

// Modes 0, 1 and 2 each show exactly one of the three groups, and each show makes the scoreboard
// the listener.
TEST_F(ScreensTest, ModesShowTheirGroup) {
    struct Case {
        const char* name;
        int mode;
        float panel, over, won;
    } cases[] = {{"game over", 0, 0, 1, 0}, {"continue", 1, 1, 0, 0}, {"game won", 2, 0, 0, 1}};
    // One build is shared by all rows, and each show sets the visibility of the groups again.
    buildAll();
    for (const Case& c : cases) {
        scoreboard.setMode(c.mode);
        scoreboard.show();
        EXPECT_EQ(engine.shapeGetVisible(scoreboard.panelGroup()), c.panel) << c.name;
        EXPECT_EQ(engine.shapeGetVisible(scoreboard.gameOverGroup()), c.over) << c.name;
        EXPECT_EQ(engine.shapeGetVisible(scoreboard.winGroup()), c.won) << c.name;
        EXPECT_EQ(engine.listener, &scoreboard) << c.name;
    }
}

TEST_F(ScreensTest, TheWinMessageTypesOneCharacterAtATime) {
    buildAll();
    scoreboard.setMode(ScoreboardScreen::kGameWon);
    scoreboard.show();
    // show types the first character by itself, so the count starts at 1.
    EXPECT_EQ(scoreboard.typedCount(), 1);
    EXPECT_EQ(engine.callsStartingWith("text C").back(), "text C");
    const int length = scoreboard.winMessage().length();
    // The loop starts at 1 because show already typed one character, and length - 1 messages bring
    // the count to length.
    for (int i = 1; i < length; ++i) scoreboard.onMessage(ScoreboardScreen::kTypeMessage, 0);
    EXPECT_EQ(scoreboard.typedCount(), length);
    // One 506 for each character but the last.
    EXPECT_EQ(static_cast<int>(engine.callsStartingWith("post 506").size()), length - 1);
    FixedString whole = scoreboard.winMessage();
    EXPECT_EQ(engine.callsStartingWith("text Congratulations").back(), std::string("text ") + whole.toNarrow());
    engine.calls.clear();
    // A firework emits 30 particles and posts a single 507.
    scoreboard.onMessage(ScoreboardScreen::kFireworkMessage, 0);
    EXPECT_EQ(engine.callsStartingWith("emit fireworks_emitter 30").size(), 1u);
    ASSERT_EQ(engine.callsStartingWith("post 507").size(), 1u);
}

TEST_F(ScreensTest, SparksAndFireworksArePlacedAndTintedByTheirDraws) {
    buildAll();
    scoreboard.setMode(ScoreboardScreen::kGameWon);
    scoreboard.show();
    // The same seed twice: once to know the draws, once for the steps.
    engine.seedRandom(4321);
    // The draws are taken in the order the step uses them: x, y, then blue, green and red. For
    // example, a draw of 1000 for x gives 1000 % 540 + 50 = 590, and 1234 for blue gives 234 *
    // 0.001 = 0.234.
    const int x = randomInt(), y = randomInt(), b = randomInt(), g = randomInt(), r = randomInt();
    engine.seedRandom(4321);
    scoreboard.onMessage(ScoreboardScreen::kFireworkMessage, 0);
    Emitter* fireworks = scoreboard.fireworksEmitter();
    EXPECT_FLOAT_EQ(engine.shapeGetPosX(fireworks), static_cast<float>(x % 540 + 50));
    EXPECT_FLOAT_EQ(engine.shapeGetPosY(fireworks), static_cast<float>(y % 50 + 10));
    EXPECT_FLOAT_EQ(engine.shapeGetColorB(fireworks), static_cast<float>(b % 1000) * 0.001f);
    EXPECT_FLOAT_EQ(engine.shapeGetColorG(fireworks), static_cast<float>(g % 1000) * 0.001f);
    EXPECT_FLOAT_EQ(engine.shapeGetColorR(fireworks), static_cast<float>(r % 1000) * 0.001f);
    // Alpha is not drawn and stays at 1.
    EXPECT_FLOAT_EQ(engine.shapeGetColorA(fireworks), 1.0f);

    engine.seedRandom(99);
    // The sparks take three draws, blue, green and red, and no position draws.
    const int sb = randomInt(), sg = randomInt(), sr = randomInt();
    engine.seedRandom(99);
    scoreboard.onMessage(ScoreboardScreen::kTypeMessage, 0);
    Emitter* sparks = scoreboard.starEmitter();
    // typed is read after the message, so it already counts the character just typed. The sparks
    // sit 5 to the left of and 20 above that character's pen position.
    const int typed = scoreboard.typedCount();
    EXPECT_FLOAT_EQ(engine.shapeGetPosX(sparks), engine.textGetPenX(scoreboard.winTextNode(), typed) - 5.0f);
    EXPECT_FLOAT_EQ(engine.shapeGetPosY(sparks), engine.textGetPenY(scoreboard.winTextNode(), typed) - 20.0f);
    EXPECT_FLOAT_EQ(engine.shapeGetColorB(sparks), static_cast<float>(sb % 1000) * 0.001f);
    EXPECT_FLOAT_EQ(engine.shapeGetColorG(sparks), static_cast<float>(sg % 1000) * 0.001f);
    EXPECT_FLOAT_EQ(engine.shapeGetColorR(sparks), static_cast<float>(sr % 1000) * 0.001f);
}

TEST_F(ScreensTest, ContinueLeadsOnByModeAndTutorial) {
    buildAll();
    // With tutorialCount at 3, play.level 3 is the last tutorial level.
    engine.setVar("tutorialCount", "3");
    engine.setVar("level", "7");
    // Last tutorial level: back to the menu with the tutorial marked played and the level reset.
    play.tutorial = true;
    play.level = 3;
    play.running = true;
    scoreboard.setMode(ScoreboardScreen::kContinue);
    scoreboard.show();
    engine.finish(scoreboard, scoreboard.root());
    // The end of the fade-in returns input as its last call.
    EXPECT_EQ(engine.calls.back(), "input on");
    press(scoreboard, scoreboard.continueButton());
    engine.finish(scoreboard, scoreboard.root());
    EXPECT_EQ(engine.listener, &menu);
    EXPECT_EQ(engine.var("tutorialPlayed"), "1");
    // The saved level 7 is set back to 1.
    EXPECT_EQ(engine.var("level"), "1");
    EXPECT_EQ(play.level, 1);
    EXPECT_FALSE(play.running);
    // An earlier tutorial level, or a normal level: the next level.
    play.level = 2;
    scoreboard.show();
    press(scoreboard, scoreboard.continueButton());
    engine.finish(scoreboard, scoreboard.root());
    // The whole list is compared, so the return to the menu above made no calls on the play
    // screen.
    EXPECT_EQ(play.calls, (std::vector<std::string>{"activate", "nextLevel"}));
    // Game over: the score goes into the table.
    play.score = 400000;
    scoreboard.setMode(ScoreboardScreen::kGameOver);
    scoreboard.show();
    press(scoreboard, scoreboard.continueButton());
    engine.finish(scoreboard, scoreboard.root());
    EXPECT_EQ(engine.listener, &highScores);
    // The score of 400000 goes into row 0, the row being entered.
    EXPECT_EQ(highScores.entryRow(), 0);
    EXPECT_EQ(highScores.record(0).value, 400000);
}
