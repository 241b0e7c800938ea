// Boxes standing inside a window: frames presented while they stand, drawn over the picture, and
// answered only by what a player would press on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/Backends.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/WindowMessageBox.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// Long enough that it wraps to two lines at both 800 and 320 pixels, as the layout test below
// expects.
constexpr const char* kText = "This application appears to be become corrupted and must be reinstalled.";
constexpr const char* kCaption = "Application Error";
// Every game frame is filled with this one colour, so any pixel that differs from it is taken as
// the box's own drawing.
constexpr uint32_t kGame = 0xFF102030u;

// Messages that got through to the window's own procedure, that is, those the box did not keep;
// cleared in SetUp and again before each case's input.
std::vector<UINT> g_seen;

LRESULT recordProc(HWND, UINT message, WPARAM, LPARAM) {
    g_seen.push_back(message);
    return 0;
}

// The headless backend as a display would show it: boxes stand only where someone sees them.
class ShownHeadless : public platform::HeadlessBackend {
public:
    // Reports the shown flag instead of a fixed answer, so a test can take the display away
    // without changing backend.
    bool hasDisplay() const override { return shown; }
    bool shown = true;
};

class WindowBox : public ::testing::Test {
protected:
    // Installs ShownHeadless in place of the started headless backend, then opens an 800 x 600
    // window whose messages land in g_seen; TearDown destroys the window and stops the backend.
    void SetUp() override {
        ASSERT_TRUE(platform::startBackend("headless"));
        platform::setBackend(std::make_unique<ShownHeadless>());
        platform::WindowDesc desc;
        desc.clientWidth = kWidth;
        desc.clientHeight = kHeight;
        desc.proc = recordProc;
        hwnd_ = CreateGameWindow(desc);
        ASSERT_NE(hwnd_, nullptr);
        // The pixel count is multiplied as size_t, and every pixel starts in the game's colour.
        frame_.assign(static_cast<size_t>(kWidth) * kHeight, kGame);
        g_seen.clear();
    }
    void TearDown() override {
        DestroyWindow(hwnd_);
        platform::stopBackend();
    }
    // The pitch is four bytes per pixel because each pixel is one uint32_t.
    bool present() { return PresentFrame(hwnd_, frame_.data(), kWidth, kHeight, kWidth * 4); }
    // Dispatches every queued message for the window, which is where a standing box sees input
    // before the window's procedure does.
    void pump() {
        MSG msg;
        while (PeekMessage(&msg, hwnd_, true)) DispatchMessage(&msg);
    }
    platform::MessageBoxLayout layout() const { return platform::layoutMessageBox(kWidth, kHeight, kText, kCaption); }
    LPARAM at(int x, int y) const { return MAKELPARAM(x, y); }
    // The centre of the laid-out button, halved in integers: a button from x 350 to 450 gives x
    // 400.
    LPARAM onOk() const {
        const RECT b = layout().button;
        return at((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    }

    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    HWND hwnd_ = nullptr;
    std::vector<uint32_t> frame_;
};

TEST_F(WindowBox, ItReturnsAtOnceAndStandsOverEveryFramePresentedUntilAnswered) {
    // Reset so the count checked after the loop is only this test's three presents.
    platform::headlessBackend()->presents = 0;
    testing::internal::CaptureStderr();
    platform::showMessageBoxInWindow(hwnd_, kText, kCaption);
    // The box is also written to stderr as "[caption] text".
    EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("[") + kCaption + "] " + kText), std::string::npos);
    const RECT box = layout().box;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(present());
        const std::vector<uint32_t>& shown = platform::headlessBackend()->lastFrame;
        ASSERT_EQ(shown.size(), frame_.size());
        // One row below the box's top edge, at its middle column, the presented picture must no
        // longer be the game's colour.
        EXPECT_NE(shown[static_cast<size_t>(box.top + 1) * kWidth + (box.left + box.right) / 2], kGame) << frame;
        EXPECT_EQ(shown[0], kGame) << "the picture around the box is the game's";
        pump();
    }
    EXPECT_EQ(platform::headlessBackend()->presents, 3);
    EXPECT_EQ(frame_[static_cast<size_t>(box.top + 1) * kWidth + (box.left + box.right) / 2], kGame)
        << "the game's own frame is left as it was";
    // Both the press and the release land on the button's centre.
    PostMessage(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, onOk());
    PostMessage(hwnd_, WM_LBUTTONUP, 0, onOk());
    pump();
    EXPECT_EQ(platform::messageBoxesStandingIn(hwnd_), 0);
    ASSERT_TRUE(present());
    // Once answered, the presented picture is the game's frame unchanged.
    EXPECT_EQ(platform::headlessBackend()->lastFrame, frame_);
}

// For each case, answered says whether the box is gone afterwards, and windowSees lists the only
// messages the window's procedure may get while the box stands.
TEST_F(WindowBox, OnlyAPressOnItsButtonOrAnAnswerKeyAnswersIt) {
    struct Input {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;  // kOk: on the button's centre
    };
    // A marker swapped for onOk() when the input is posted, since the button's centre comes from
    // the fixture's layout.
    constexpr LPARAM kOk = -1;
    // Bit 30 of a key message's lParam marks the key as already down, so this keydown reads as a
    // repeat of an Enter held since before the box appeared.
    const LPARAM keyRepeat = makeKeyLParam(1, 0x1C, false, false) | static_cast<LPARAM>(1u << 30);
    const struct {
        const char* name;
        std::vector<Input> inputs;
        bool answered;
        std::vector<UINT> windowSees;
    } cases[] = {
        {"a click on OK", {{WM_LBUTTONDOWN, MK_LBUTTON, kOk}, {WM_LBUTTONUP, 0, kOk}}, true, {}},
        {"Enter", {{WM_KEYDOWN, VK_RETURN, 0}, {WM_KEYUP, VK_RETURN, 0}}, true, {}},
        {"Space", {{WM_KEYDOWN, VK_SPACE, 0}, {WM_KEYUP, VK_SPACE, 0}}, true, {}},
        {"Escape", {{WM_KEYDOWN, VK_ESCAPE, 0}, {WM_KEYUP, VK_ESCAPE, 0}}, true, {}},
        {"a click beside the box", {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)}, {WM_LBUTTONUP, 0, MAKELPARAM(2, 2)}},
         false, {}},
        {"pressed on OK, let go beside it", {{WM_LBUTTONDOWN, MK_LBUTTON, kOk}, {WM_LBUTTONUP, 0, MAKELPARAM(2, 2)}},
         false, {}},
        {"another key, its text and the wheel",
         {{WM_KEYDOWN, 'A', 0}, {WM_CHAR, 'a', 0}, {WM_KEYUP, 'A', 0}, {WM_MOUSEWHEEL, 120u << 16, 0}}, false, {}},
        {"the release of an Enter held from before the box", {{WM_KEYDOWN, VK_RETURN, keyRepeat}, {WM_KEYUP, VK_RETURN, 0}},
         false, {WM_KEYUP}},
        {"the release of a click made before the box", {{WM_LBUTTONUP, 0, kOk}}, false, {WM_LBUTTONUP}},
        {"a mouse move", {{WM_MOUSEMOVE, 0, kOk}}, false, {WM_MOUSEMOVE}},
        {"a close", {{WM_CLOSE, 0, 0}}, false, {WM_CLOSE}},
    };
    for (const auto& c : cases) {
        platform::showMessageBoxInWindow(hwnd_, kText, kCaption);
        ASSERT_TRUE(present()) << c.name;
        // Cleared after the present so only the case's own inputs are counted.
        g_seen.clear();
        for (const Input& in : c.inputs) PostMessage(hwnd_, in.message, in.wParam, in.lParam == kOk ? onOk() : in.lParam);
        pump();
        EXPECT_EQ(platform::messageBoxesStandingIn(hwnd_), c.answered ? 0 : 1) << c.name;
        EXPECT_EQ(g_seen, c.windowSees) << c.name;
        // Cleared for the next case as a player would.
        PostMessage(hwnd_, WM_KEYDOWN, VK_RETURN, 0);
        PostMessage(hwnd_, WM_KEYUP, VK_RETURN, 0);
        // Enter pressed and released answers any box the case left; the assertion makes each case
        // start with none standing.
        pump();
        ASSERT_EQ(platform::messageBoxesStandingIn(hwnd_), 0) << c.name;
    }
}

// The same box asked for at every visit stands once; another one waits behind it.
TEST_F(WindowBox, TheSameBoxIsNotStackedAndAnotherWaitsItsTurn) {
    // The repeated request with the same text and caption leaves one box, a different text adds a
    // second, and destroying the window takes both away.
    platform::showMessageBoxInWindow(hwnd_, kText, kCaption);
    platform::showMessageBoxInWindow(hwnd_, kText, kCaption);
    EXPECT_EQ(platform::messageBoxesStandingIn(hwnd_), 1);
    platform::showMessageBoxInWindow(hwnd_, "Another", kCaption);
    EXPECT_EQ(platform::messageBoxesStandingIn(hwnd_), 2);
    DestroyWindow(hwnd_);
    EXPECT_EQ(platform::messageBoxesStandingIn(hwnd_), 0) << "the boxes go with their window";
    // Cleared because the window is already destroyed before TearDown runs.
    hwnd_ = nullptr;
}

// Without a display nobody would answer a box standing in the window: it is said, answered at once,
// and the window's input stays the window's.
TEST_F(WindowBox, WithoutADisplayItIsSaidAndAnsweredAtOnce) {
    // The cast holds because SetUp installed a ShownHeadless as the backend.
    static_cast<ShownHeadless*>(platform::headlessBackend())->shown = false;
    testing::internal::CaptureStderr();
    platform::showMessageBoxInWindow(hwnd_, kText, kCaption);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(kText), std::string::npos);
    EXPECT_EQ(platform::messageBoxesStandingIn(hwnd_), 0);
    PostMessage(hwnd_, WM_KEYDOWN, 'A', 0);
    pump();
    // With no box standing, the keydown reaches the window's procedure.
    EXPECT_EQ(g_seen, std::vector<UINT>{WM_KEYDOWN});
}

// A test's hook answers a box in the player's place, as it does every box; with no window the box
// has no frames to stand in, and it is a plain box.
TEST_F(WindowBox, AHookOrNoWindowMakesItAPlainBox) {
    std::vector<std::string> hooked;
    // The hook records caption, text and type and answers OK; both expected records show type 0,
    // one for the box asked in the window and one after the window is gone.
    platform::setMessageBoxHook([&hooked](const char* text, const char* caption, UINT type) {
        hooked.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
        return IDOK;
    });
    platform::showMessageBoxInWindow(hwnd_, kText, kCaption);
    EXPECT_EQ(platform::messageBoxesStandingIn(hwnd_), 0);
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    platform::showMessageBoxInWindow(nullptr, "no window", kCaption);
    platform::setMessageBoxHook(nullptr);
    EXPECT_EQ(hooked, (std::vector<std::string>{std::string(kCaption) + "|" + kText + "|0",
                                                 std::string(kCaption) + "|no window|0"}));
}

TEST_F(WindowBox, ANullWindowIsTheOneShown) {
    ShowWindow(hwnd_, true);
    // With a window shown, a null window puts the box in that one.
    platform::showMessageBoxInWindow(nullptr, kText, kCaption);
    EXPECT_EQ(platform::messageBoxesStandingIn(hwnd_), 1);
}

// The text is broken at spaces into lines that fit the picture, every word kept in order, and the
// box, its text and its button lie on the picture.
// As much space either side, an odd pixel left over going below or right, as halving it gives.
void expectCentred(int before, int after, const char* what) {
    // Eleven spare pixels split as 5 before and 6 after pass; 6 before and 5 after fail.
    EXPECT_TRUE(after == before || after == before + 1) << what << ": " << before << " before, " << after << " after";
}

// The box stands in the middle of the picture, and the button's OK in the middle of the button.
TEST(WindowBoxPicture, TheBoxIsCentredOnThePictureAndItsOkOnTheButton) {
    const struct {
        int width;
        int height;
    } sizes[] = {{800, 600}, {320, 240}, {640, 480}, {1024, 768}, {333, 251}};
    // The odd 333 x 251 size checks that halving leaves the extra pixel after the box and the
    // word; each size gets its own backend and window.
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        ASSERT_TRUE(platform::startBackend("headless"));
        platform::setBackend(std::make_unique<ShownHeadless>());
        platform::WindowDesc desc;
        desc.clientWidth = size.width;
        desc.clientHeight = size.height;
        desc.proc = recordProc;
        HWND hwnd = CreateGameWindow(desc);
        ASSERT_NE(hwnd, nullptr);
        std::vector<uint32_t> frame(static_cast<size_t>(size.width) * size.height, kGame);
        int pitch = size.width * 4;
        testing::internal::CaptureStderr();
        platform::showMessageBoxInWindow(hwnd, kText, kCaption);
        (void)testing::internal::GetCapturedStderr();
        // The picture as it would be presented, with any standing box drawn on it.
        const uint32_t* shown = platform::windowbox::framed(hwnd, frame.data(), size.width, size.height, pitch);
        ASSERT_NE(shown, frame.data()) << "the box is drawn over a copy of the picture";
        const platform::MessageBoxLayout l = platform::layoutMessageBox(size.width, size.height, kText, kCaption);
        const RECT b = l.button;
        // The word's ink: the button's face is one colour, its frame another, the word a third.
        const uint32_t face = shown[static_cast<size_t>(b.top + l.scale) * (pitch / 4) + b.left + l.scale];
        // The bounds start inverted, so the first ink pixel sets them; if none is found, left
        // stays at or past right and the next assertion fails.
        int left = b.right, right = b.left, top = b.bottom, bottom = b.top;
        for (int y = b.top + l.scale; y < b.bottom - l.scale; ++y)
            for (int x = b.left + l.scale; x < b.right - l.scale; ++x)
                if (shown[static_cast<size_t>(y) * (pitch / 4) + x] != face) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        ASSERT_LT(left, right) << "no word on the button";
        expectCentred(left - b.left, b.right - right, "the OK across");
        expectCentred(top - b.top, b.bottom - bottom, "the OK down");
        // The box: where the picture is no longer the game's.
        int boxLeft = size.width, boxRight = 0, boxTop = size.height, boxBottom = 0;
        // Every pixel not in the game's colour counts as part of the box.
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if (shown[static_cast<size_t>(y) * (pitch / 4) + x] != kGame) {
                    boxLeft = std::min(boxLeft, x);
                    boxRight = std::max(boxRight, x + 1);
                    boxTop = std::min(boxTop, y);
                    boxBottom = std::max(boxBottom, y + 1);
                }
        expectCentred(boxLeft, size.width - boxRight, "the box across");
        expectCentred(boxTop, size.height - boxBottom, "the box down");
        DestroyWindow(hwnd);
        platform::stopBackend();
    }
}

// For each case, each line at six pixels a character times scale must fit the text area, and the
// lines joined back must equal the text with its newlines read as spaces, so breaking only ever
// falls where a space or newline was; an empty text still makes one line, and the box, text and
// button must lie inside the picture with the button below the text.
TEST(WindowBoxLayout, TheTextFitsThePictureInWholeWords) {
    const struct {
        const char* name;
        int width;
        int height;
        const char* text;
        size_t lines;
    } cases[] = {
        {"the game's window", 800, 600, kText, 2},
        {"a small window", 320, 240, kText, 2},
        {"its own line breaks kept", 800, 600, "one\ntwo", 2},
        {"an empty text", 800, 600, "", 1},
    };
    for (const auto& c : cases) {
        const platform::MessageBoxLayout l = platform::layoutMessageBox(c.width, c.height, c.text, kCaption);
        EXPECT_EQ(l.lines.size(), c.lines) << c.name;
        std::string joined;
        for (const std::string& line : l.lines) {
            EXPECT_LE(static_cast<int>(line.size()) * 6 * l.scale, l.text.right - l.text.left) << c.name << ": " << line;
            joined += (joined.empty() ? "" : "\n") + line;
        }
        std::string words = c.text;
        std::replace(words.begin(), words.end(), '\n', ' ');
        std::replace(joined.begin(), joined.end(), '\n', ' ');
        EXPECT_EQ(joined, words) << c.name;
        EXPECT_GE(l.box.left, 0) << c.name;
        EXPECT_LE(l.box.right, c.width) << c.name;
        EXPECT_GE(l.box.top, 0) << c.name;
        EXPECT_LE(l.box.bottom, c.height) << c.name;
        EXPECT_GE(l.button.top, l.text.bottom) << c.name;
        EXPECT_LE(l.button.bottom, l.box.bottom) << c.name;
    }
}

}  // namespace
