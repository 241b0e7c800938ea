// The console: its lines at 640x480, printing, opening with the toggle characters, the input line
// with backspace and history, and the frame-rate display.
#include <string>

#include <gtest/gtest.h>

#include "console_support.h"
#include "engine/base/Reports.h"
#include "engine/console/Console.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Font.h"
#include "engine/text/TextNode.h"
#include "platform/Win32.h"

namespace {

class ConsoleTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        startEngine(true);
    }
    Console& console() { return *e().console(); }
    void type(const std::string& keys) {
        for (char c : keys) e().postWindowMessage(WM_CHAR, static_cast<unsigned char>(c), 0);
    }
};

TEST_F(ConsoleTest, TwelveLinesAndTheTitle) {
    ASSERT_EQ(console().lineCount(), 12);
    EXPECT_EQ(text(console().line(11)), "Pelmo Glorpers");
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(e().shapeGetPosY(console().line(i)), static_cast<float>(i * 16) + 15.0f) << i;
    EXPECT_FALSE(e().isConsoleVisible());
    debugPrint("one %d", 1);
    EXPECT_EQ(text(console().line(11)), "one 1\n");
    EXPECT_EQ(text(console().line(10)), "Pelmo Glorpers");
    EXPECT_EQ(text(console().statsText()), "0");
}

TEST_F(ConsoleTest, ToggleTypeAndHistory) {
    e().createVar("a", "0", false);
    type("x");
    EXPECT_TRUE(console().input().empty());  // closed: the character took its normal way
    type("`");
    EXPECT_TRUE(e().isConsoleVisible());
    type("setVarInt a 5q\b\r");
    EXPECT_EQ(e().getVarInt("a"), 5);
    EXPECT_EQ(text(console().line(11)), "setVarInt a 5");
    type("getVarInt a\r");
    EXPECT_EQ(text(console().line(11)), "Result: 5\n");
    ASSERT_EQ(console().historyCount(), 2);
    EXPECT_EQ(console().historyCursor(), 2);
    type("[[[");
    EXPECT_EQ(std::string(FixedString(console().input()).toNarrow()), "setVarInt a 5");
    type("]");
    EXPECT_EQ(std::string(FixedString(console().input()).toNarrow()), "getVarInt a");
    type("]");
    EXPECT_TRUE(console().input().empty());
    EXPECT_EQ(console().historyCursor(), 2);
    type("\r");  // empty input does nothing
    EXPECT_EQ(console().historyCount(), 2);
    type("~");
    EXPECT_FALSE(e().isConsoleVisible());
}

TEST_F(ConsoleTest, FrameRateAndInputLine) {
    type("`ab");
    e().drawStatsOverlay();
    // The last pass's length is 0 before the loop ran: the rate text is cut to nothing.
    EXPECT_EQ(text(console().statsText()).substr(text(console().statsText()).size() - 5), " fps\n");
    EXPECT_EQ(text(console().inputText()), "> ab_");
}

// The console's font as the game ships it, and the built-in one standing in when none serves.
class ConsoleFontTest : public EngineFixture {
protected:
    Console& console() { return *e().console(); }
    // Every line, the input line and the frame-rate display carry one font that draws text.
    void expectReadableText(int lineHeight) {
        ASSERT_GT(console().lineCount(), 0);
        Font* font = console().line(0)->font();
        ASSERT_NE(font, nullptr);
        if (lineHeight > 0) EXPECT_EQ(e().fontGetLineHeight(font), lineHeight);
        EXPECT_EQ(console().lineCount(), 240 / e().fontGetLineHeight(font) - 3);
        EXPECT_GT(e().fontGetTextWidth(font, "Pelmo 60.00 fps"), 0);
        ASSERT_NE(font->sheet(), nullptr);
        EXPECT_NE(font->sheet()->currentFrame(), nullptr);
        EXPECT_EQ(console().inputText()->font(), font);
        EXPECT_EQ(console().statsText()->font(), font);
    }
    int fallbackNotes() const {
        int n = 0;
        for (const std::string& line : startupLines())
            if (line.find("the built-in font stands in") != std::string::npos) ++n;
        return n;
    }
};

TEST_F(ConsoleFontTest, TheGamesOwnDataHasTheConsoleFont) {
    if (!copyGamePack()) GTEST_SKIP() << "the game's data is not built";
    startEngine(true, false);
    expectReadableText(0);
    EXPECT_EQ(fallbackNotes(), 0);
    for (const std::string& line : startupLines()) EXPECT_EQ(line.find("Unable to locate font"), std::string::npos) << line;
}

TEST_F(ConsoleFontTest, WithoutAFontFileTheBuiltInOneStandsIn) {
    startEngine(true, false);
    expectReadableText(10);
    EXPECT_EQ(fallbackNotes(), 1);
    // The title comes first; the note then says, on the console too, why the small font shows.
    const int last = console().lineCount() - 1;
    EXPECT_EQ(text(console().line(last - 1)), "Pelmo Glorpers");
    EXPECT_NE(text(console().line(last)).find("the built-in font stands in"), std::string::npos);
}

TEST_F(ConsoleFontTest, AFontFileWithoutAHeaderIsNoFontEither) {
    writeFile("Pelmo/fonts/default_font.fnt", "");
    startEngine(true, false);
    expectReadableText(10);
    EXPECT_EQ(fallbackNotes(), 1);
}

class ConsoleDisabledTest : public EngineFixture {};

TEST_F(ConsoleDisabledTest, NoNodesAndTogglesIgnored) {
    startEngine(false);
    EXPECT_EQ(e().sceneGetNodeCount(), 0);
    e().postWindowMessage(WM_CHAR, '`', 0);
    EXPECT_FALSE(e().isConsoleVisible());
    ASSERT_NE(e().console(), nullptr);
    EXPECT_EQ(e().console()->lineCount(), 0);
}

}  // namespace
