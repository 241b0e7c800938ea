// Mouse messages of an SDL window whose frames go to the window surface, where no renderer maps
// the pointer to the frame: the backend's own mapping names the frame pixel under the pointer; and
// the window's state as the desktop leaves it. On a virtual X server of the test's own (an
// off-screen driver presents nothing); skipped without Xvfb.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Backends.h"
#include "platform/Window.h"
#include "platform/sdl/SdlWindowData.h"
#include "tests/platform/x11/OwnXServer.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

SDL_Window* sdlWindowOf(HWND hwnd) {
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            if (SDL_GetWindowData(w, platform::kSdlWindowHandleData) == hwnd) return w;
    return nullptr;
}

class SdlWindowOnOwnServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server_.start(nullptr)) GTEST_SKIP() << "no virtual X server started (Xvfb missing?)";
        ::setenv("DISPLAY", server_.display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        // SDL's software renderer on the display's own buffer until the first present drops it: no
        // OpenGL driver comes into the process.
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        ::setenv("PELMO_PRESENT", "surface", 1);
        ASSERT_TRUE(platform::startBackend("sdl"));
        platform::WindowDesc desc;
        desc.clientWidth = kWidth;
        desc.clientHeight = kHeight;
        hwnd_ = CreateGameWindow(desc);
        ASSERT_NE(hwnd_, nullptr);
    }
    void TearDown() override {
        if (hwnd_) DestroyWindow(hwnd_);
        platform::stopBackend();
        for (const char* name : {"PELMO_PRESENT", "SDL_FRAMEBUFFER_ACCELERATION", "SDL_RENDER_DRIVER", "SDL_VIDEODRIVER",
                                 "DISPLAY"}) ::unsetenv(name);
        server_.stop();
    }
    pelmo_test::OwnServer server_;
    HWND hwnd_ = nullptr;
};
using SdlSurfaceMouse = SdlWindowOnOwnServer;
using SdlWindowState = SdlWindowOnOwnServer;

TEST_F(SdlSurfaceMouse, PressesReleasesAndMovesNameTheFramePixelUnderThePointer) {
    const std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight, 0xFF203040u);
    ASSERT_TRUE(PresentFrame(hwnd_, frame.data(), kWidth, kHeight, kWidth * 4));
    SDL_Window* window = sdlWindowOf(hwnd_);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(SDL_GetRenderer(window), nullptr) << "the frame went to the window surface";
    // Points off the diagonal, near the corners: a press with its coordinates crossed lands off the
    // frame or on another pixel.
    const struct {
        const char* name;
        Uint32 type;
        Uint8 button;
        int x, y;
        UINT message;
    } cases[] = {
        {"a left press", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 250, 40, WM_LBUTTONDOWN},
        {"a left release", SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 250, 40, WM_LBUTTONUP},
        {"a right press at the bottom left", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3, 197, WM_RBUTTONDOWN},
        {"a move to the top right", SDL_MOUSEMOTION, 0, kWidth - 1, 0, WM_MOUSEMOVE},
    };
    for (const auto& c : cases) {
        FlushMessages(hwnd_);
        SDL_Event e{};
        e.type = c.type;
        if (c.type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window);
            e.motion.x = c.x;
            e.motion.y = c.y;
        } else {
            e.button.windowID = SDL_GetWindowID(window);
            e.button.button = c.button;
            e.button.state = c.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = c.x;
            e.button.y = c.y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << c.name;
        std::vector<MSG> mouse;
        MSG msg;
        while (PeekMessage(&msg, hwnd_, true))
            if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) mouse.push_back(msg);
        ASSERT_EQ(mouse.size(), 1u) << c.name;
        EXPECT_EQ(mouse[0].message, c.message) << c.name;
        EXPECT_EQ(GET_X_LPARAM(mouse[0].lParam), c.x) << c.name;
        EXPECT_EQ(GET_Y_LPARAM(mouse[0].lParam), c.y) << c.name;
    }
}

// A window the desktop took down (unmapped, as a window manager's minimise does, here by another
// program on a server with no window manager) reads as minimised: the catalogue's visit leaves a
// minimised full-screen window as it stands rather than bring it up again.
TEST_F(SdlWindowState, AWindowTheDesktopTookDownReadsAsMinimised) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    const std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight, 0xFF203040u);
    ShowWindow(hwnd_, true);
    ASSERT_TRUE(PresentFrame(hwnd_, frame.data(), kWidth, kHeight, kWidth * 4));
    EXPECT_FALSE(IsIconic(hwnd_));
    SDL_Window* window = sdlWindowOf(hwnd_);
    ASSERT_NE(window, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11);
    const std::string unmap = "xdotool windowunmap --sync " + std::to_string(info.info.x11.window) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(unmap.c_str()), 0);
    // The server's word comes as an event: read until it is in, bounded only for a fault.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    MSG msg;
    while (!IsIconic(hwnd_) && std::chrono::steady_clock::now() < until) {
        while (PeekMessage(&msg, hwnd_, true)) {
        }
        SDL_Delay(10);
    }
    EXPECT_TRUE(IsIconic(hwnd_));
}

}  // namespace
