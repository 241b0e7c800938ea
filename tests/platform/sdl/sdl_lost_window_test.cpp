// A window another program destroyed: SDL's wait for the server to say it is mapped (or unmapped),
// which has no bound, ends once a request on it is refused, and the game is asked to end in order.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/process/StopSignals.h"
#include "platform/sdl/SdlDesktop.h"
#include "tests/platform/x11/OwnXServer.h"

namespace {

Bool isMapNotifyFor(Display*, XEvent* event, XPointer window) {
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window*>(window);
}

// What the game's process does, in a child: the wait, if it never ends, holds the child alone.
[[noreturn]] void destroyAndWait(const std::string& display) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ::_exit(3);
    platform::catchStopSignals();
    SDL_Window* window = SDL_CreateWindow("Lost", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    if (!window) ::_exit(3);
    platform::endInOrderOnXFailures(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) ::_exit(3);
    Window xwindow = info.info.x11.window;
    using IfEvent = int (*)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer);
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    auto ifEvent = xlib ? reinterpret_cast<IfEvent>(::dlsym(xlib, "XIfEvent")) : nullptr;
    if (!ifEvent) ::_exit(3);
    const std::string destroy = "xdotool windowclose " + std::to_string(xwindow) + " >/dev/null 2>&1";
    if (std::system(destroy.c_str()) != 0) ::_exit(3);
    // A request on the window the server no longer has, then the wait SDL's showing makes.
    SDL_SetWindowTitle(window, "Gone");
    XEvent event;
    ifEvent(info.info.x11.display, &event, &isMapNotifyFor, reinterpret_cast<XPointer>(&xwindow));
    ::_exit(platform::stopRequested() ? 0 : 4);
}

TEST(SdlLostWindow, SdlsWaitOnADestroyedWindowEndsAndTheGameIsAskedToEnd) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    pelmo_test::OwnServer server;
    if (!server.start(nullptr, 475)) GTEST_SKIP() << "no virtual X server started (Xvfb missing?)";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) destroyAndWait(server.display());
    // The bound only ends a check that failed: the wait ends within a second where it works.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the wait on the destroyed window never ended";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_NE(WEXITSTATUS(status), 3) << "no SDL window on X11 to destroy";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the wait ended but the game was not asked to end";
}

}  // namespace
