// The console: its lines at 640x480, printing, opening with the toggle characters, the input line
// with backspace and history, and the frame-rate display.
#include <algorithm>
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "console_support.h"
#include "engine/base/Reports.h"
#include "engine/console/Console.h"
#include "engine/facade/EngineServices.h"
#include "engine/facade/EngineState.h"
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

// The console's layout on the game's own data (its console font and its play screen's corner
// icons), measured by what each node draws: nothing of it lands on anything else.
class ConsoleLayoutTest : public EngineFixture {
protected:
    struct Box {
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;  // inclusive; empty when right < 0
        bool empty() const { return right < 0; }
        bool meets(const Box& o) const {
            return !empty() && !o.empty() && left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
        }
    };
    void SetUp() override {
        EngineFixture::SetUp();
        ready_ = copyGamePack();
        if (!ready_) return;
        startEngine(true, false);
        // The recording services leave the routine table empty: these tests draw.
        EngineServices().registerRasterRoutines(e());
    }
    Console& console() { return *e().console(); }
    // Where the node draws on a black frame (every pixel it changes).
    Box drawn(Shape* node) {
        e().state().drawList_.reset();
        e().concatenate();
        e().clearScreen(0.0f, 0.0f, 0.0f);
        node->draw();
        const int w = e().getDisplayWidth(), h = e().getDisplayHeight();
        const uint32_t* pixels = e().getFrameBuffer();
        Box b;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFFu) != 0) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
    static std::string describe(const Box& b) {
        return "(" + std::to_string(b.left) + "," + std::to_string(b.top) + ")-(" + std::to_string(b.right) + "," +
               std::to_string(b.bottom) + ")";
    }
    void type(const std::string& keys) {
        for (char c : keys) e().postWindowMessage(WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    bool ready_ = false;
};

TEST_F(ConsoleLayoutTest, ThePromptIsDrawnInsideThePanelBelowTheLastLine) {
    if (!ready_) GTEST_SKIP() << "the game's data is not built";
    const int panelBottom = e().getDisplayHeight() / 2 - 1;  // the panel's white edge row
    type("`");
    type("gjpqy |_");  // letters that reach below the line and above it
    e().drawStatsOverlay();
    debugPrint("gjpqy |_ Agh");
    const Box prompt = drawn(console().inputText());
    const Box last = drawn(console().line(console().lineCount() - 1));
    ASSERT_FALSE(prompt.empty());
    ASSERT_FALSE(last.empty());
    EXPECT_LT(prompt.bottom, panelBottom) << "prompt " << describe(prompt);
    EXPECT_GT(prompt.top, last.bottom) << "prompt " << describe(prompt) << ", last line " << describe(last);
}

TEST_F(ConsoleLayoutTest, TheFrameRateStandsClearOfThePlayScreensCornerIcons) {
    if (!ready_) GTEST_SKIP() << "the game's data is not built";
    e().textSetText(console().statsText(), "9999.99 fps\n");
    const Box stats = drawn(console().statsText());
    ASSERT_FALSE(stats.empty());
    EXPECT_GE(stats.top, 0);
    EXPECT_LT(stats.right, e().getDisplayWidth());
    // The play screen's icons along the top: the time meter, the score meter with its star, the
    // score plaque. Each is placed by its own sprite file.
    for (const char* name : {"time_base", "score_base", "score_bar"}) {
        Sprite* icon = e().loadSprite(name);
        const Box at = drawn(icon);
        ASSERT_FALSE(at.empty()) << name;
        EXPECT_FALSE(stats.meets(at)) << name << " " << describe(at) << ", frame rate " << describe(stats);
        e().releaseSprite(icon);
    }
}

TEST_F(ConsoleLayoutTest, LongLinesGoOnOverTheNextOnesShortOfTheFrameRate) {
    if (!ready_) GTEST_SKIP() << "the game's data is not built";
    e().textSetText(console().statsText(), "9999.99 fps\n");
    const Box stats = drawn(console().statsText());
    const std::string words = "every line printed here runs on and on across the whole width of the panel";
    const std::string unbroken(150, 'W');
    debugPrint("%s %s %s", words.c_str(), words.c_str(), words.c_str());
    debugPrint("%s", unbroken.c_str());
    std::string shown;
    for (int i = 0; i < console().lineCount(); ++i) {
        const Box line = drawn(console().line(i));
        if (!line.empty()) EXPECT_LT(line.right, stats.left) << "line " << i << " " << describe(line) << ": " << text(console().line(i));
        shown += text(console().line(i)) + "|";
    }
    // Nothing was lost: the words come back whole (the blanks broken at start no line) and the
    // unbroken line comes back in pieces.
    std::string joined;
    for (int i = 0; i < console().lineCount(); ++i) joined += text(console().line(i)) + " ";
    EXPECT_NE(joined.find(words.substr(0, 30)), std::string::npos) << shown;
    std::string lettersW;
    for (char c : joined)
        if (c == 'W') lettersW += c;
    EXPECT_EQ(lettersW.size(), unbroken.size()) << shown;
    const std::string newest = text(console().line(console().lineCount() - 1));
    EXPECT_EQ(newest.back(), '\n') << "the line feed stays with the last piece";
}

}  // namespace
