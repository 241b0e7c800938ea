// Windows on the headless backend: the queue's order, merged mouse moves, direct sends, swapping the procedure,
// control-key characters and presenting a frame.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Backends.h"
#include "platform/Clock.h"
#include "platform/process/StopSignals.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

struct Seen {
    UINT message;
    WPARAM wParam;
};
std::vector<Seen> g_seen;
std::vector<Seen> g_seenByOther;

LRESULT recordProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    g_seen.push_back({message, wParam});
    return 7;
}

LRESULT otherProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    g_seenByOther.push_back({message, wParam});
    return 9;
}

// An 8 x 4 window whose messages go to recordProc.
HWND createTestWindow() {
    platform::WindowDesc desc;
    desc.title = "test";
    desc.clientWidth = 8;
    desc.clientHeight = 4;
    desc.proc = recordProc;
    return CreateGameWindow(desc);
}

class HeadlessWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::startBackend("headless"));
        hwnd_ = createTestWindow();
        ASSERT_NE(hwnd_, nullptr);
        g_seen.clear();
        g_seenByOther.clear();
    }
    void TearDown() override {
        DestroyWindow(hwnd_);
        platform::stopBackend();
    }
    void pump() {
        MSG msg;
        while (PeekMessage(&msg, hwnd_, true)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    HWND hwnd_ = nullptr;
};

TEST_F(HeadlessWindow, PostedMessagesArriveInOrderAndSendIsImmediate) {
    PostMessage(hwnd_, WM_MOUSEMOVE, 1, 0);
    PostMessage(hwnd_, WM_LBUTTONDOWN, 2, 0);
    EXPECT_EQ(SendMessage(hwnd_, WM_KEYUP, 3, 0), 7);
    ASSERT_EQ(g_seen.size(), 1u);
    pump();
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[1].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(g_seen[2].message, static_cast<UINT>(WM_LBUTTONDOWN));
}

// Pending mouse moves merge into the newest, as the system the program was written for does, so
// a pump that takes one message a frame never falls behind a fast mouse; nothing else merges and
// nothing changes its place.
TEST_F(HeadlessWindow, PendingMouseMovesMergeIntoTheNewest) {
    platform::WindowDesc desc;
    HWND other = CreateGameWindow(desc);
    ASSERT_NE(other, nullptr);
    struct Post {
        bool other;  // to the second window
        UINT message;
        int x;
    };
    struct Case {
        const char* name;
        std::vector<Post> posts;
        std::vector<Post> expected;
    };
    const Case cases[] = {
        {"a burst of moves", {{false, WM_MOUSEMOVE, 1}, {false, WM_MOUSEMOVE, 2}, {false, WM_MOUSEMOVE, 3}},
         {{false, WM_MOUSEMOVE, 3}}},
        {"moves, a click, moves",
         {{false, WM_MOUSEMOVE, 1}, {false, WM_MOUSEMOVE, 2}, {false, WM_LBUTTONDOWN, 2}, {false, WM_MOUSEMOVE, 4},
          {false, WM_MOUSEMOVE, 5}},
         {{false, WM_MOUSEMOVE, 2}, {false, WM_LBUTTONDOWN, 2}, {false, WM_MOUSEMOVE, 5}}},
        {"clicks never merge", {{false, WM_LBUTTONDOWN, 1}, {false, WM_LBUTTONDOWN, 2}},
         {{false, WM_LBUTTONDOWN, 1}, {false, WM_LBUTTONDOWN, 2}}},
        {"another window's move between",
         {{false, WM_MOUSEMOVE, 1}, {true, WM_MOUSEMOVE, 2}, {false, WM_MOUSEMOVE, 3}},
         {{false, WM_MOUSEMOVE, 1}, {true, WM_MOUSEMOVE, 2}, {false, WM_MOUSEMOVE, 3}}},
    };
    for (const Case& c : cases) {
        for (const Post& p : c.posts) PostMessage(p.other ? other : hwnd_, p.message, 0, MAKELPARAM(p.x, 0));
        std::vector<MSG> got;
        MSG msg;
        while (PeekMessage(&msg, nullptr, true)) got.push_back(msg);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].hwnd, c.expected[i].other ? other : hwnd_) << c.name << " #" << i;
            EXPECT_EQ(got[i].message, c.expected[i].message) << c.name << " #" << i;
            EXPECT_EQ(got[i].lParam, MAKELPARAM(c.expected[i].x, 0)) << c.name << " #" << i;
        }
    }
    DestroyWindow(other);
}

TEST_F(HeadlessWindow, SwappedProcedureTakesOverAndRestores) {
    EXPECT_EQ(SetWindowProc(hwnd_, otherProc), recordProc);
    EXPECT_EQ(SendMessage(hwnd_, WM_KEYDOWN, 1, 0), 9);
    EXPECT_EQ(SetWindowProc(hwnd_, recordProc), otherProc);
    EXPECT_EQ(SendMessage(hwnd_, WM_KEYDOWN, 1, 0), 7);
    EXPECT_EQ(g_seenByOther.size(), 1u);
    EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(HeadlessWindow, ControlKeysBecomeCharactersBeforeLaterMessages) {
    struct Case {
        WPARAM key;
        WPARAM ch;  // 0: no character
    } cases[] = {{VK_BACK, 8}, {VK_TAB, 9}, {VK_RETURN, 13}, {VK_ESCAPE, 27}, {'A', 0}};
    for (const Case& c : cases) {
        g_seen.clear();
        PostMessage(hwnd_, WM_KEYDOWN, c.key, makeKeyLParam(1, 0, false, false));
        PostMessage(hwnd_, WM_KEYUP, c.key, 0);
        pump();
        std::vector<UINT> order;
        for (const Seen& s : g_seen) order.push_back(s.message);
        if (c.ch) {
            ASSERT_EQ(order.size(), 3u) << c.key;
            EXPECT_EQ(order[1], static_cast<UINT>(WM_CHAR)) << c.key;
            EXPECT_EQ(g_seen[1].wParam, c.ch) << c.key;
        } else {
            EXPECT_EQ(order.size(), 2u) << c.key;
        }
    }
}

TEST_F(HeadlessWindow, PresentKeepsTheLastFrame) {
    std::vector<uint32_t> pixels(8 * 4, 0xFF112233u);
    pixels[5] = 0xFFABCDEFu;
    ASSERT_TRUE(PresentFrame(hwnd_, pixels.data(), 8, 4, 8 * 4));
    platform::HeadlessBackend* hb = platform::headlessBackend();
    ASSERT_NE(hb, nullptr);
    EXPECT_EQ(hb->lastWidth, 8);
    EXPECT_EQ(hb->lastHeight, 4);
    EXPECT_EQ(hb->lastFrame, pixels);
}

// Rows handed with padding after them keep only their pixels; rows without go over whole.
TEST_F(HeadlessWindow, PresentTakesOnlyEachRowsPixels) {
    struct Case {
        const char* name;
        int width, height, pitchPixels;
    };
    const Case cases[] = {{"no padding", 5, 3, 5}, {"one pixel of padding", 5, 3, 6}, {"odd width, wide pitch", 7, 4, 16},
                          {"one pixel", 1, 1, 1}};
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(static_cast<size_t>(c.pitchPixels) * c.height, 0xDEADBEEFu);
        std::vector<uint32_t> want;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint32_t p = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
                pixels[static_cast<size_t>(y) * c.pitchPixels + x] = p;
                want.push_back(p);
            }
        ASSERT_TRUE(PresentFrame(hwnd_, pixels.data(), c.width, c.height, c.pitchPixels * 4)) << c.name;
        EXPECT_EQ(platform::headlessBackend()->lastFrame, want) << c.name;
    }
}

TEST_F(HeadlessWindow, MessagesForAGoneWindowAreRefused) {
    HWND gone = hwnd_;
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    EXPECT_FALSE(PostMessage(gone, WM_CLOSE, 0, 0));
    EXPECT_FALSE(IsWindow(gone));
}

}  // namespace

namespace {

TEST_F(HeadlessWindow, TerminationSignalClosesEveryWindow) {
    raise(SIGTERM);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, hwnd_, true));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
    EXPECT_FALSE(PeekMessage(&msg, hwnd_, true));
}

// Loading looks at this to leave the rest of the data unread once the run is ending; the request
// itself is taken by the first look at the messages.
TEST_F(HeadlessWindow, AStopSignalIsStillKnownAfterItsRequestWasTaken) {
    EXPECT_FALSE(platform::stopSignalled());
    raise(SIGTERM);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, hwnd_, true));
    EXPECT_FALSE(platform::stopRequested());
    EXPECT_TRUE(platform::stopSignalled());
    // A new start of the platform begins a new run.
    platform::releaseStopSignals();
    platform::catchStopSignals();
    EXPECT_FALSE(platform::stopSignalled());
}

}  // namespace

namespace {

// A backend whose tear-down ends the process with its own code, so a test can tell it ran.
class TearDownMarked : public platform::HeadlessBackend {
public:
    ~TearDownMarked() override { std::_Exit(4); }
};

}  // namespace

// A process that ends without stopping its backend (a library calling exit(), as Xlib does when the
// display connection is lost) leaves the backend as it is: tearing its windows down would talk to a
// display that may be gone, and hold the process for ever.
// A headless window whose display paces one frame a second and has input to wait on: a wait of
// several frames that did not hand over to the input wait would take seconds.
struct InputWaitBackend : platform::HeadlessBackend {
    int paceRate() const override { return 1; }
    bool canWaitForInput() const override { return true; }
    bool waitForInput(uint32_t ms) override {
        asked.push_back(ms);
        return true;
    }
    std::vector<uint32_t> asked;
};

class WindowPacing : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<InputWaitBackend>();
        backend_ = owned.get();
        platform::setBackend(std::move(owned));
        hwnd_ = createTestWindow();
        ASSERT_NE(hwnd_, nullptr);
        ASSERT_TRUE(PresentFrame(hwnd_, pixels_.data(), 8, 4, 8 * 4));
    }
    void TearDown() override {
        platform::setClockSource(nullptr);
        DestroyWindow(hwnd_);
        platform::setBackend(nullptr);
    }

    InputWaitBackend* backend_ = nullptr;
    HWND hwnd_ = nullptr;
    std::vector<uint32_t> pixels_ = std::vector<uint32_t>(8 * 4, 0xFF000000u);
};

TEST_F(WindowPacing, AWaitOfSeveralFramesIsTheInputWaitOnTheRealClock) {
    WaitForFrame(hwnd_, 5);
    // The rest of this frame and four more, asked of the input wait in one piece.
    ASSERT_EQ(backend_->asked.size(), 1u);
    EXPECT_GT(backend_->asked[0], 3000u);
    EXPECT_LE(backend_->asked[0], 5000u);
    // One frame's wait is the plain pace: no input wait.
    WaitForFrame(hwnd_, 1);
    EXPECT_EQ(backend_->asked.size(), 1u);
}

TEST_F(WindowPacing, AClockDrivenByHandIsSleptOnNeverWaitedOnInRealTime) {
    platform::ManualClock manual;
    platform::setClockSource(&manual);
    ASSERT_TRUE(PresentFrame(hwnd_, pixels_.data(), 8, 4, 8 * 4));
    const uint64_t slept = manual.slept;
    WaitForFrame(hwnd_, 3);
    EXPECT_TRUE(backend_->asked.empty());
    // The present's frame (the clock stood still since) and two more.
    EXPECT_EQ(manual.slept - slept, 3000u);
}

// A present held for a time waits to the first display frame at or after it (at a display of 60
// frames a second here), the player's input ending the wait on the real clock; so does a wait of
// a pass with nothing new. A hold shorter than the frame leaves the frame's own wait.
TEST_F(WindowPacing, AHeldPresentWaitsToTheFirstFrameAtOrAfterItsTime) {
    struct SixtyBackend : InputWaitBackend {
        int paceRate() const override { return 60; }
    };
    auto owned = std::make_unique<SixtyBackend>();
    SixtyBackend* sixty = owned.get();
    DestroyWindow(hwnd_);
    platform::setBackend(std::move(owned));
    backend_ = nullptr;
    hwnd_ = createTestWindow();
    ASSERT_NE(hwnd_, nullptr);
    platform::ManualClock manual;
    platform::setClockSource(&manual);
    ASSERT_TRUE(PresentFrame(hwnd_, pixels_.data(), 8, 4, 8 * 4));
    uint64_t slept = manual.slept;
    // 40 ms on: the frames end at 16.7, 33.3 and 50 ms.
    ASSERT_TRUE(PresentFrame(hwnd_, pixels_.data(), 8, 4, 8 * 4, 0.040));
    EXPECT_EQ(manual.slept - slept, 50u);
    slept = manual.slept;
    ASSERT_TRUE(PresentFrameArea(hwnd_, pixels_.data(), 8, 4, 8 * 4, RECT{0, 0, 1, 1}, 0.005));
    EXPECT_EQ(manual.slept - slept, 17u);
    slept = manual.slept;
    WaitForFrame(hwnd_, 1, 0.040);
    EXPECT_EQ(manual.slept - slept, 50u);
    EXPECT_TRUE(sixty->asked.empty());
    // On the real clock the same hold is one input wait.
    platform::setClockSource(nullptr);
    ASSERT_TRUE(PresentFrame(hwnd_, pixels_.data(), 8, 4, 8 * 4, 0.040));
    ASSERT_EQ(sixty->asked.size(), 1u);
    EXPECT_GE(sixty->asked[0], 23u);
    EXPECT_LE(sixty->asked[0], 57u);
}

TEST(WindowBackendAtExit, ABackendStillSetWhenTheProcessEndsIsNotTornDown) {
    EXPECT_EXIT(
        {
            platform::setBackend(std::make_unique<TearDownMarked>());
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
}
