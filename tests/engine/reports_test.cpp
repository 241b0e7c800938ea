// The debug line and the error box (bounded lines, every echo, the box through the hook), the
// statistics line, and the loading window's panel as presented in the game window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/video/LoadWindow.h"
#include "engine/base/Reports.h"
#include "engine/files/PlayerFiles.h"
#include "platform/TinyFont.h"
#include "engine_spine_helpers.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

std::vector<std::string>* g_sunk = nullptr;
void sink(const char* line) {
    if (g_sunk) g_sunk->push_back(line);
}

// Captures the debug sink and message boxes for one test.
class Reports : public ::testing::Test {
protected:
    void SetUp() override {
        g_sunk = &debugLines;
        reports::setDebugSink(&sink);
        platform::setMessageBoxHook([this](const char* text, const char* caption, UINT type) {
            boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
            return IDOK;
        });
    }
    void TearDown() override {
        reports::setDebugSink(nullptr);
        g_sunk = nullptr;
        platform::setMessageBoxHook(nullptr);
    }
    std::vector<std::string> debugLines;
    std::vector<std::string> boxes;
};

TEST_F(Reports, LinesAreBoundedAndEndInANewLine) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"short", "short\n"},
        {"", "\n"},
        {std::string(255, 'a'), std::string(255, 'a') + "\n"},
        {std::string(300, 'b'), std::string(255, 'b') + "\n"},
    };
    for (const Case& c : cases) {
        debugLines.clear();
        testing::internal::CaptureStdout();
        debugPrint("%s", c.text.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.expected) << c.text.size();
        ASSERT_EQ(debugLines.size(), 1u);
        EXPECT_EQ(debugLines[0], c.expected) << c.text.size();
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Reports, ShowErrorEchoesThenShowsAnErrorBox) {
    testing::internal::CaptureStdout();
    showError("Unable to open %s (%d)", "thing", 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to open thing (7)\n");
    EXPECT_EQ(debugLines, (std::vector<std::string>{"Unable to open thing (7)\n"}));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Error|Unable to open thing (7)\n|0"}));
}

// The box that says the player's folder cannot be made names a folder, which makes one line far
// wider than a small screen: its lines are broken as the data boxes' are, and nothing is lost.
TEST_F(Reports, ThePlayerFilesBoxIsBrokenIntoLinesThatFitASmallScreen) {
    const std::string folder = "/home/" + std::string(40, 'p') + "/.config/pelmo";
    testing::internal::CaptureStdout();
    sayPlayerFilesUnkept("a file stands where a folder belongs: " + folder);
    (void)testing::internal::GetCapturedStdout();
    ASSERT_EQ(boxes.size(), 1u);
    const std::string text = boxes[0].substr(boxes[0].find('|') + 1, boxes[0].rfind('|') - boxes[0].find('|') - 1);
    std::string joined;
    size_t lines = 0;
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        EXPECT_LE(line.size(), 68u) << line;
        if (!line.empty()) ++lines;
        joined += line;
        at = end + 1;
    }
    EXPECT_GE(lines, 2u);
    EXPECT_NE(joined.find("Pelmo cannot keep your settings, high scores or levels won:"), std::string::npos) << text;
    EXPECT_NE(joined.find(folder), std::string::npos) << text;
}

TEST_F(Reports, PrintStatsReportsAllBitsSet) {
    HeadlessEngine h;
    testing::internal::CaptureStdout();
    h.engine().printStats();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MEMORY ALLOCATED:\t\t4294967295\n");
}

class LoadPanel : public ::testing::Test {
protected:
    void SetUp() override {
        e().state().displayWidth_ = kW;
        e().state().displayHeight_ = kH;
        SetClientSize(e().getWindowHandle(), kW, kH);
        e().createVideoDevice(false);
        e().services().EngineServices::createLoadWindow(e());
    }
    Engine& e() { return h.engine(); }
    const LoadWindow& panel() { return e().state().loadWindow_; }
    uint32_t screenAt(int x, int y) { return platform::headlessBackend()->lastFrame.at(static_cast<size_t>(y * kW + x)); }

    static constexpr int kW = 240;
    static constexpr int kH = 40;
    HeadlessEngine h;
};

TEST_F(LoadPanel, HalfProgressFillsHalfTheBarAndShowsFifty) {
    e().setLoadText("Loading game...");
    e().setLoadProgress(0.5f);
    EXPECT_STREQ(panel().caption(), "Loading game...50%");
    const uint32_t* p = panel().panel();
    // The bar spans columns 0 to 99 on every row; columns from 100 on are grey or text.
    for (int y = 0; y < LoadWindow::kHeight; ++y) {
        EXPECT_EQ(p[y * LoadWindow::kWidth + 0], LoadWindow::kDarkBlue) << y;
        EXPECT_NE(p[y * LoadWindow::kWidth + 100], LoadWindow::kDarkBlue) << y;
    }
    EXPECT_EQ(p[0 * LoadWindow::kWidth + 199], LoadWindow::kGrey);
    EXPECT_EQ(p[0 * LoadWindow::kWidth + 99], LoadWindow::kDarkBlue);
    // Text above its shadow, both starting at the rows the panel places them.
    int text = 0, shadow = 0;
    for (int y = 0; y < LoadWindow::kHeight; ++y)
        for (int x = 0; x < LoadWindow::kWidth; ++x) {
            const uint32_t c = p[y * LoadWindow::kWidth + x];
            if (c == LoadWindow::kTextColour) {
                ++text;
                EXPECT_GE(y, 13);
                EXPECT_LT(y, 13 + platform::tinyfont::kGlyphHeight);
            }
            if (c == LoadWindow::kShadow) ++shadow;
        }
    EXPECT_GT(text, 0);
    EXPECT_GT(shadow, 0);
}

TEST_F(LoadPanel, ProgressBeyondTheEndsStaysInsideThePanel) {
    struct Case {
        float progress;
        int barColumns;
        const char* suffix;
    } cases[] = {{0.0f, 0, "0%"}, {1.0f, 200, "100%"}, {-3.0f, 0, "-300%"}, {7.0f, 200, "700%"}, {0.25f, 50, "25%"}};
    for (const Case& c : cases) {
        e().setLoadText("");
        e().setLoadProgress(c.progress);
        EXPECT_STREQ(panel().caption(), c.suffix) << c.progress;
        const uint32_t* p = panel().panel();
        int bar = 0;
        for (int x = 0; x < LoadWindow::kWidth; ++x) bar += p[x] == LoadWindow::kDarkBlue;  // top row has no text
        EXPECT_EQ(bar, c.barColumns) << c.progress;
    }
}

TEST_F(LoadPanel, ShownOverTheCentreOfTheGameWindowAndGoneWhenHidden) {
    ShowWindow(e().getWindowHandle(), false);
    e().clearScreen(1, 1, 1);
    e().present();
    const int presents = platform::headlessBackend()->presents;
    e().setLoadProgress(0.25f);
    EXPECT_EQ(platform::headlessBackend()->presents, presents) << "hidden: nothing is presented";

    e().showLoadWindow();
    EXPECT_TRUE(IsWindowVisible(e().getWindowHandle()));
    const int x0 = kW / 2 - LoadWindow::kWidth / 2;
    const int y0 = kH / 2 - LoadWindow::kHeight / 2;
    EXPECT_EQ(panel().panelX(), x0);
    EXPECT_EQ(panel().panelY(), y0);
    EXPECT_EQ(screenAt(x0, y0), LoadWindow::kDarkBlue);
    EXPECT_EQ(screenAt(x0 + LoadWindow::kWidth - 1, y0), LoadWindow::kGrey);
    EXPECT_EQ(screenAt(x0 - 1, y0), 0xFFFFFFFFu);
    EXPECT_EQ(screenAt(x0, y0 + LoadWindow::kHeight), 0xFFFFFFFFu);
    EXPECT_EQ(e().getFrameBuffer()[y0 * kW + x0], 0xFFFFFFFFu) << "the frame buffer itself is left alone";

    const int before = platform::headlessBackend()->presents;
    h.clock().advanceSeconds(1.0 / 60.0);
    e().pumpLoadWindow();
    EXPECT_EQ(platform::headlessBackend()->presents, before + 1);
    e().present();  // a repaint of the game window keeps the panel on top
    EXPECT_EQ(screenAt(x0, y0), LoadWindow::kDarkBlue);

    e().hideLoadWindow();
    EXPECT_FALSE(IsWindowVisible(e().getWindowHandle())) << "the window was hidden before the panel";
    ShowWindow(e().getWindowHandle(), true);
    e().showLoadWindow();
    e().hideLoadWindow();
    EXPECT_TRUE(IsWindowVisible(e().getWindowHandle()));
    EXPECT_EQ(screenAt(x0, y0), 0xFFFFFFFFu);
}

TEST_F(LoadPanel, RepaintsPresentThePanelAtMostOnceAFrameAndNeverWait) {
    const auto presents = [] { return platform::headlessBackend()->presents; };
    const int x0 = kW / 2 - LoadWindow::kWidth / 2;
    const int y0 = kH / 2 - LoadWindow::kHeight / 2;
    const int barEnd = x0 + LoadWindow::kWidth * 3 / 4;  // a top-row pixel the bar reaches at 90%
    e().setLoadProgress(0.0f);
    const int before = presents();
    e().showLoadWindow();
    EXPECT_EQ(presents(), before + 1) << "the panel is presented as soon as it is shown";
    EXPECT_EQ(screenAt(barEnd, y0), LoadWindow::kGrey);

    // Resources, texts and steps of progress within one frame: drawn, not presented, no waiting.
    const int64_t start = h.clock().counter();
    for (int i = 0; i < 20; ++i) {
        e().pumpLoadWindow();
        e().setLoadText("Loading game...");
        e().setLoadProgress(0.9f);
    }
    EXPECT_EQ(presents(), before + 1);
    EXPECT_EQ(h.clock().counter(), start) << "a repaint within the frame waited";
    EXPECT_STREQ(panel().caption(), "Loading game...90%") << "the panel itself follows every step";
    h.clock().advanceSeconds(1.0 / 120.0);
    e().pumpLoadWindow();
    EXPECT_EQ(presents(), before + 1) << "half a frame later";

    // A frame after the last present, the next repaint, whichever it is, presents the latest panel.
    h.clock().advanceSeconds(1.0 / 120.0);
    e().setLoadText("Loading level...");
    EXPECT_EQ(presents(), before + 2);
    EXPECT_EQ(screenAt(barEnd, y0), LoadWindow::kDarkBlue);
    h.clock().advanceSeconds(1.0 / 60.0);
    e().pumpLoadWindow();
    EXPECT_EQ(presents(), before + 3) << "a pump a whole frame after the last present";

    // Shown again at once after a hide, however recent the last present was.
    e().hideLoadWindow();
    const int hidden = presents();
    e().showLoadWindow();
    EXPECT_EQ(presents(), hidden + 1);
    EXPECT_EQ(screenAt(x0, y0), LoadWindow::kDarkBlue);
}

// Later presents copy the panel alone over the picture taken when it was shown; showing it again
// takes the game's picture afresh.
TEST_F(LoadPanel, ThePictureBehindThePanelIsTakenAgainEachTimeItIsShown) {
    const int x0 = kW / 2 - LoadWindow::kWidth / 2;
    e().clearScreen(1, 0, 0);
    e().showLoadWindow();
    EXPECT_EQ(screenAt(0, 0), 0xFFFF0000u);
    h.clock().advanceSeconds(1.0 / 60.0);
    e().setLoadProgress(1.0f);
    EXPECT_EQ(screenAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(screenAt(x0 + LoadWindow::kWidth - 1, kH / 2), LoadWindow::kDarkBlue) << "the latest panel";

    e().hideLoadWindow();
    e().clearScreen(0, 0, 1);
    e().showLoadWindow();
    EXPECT_EQ(screenAt(0, 0), 0xFF0000FFu) << "the picture of the second showing";
    EXPECT_EQ(screenAt(kW - 1, kH - 1), 0xFF0000FFu);

    // The game presenting a frame it drew while the panel is up shows that frame under the panel.
    e().clearScreen(0, 1, 0);
    e().present();
    EXPECT_EQ(screenAt(0, 0), 0xFF00FF00u) << "the frame the game presented";
    // A new device (a switch of mode) hands over a buffer, perhaps at the same address: its picture
    // is taken at the next present of the panel, whatever the address.
    e().createVideoDevice(false);
    e().clearScreen(1, 1, 0);
    h.clock().advanceSeconds(1.0 / 60.0);
    e().pumpLoadWindow();
    EXPECT_EQ(screenAt(0, 0), 0xFFFFFF00u) << "the new device's picture";
}

TEST_F(LoadPanel, PumpLeavesTheGameWindowsMessagesQueued) {
    HWND w = e().getWindowHandle();
    PostMessage(w, WM_KEYDOWN, 'A', makeKeyLParam(1, 0x1E, false, false));
    e().pumpLoadWindow();
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, w, true));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
}

}  // namespace
