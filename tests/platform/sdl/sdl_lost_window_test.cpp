// A window another program destroyed: SDL's wait for the server to say it is mapped or unmapped
// (showing or hiding it), which has no bound, ends once a request on it is refused, and the game is
// asked to end in order.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/process/StopSignals.h"
#include "platform/sdl/SdlDesktop.h"
#include "tests/platform/x11/OwnXServer.h"

namespace {

// The event one of SDL's waits reads for, on the window it names.
struct AwaitedEvent {
    int type;
    Window window;
};

Bool isAwaitedEvent(Display*, XEvent* event, XPointer awaited) {
    const auto& a = *reinterpret_cast<const AwaitedEvent*>(awaited);
    if (event->type != a.type) return False;
    return (a.type == MapNotify ? event->xmap.window : event->xunmap.window) == a.window;
}

// How the child ended: each step that can fail has a status of its own, so a failure names its step.
enum ChildStatus : int {
    kAskedToEnd = 0,
    kNoVideo = 3,
    kNotAskedToEnd = 4,
    kNoWindow = 5,
    kNotOnX11 = 6,
    kNoXlib = 7,
    kNotDestroyed = 8,
};

const char* whatFailed(int status) {
    switch (status) {
    case kNoVideo: return "SDL's X11 video did not start on the test's server";
    case kNotAskedToEnd: return "the wait ended but the game was not asked to end";
    case kNoWindow: return "SDL made no window";
    case kNotOnX11: return "SDL's window is not an X11 one";
    case kNoXlib: return "Xlib's XIfEvent and XSync not found in the process";
    case kNotDestroyed: return "the other program could not destroy the window";
    default: return "an unknown status";
    }
}

[[noreturn]] void endChild(ChildStatus status) {
    if (status != kAskedToEnd) std::fprintf(stderr, "child: %s (%s)\n", whatFailed(status), SDL_GetError());
    ::_exit(status);
}

// What the game's process does, in a child: the wait, if it never ends, holds the child alone.
[[noreturn]] void destroyAndWait(const std::string& display, int awaitedType) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) endChild(kNoVideo);
    platform::catchStopSignals();
    SDL_Window* window = SDL_CreateWindow("Lost", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    if (!window) endChild(kNoWindow);
    platform::endInOrderOnXFailures(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) endChild(kNotOnX11);
    Window xwindow = info.info.x11.window;
    using IfEvent = int (*)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer);
    using Sync = int (*)(Display*, Bool);
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    auto ifEvent = xlib ? reinterpret_cast<IfEvent>(::dlsym(xlib, "XIfEvent")) : nullptr;
    auto sync = xlib ? reinterpret_cast<Sync>(::dlsym(xlib, "XSync")) : nullptr;
    if (!ifEvent || !sync) endChild(kNoXlib);
    // SDL's requests may still wait in its connection's buffer or in the server's queue for it: a
    // round trip, so the server has made the window before another program's connection names it
    // (it is refused there as a window that does not exist otherwise, the more often the busier
    // the machine).
    sync(info.info.x11.display, False);
    const std::string destroy = "xdotool windowclose " + std::to_string(xwindow) + " >/dev/null 2>&1";
    if (std::system(destroy.c_str()) != 0) endChild(kNotDestroyed);
    // A request on the window the server no longer has, then the wait SDL's showing or hiding makes.
    SDL_SetWindowTitle(window, "Gone");
    AwaitedEvent awaited{awaitedType, xwindow};
    XEvent event;
    ifEvent(info.info.x11.display, &event, &isAwaitedEvent, reinterpret_cast<XPointer>(&awaited));
    endChild(platform::stopRequested() ? kAskedToEnd : kNotAskedToEnd);
}

struct SdlsWait {
    const char* name;
    int awaitedType;
};

class SdlLostWindow : public ::testing::TestWithParam<SdlsWait> {};

TEST_P(SdlLostWindow, SdlsWaitOnADestroyedWindowEndsAndTheGameIsAskedToEnd) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    pelmo_test::OwnServer server;
    if (!server.start(nullptr, 475)) GTEST_SKIP() << "no virtual X server started (Xvfb missing?)";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) destroyAndWait(server.display(), GetParam().awaitedType);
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
    EXPECT_EQ(WEXITSTATUS(status), kAskedToEnd) << whatFailed(WEXITSTATUS(status));
}

INSTANTIATE_TEST_SUITE_P(Waits, SdlLostWindow,
                         ::testing::Values(SdlsWait{"Shown", MapNotify}, SdlsWait{"Hidden", UnmapNotify}),
                         [](const ::testing::TestParamInfo<SdlsWait>& info) { return std::string(info.param.name); });

}  // namespace
