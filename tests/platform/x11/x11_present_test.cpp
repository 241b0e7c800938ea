// Our own X11 present on a virtual X server of the test's own: the server shows exactly the frame
// (one to one) or the frame scaled within a rounding (in a larger window), after every change; with
// the server stopped every present returns, and once it runs again the newest frame shows; a
// server without shared memory is refused, for SDL's path to take over.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/libs/SystemLibrary.h"
#include "platform/sdl/SdlPresent.h"
#include "platform/x11/ReferenceScale.h"
#include "tests/platform/x11/OwnXServer.h"

namespace {

using pelmo_test::OwnServer;
using Clock = std::chrono::steady_clock;
// Every wait ends as soon as what it waits for shows; the bound only ends a check that failed. A
// busy machine under the sanitizers was seen to stretch a server's start to minutes.
constexpr auto kWait = std::chrono::seconds(300);

constexpr int kW = 320;
constexpr int kH = 240;


// What the server shows in a window, read on a connection of the test's own.
class Reader {
public:
    bool open(const std::string& display) {
        std::string why;
        void* lib = platform::openSystemLibrary("libX11.so.6", &why);
        if (!lib) return false;
        return platform::bindSymbol(lib, "XOpenDisplay", open_, &why) &&
               platform::bindSymbol(lib, "XCloseDisplay", close_, &why) &&
               platform::bindSymbol(lib, "XGetImage", getImage_, &why) &&
               (display_ = open_(display.c_str())) != nullptr;
    }
    ~Reader() { close(); }
    void close() {
        if (display_) close_(display_);
        display_ = nullptr;
    }
    std::vector<uint32_t> read(unsigned long window, int w, int h) {
        XImage* image =
            getImage_(display_, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image) return {};
        std::vector<uint32_t> out(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[static_cast<size_t>(y) * w + x] =
                    *reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line +
                                                       x * 4) &
                    0xFFFFFFu;
        XDestroyImage(image);
        return out;
    }

private:
    decltype(&::XOpenDisplay) open_ = nullptr;
    decltype(&::XCloseDisplay) close_ = nullptr;
    decltype(&::XGetImage) getImage_ = nullptr;
    Display* display_ = nullptr;
};

// Picture 0 is a gradient with noise; each later one changes a band, a block or single pixels.
void drawPicture(std::vector<uint32_t>& f, int n) {
    if (n == 0) {
        uint32_t v = 7;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                v = v * 1664525u + 1013904223u;
                f[static_cast<size_t>(y) * kW + x] = 0xFF000000u | static_cast<uint32_t>(x * 255 / kW) << 16 |
                                                     static_cast<uint32_t>(y * 255 / kH) << 8 | (v >> 28) << 4;
            }
        return;
    }
    const uint32_t colour = 0xFF000000u | (0x402010u * static_cast<uint32_t>(n));
    switch (n % 3) {
        case 1:
            for (int y = 100; y < 100 + n % 20 + 1; ++y)
                for (int x = 0; x < kW; ++x) f[static_cast<size_t>(y) * kW + x] = colour ^ static_cast<uint32_t>(x);
            break;
        case 2:
            for (int y = 200; y < kH; ++y)
                for (int x = n % 40; x < n % 40 + 40; ++x) f[static_cast<size_t>(y) * kW + x] = colour;
            break;
        default:
            f[0] = colour;
            f[static_cast<size_t>(kH) * kW - 1] = ~colour | 0xFF000000u;
            f[120 * kW + n % kW] = 0xFF00FF00u;
            break;
    }
}

class X11PresentOnOwnServer : public ::testing::Test {
protected:
    void startWith(const char* withoutExtension) {
        // A server that answered its start may still be gone when SDL connects (another program's
        // clean-up of display numbers on a shared machine): a fresh one is tried, a few times.
        bool connected = false;
        std::string why;
        int first = 441;
        for (int attempt = 0; attempt < 3 && !connected; ++attempt) {
            if (!server_.start(withoutExtension, first)) GTEST_SKIP() << "no virtual X server started (Xvfb missing?)";
            // A number that failed is not tried again.
            first = std::stoi(server_.display().substr(1)) + 1;
            ::setenv("DISPLAY", server_.display().c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "x11", 1);
            ::setenv("PELMO_PRESENT", "x11", 1);
            connected = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            if (!connected) {
                why = SDL_GetError();
                server_.stop();
            }
        }
        ASSERT_TRUE(connected) << why;
        window_ = SDL_CreateWindow("x11 present", 0, 0, kW, kH, SDL_WINDOW_BORDERLESS);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(reader_.open(server_.display()));
        frame_.assign(static_cast<size_t>(kW) * kH, 0);
        drawPicture(frame_, 0);
    }
    void TearDown() override {
        platform::releasePresentation(p_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ::unsetenv("PELMO_PRESENT");
        reader_.close();
        server_.stop();
    }
    bool present() {
        SDL_PumpEvents();
        return platform::presentFrameChanges(window_, renderer_, true, vsync_, p_, frame_.data(), kW, kH, kW * 4);
    }
    void resize(int w, int h) {
        SDL_SetWindowSize(window_, w, h);
        const auto deadline = Clock::now() + kWait;
        int pw = 0, ph = 0;
        do {
            SDL_PumpEvents();
            SDL_GetWindowSizeInPixels(window_, &pw, &ph);
        } while ((pw != w || ph != h) && Clock::now() < deadline && (SDL_Delay(20), true));
        ASSERT_EQ(pw, w);
        ASSERT_EQ(ph, h);
    }
    // Presents until the window shows `expected` within `tolerance`: the server draws what it was
    // sent in its own time, so the first look may come before it. The largest difference seen last.
    int showsWithin(const std::vector<uint32_t>& expected, int w, int h, int tolerance) {
        const auto deadline = Clock::now() + kWait;
        int most = 256;
        while (Clock::now() < deadline) {
            EXPECT_TRUE(present());
            // SDL makes the window anew when a renderer for OpenGL comes.
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (SDL_GetWindowWMInfo(window_, &info)) xid_ = info.info.x11.window;
            const std::vector<uint32_t> seen = reader_.read(xid_, w, h);
            if (seen.size() == expected.size())
                most = pelmo_test::largestDifference(seen.data(), expected.data(), seen.size());
            if (most <= tolerance) break;
            SDL_Delay(30);
        }
        return most;
    }
    std::vector<uint32_t> expectedFor(int w, int h) const {
        if (w == kW && h == kH) {
            std::vector<uint32_t> same(frame_);
            for (uint32_t& v : same) v &= 0xFFFFFFu;
            return same;
        }
        return pelmo_test::referenceScale(frame_, kW, kH, w, h);
    }

    OwnServer server_;
    Reader reader_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    unsigned long xid_ = 0;
    platform::SdlPresentation p_;
    std::vector<uint32_t> frame_;
};

TEST_F(X11PresentOnOwnServer, ShowsEveryFrameOneToOneAndScaled) {
    ASSERT_NO_FATAL_FAILURE(startWith(nullptr));
    if (IsSkipped()) return;
    SDL_ShowWindow(window_);
    struct Size {
        int w, h, tolerance;
    };
    // One to one exactly; larger windows with bars beside or above, within the filter's rounding.
    const Size sizes[] = {{kW, kH, 0}, {800, 450, 2}, {500, 700, 2}, {kW, kH, 0}};
    int picture = 1;
    for (const Size& s : sizes) {
        resize(s.w, s.h);
        for (int i = 0; i < 4; ++i, ++picture) {
            drawPicture(frame_, picture);
            EXPECT_LE(showsWithin(expectedFor(s.w, s.h), s.w, s.h, s.tolerance), s.tolerance)
                << s.w << "x" << s.h << " picture " << picture;
        }
        ASSERT_NE(p_.x11, nullptr) << "our present was not used";
        EXPECT_EQ(renderer_, nullptr);
    }
}

// One to one (the frames drawn into the image the server reads) and scaled.
TEST_F(X11PresentOnOwnServer, StoppedServerHoldsNoPresentAndTheNewestFrameShowsAfter) {
    ASSERT_NO_FATAL_FAILURE(startWith(nullptr));
    if (IsSkipped()) return;
    SDL_ShowWindow(window_);
    struct Size {
        int w, h, tolerance;
    };
    const Size sizes[] = {{kW, kH, 0}, {640, 480, 2}};
    int picture = 100;
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        resize(size.w, size.h);
        ASSERT_LE(showsWithin(expectedFor(size.w, size.h), size.w, size.h, size.tolerance), size.tolerance);
        ASSERT_NE(p_.x11, nullptr);
        const long skippedBefore = p_.x11->skipped();

        constexpr int kPresents = 200;
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        const pid_t serverPid = server_.pid();
        // A present that does not return ends the run: nothing after it could.
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(m);
            if (!cv.wait_for(lock, std::chrono::seconds(120), [&] { return done; })) {
                std::fprintf(stderr, "FAIL: a present did not return while the X server was stopped\n");
                ::kill(serverPid, SIGKILL);
                std::_Exit(1);
            }
        });
        ASSERT_EQ(::kill(serverPid, SIGSTOP), 0);
        for (int i = 0; i < kPresents; ++i) {
            drawPicture(frame_, picture++);
            EXPECT_TRUE(
                platform::presentFrameChanges(window_, renderer_, true, vsync_, p_, frame_.data(), kW, kH, kW * 4));
        }
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_one();
        watchdog.join();
        // At most one put went out to the stopped server; every other frame was passed over.
        EXPECT_GE(p_.x11->skipped() - skippedBefore, kPresents - 1);
        EXPECT_TRUE(p_.owed) << "the frames passed over are owed to the screen";
        ASSERT_EQ(::kill(serverPid, SIGCONT), 0);
        // As a caller whose frames stopped changing presents: nothing new, only while something is
        // owed. The newest frame then shows with no other present.
        const platform::ChangedRect nothing{};
        const auto deadline = Clock::now() + kWait;
        while (p_.owed && Clock::now() < deadline) {
            SDL_PumpEvents();
            EXPECT_TRUE(platform::presentFrameChanges(window_, renderer_, true, vsync_, p_, frame_.data(), kW, kH,
                                                      kW * 4, &nothing));
            SDL_Delay(10);
        }
        EXPECT_FALSE(p_.owed);
        const std::vector<uint32_t> expected = expectedFor(size.w, size.h);
        int most = 256;
        for (const auto until = Clock::now() + kWait; Clock::now() < until && most > size.tolerance; SDL_Delay(30)) {
            const std::vector<uint32_t> seen = reader_.read(xid_, size.w, size.h);
            if (seen.size() == expected.size())
                most = pelmo_test::largestDifference(seen.data(), expected.data(), seen.size());
        }
        EXPECT_LE(most, size.tolerance) << "the last frame before the server stopped changing never reached it";
    }
}

TEST_F(X11PresentOnOwnServer, ServerWithoutSharedMemoryIsRefusedForSdlsPath) {
    ASSERT_NO_FATAL_FAILURE(startWith("MIT-SHM"));
    if (IsSkipped()) return;
    SDL_ShowWindow(window_);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
    // Refused at the start, so the caller goes SDL's way before anything was sent.
    platform::X11Present ours;
    std::string why;
    EXPECT_FALSE(ours.open(info.info.x11.display, info.info.x11.window, &why));
    EXPECT_NE(why.find("shared memory"), std::string::npos) << why;
}

}  // namespace
