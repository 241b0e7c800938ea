// SDL's message box ended by a stop signal whichever thread of the process the signal reached: the
// kernel may hand a process's signal to any thread that does not hold it back, not only to the one
// waiting on the box.
#include <gtest/gtest.h>

#include <SDL.h>
#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process/StopSignals.h"
#include "platform/sdl/SdlMessageBox.h"
#include "tests/platform/x11/OwnXServer.h"

namespace {

using Clock = std::chrono::steady_clock;

pid_t threadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// True once a thread of this process has a child: SDL shows its box from a process of its own.
bool boxProcessRuns() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return false;
    bool found = false;
    while (dirent* t = ::readdir(tasks)) {
        if (t->d_name[0] == '.') continue;
        std::ifstream children(std::string("/proc/self/task/") + t->d_name + "/children");
        long pid = 0;
        if (children >> pid && pid > 0) found = true;
    }
    ::closedir(tasks);
    return found;
}

void waitUntil(const std::atomic<bool>& flag, std::chrono::seconds bound) {
    const auto deadline = Clock::now() + bound;
    while (!flag.load() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(SdlMessageBoxStop, AStopSignalAnotherThreadTookEndsTheBox) {
    pelmo_test::OwnServer server;
    if (!server.start(nullptr, 470)) GTEST_SKIP() << "no virtual X server started (Xvfb missing?)";
    ::setenv("DISPLAY", server.display().c_str(), 1);
    // The box as the game shows it: with SDL's X11 video running.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    platform::catchStopSignals();

    // A thread that holds no stop signal back, as a library's thread may be.
    std::atomic<pid_t> taker{0};
    std::atomic<bool> end{false};
    std::thread other([&] {
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGTERM);
        pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
        taker.store(threadId());
        while (!end.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    while (taker.load() == 0) std::this_thread::yield();

    std::atomic<pid_t> waiter{0};
    std::atomic<bool> returned{false};
    platform::BoxOutcome outcome = platform::BoxOutcome::Answered;
    std::thread box([&] {
        waiter.store(threadId());
        SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"};
        const SDL_MessageBoxData data{SDL_MESSAGEBOX_ERROR, nullptr, "Stop check", "A box nobody answers", 1, &ok,
                                      nullptr};
        int hit = 0;
        outcome = platform::showMessageBoxUnlessStopped(data, &hit);
        returned.store(true);
    });

    // The bounds only end a check that failed: a busy machine may be slow to show the box.
    const auto deadline = Clock::now() + std::chrono::seconds(300);
    while (!boxProcessRuns() && !returned.load() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(boxProcessRuns()) << "the box did not show";
    ::syscall(SYS_tgkill, ::getpid(), taker.load(), SIGTERM);
    waitUntil(returned, std::chrono::seconds(120));
    EXPECT_TRUE(returned.load()) << "one stop signal, taken by another thread, left the box holding its caller";
    // Frees a wait that missed the stop, so that the check ends either way.
    if (!returned.load()) ::syscall(SYS_tgkill, ::getpid(), waiter.load(), SIGTERM);
    box.join();
    end.store(true);
    other.join();
    EXPECT_EQ(outcome, platform::BoxOutcome::Stopped);
    platform::releaseStopSignals();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

}  // namespace
