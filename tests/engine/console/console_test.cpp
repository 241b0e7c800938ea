// The console: its lines at 640x480, printing, opening with the toggle characters, the input line
// with backspace and history, and the frame-rate display.
#include <string>

#include <gtest/gtest.h>

#include "console_support.h"
#include "engine/base/Reports.h"
#include "engine/facade/Console.h"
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
