// A stop signal during start-up is answered between its steps: the real Pelmo, held still at each
// start-up phase while the signal is sent, begins none of the game's loading after a signal that came
// before it, at most finishes the loading step in progress, and still ends in order.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/ProcessFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmotest;

// Guards against a program that never ends, not measures of its speed: a loaded sanitizer build
// was seen to stretch a start of a few seconds tenfold.
constexpr double kStartSeconds = 60.0;
constexpr double kExitSeconds = 300.0;

// The marks the game's own loading writes after the engine has started ('S' after the shared
// pieces, one a step for the screens, 'F' at the first frame).
constexpr const char* kLoadingMarks = "SPUWBHF";

bool isLoadingMark(char mark) { return std::string(kLoadingMarks).find(mark) != std::string::npos; }

// True once every thread of the process is stopped, so no mark can be written meanwhile.
bool waitUntilStopped(pid_t pid, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        bool all = true;
        bool any = false;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
            std::ifstream stat(task.path() / "stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            const size_t close = text.rfind(')');
            if (close == std::string::npos || close + 2 >= text.size()) continue;
            any = true;
            const char state = text[close + 2];
            all = all && (state == 'T' || state == 't');
        }
        if (any && all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class StopDuringStart : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = fs::absolute("run").lexically_normal().string();
        if (!copyRunFolder(run_)) GTEST_SKIP() << "no built run folder at " << builtRunFolder();
    }
    std::string run_;
};

TEST_F(StopDuringStart, NoLoadingStepBeginsAfterTheSignal) {
    // 0: as soon as the signal is caught (the data check, the library); then after each phase.
    const char stopAt[] = {0, 'D', 'L', 'E', 'S', 'P'};
    for (const char at : stopAt) {
        const std::string name = at ? std::string("held after '") + at + "'" : std::string("held once caught");
        fs::remove(run_ + "/user.cfg");
        MarkPipe marks;
        ASSERT_TRUE(marks.ok()) << name;
        std::vector<std::string> env = {"PELMO_BACKEND=headless", "SDL_AUDIODRIVER=dummy"};
        env.push_back("PELMO_STARTUP_MARKS_FD=" + std::to_string(marks.writeFd));
        Child c = start(run_ + "/Pelmo", run_, env, fs::absolute("stop_during_start").string());
        marks.closeWriteEnd();
        ASSERT_GT(c.pid, 0) << name;
        ASSERT_TRUE(waitUntilCatching(c, SIGTERM, kStartSeconds)) << name;
        std::string before;
        if (at) {
            for (char mark; (mark = marks.next(kStartSeconds)) != 0;) {
                before += mark;
                if (mark == at || mark == 'F') break;
            }
        }
        // Held still, everything written so far is read; the signal is then waiting for it.
        ::kill(c.pid, SIGSTOP);
        ASSERT_TRUE(waitUntilStopped(c.pid, kStartSeconds)) << name;
        for (char mark; (mark = marks.next(0.0)) != 0;) before += mark;
        ::kill(c.pid, SIGTERM);
        ::kill(c.pid, SIGCONT);
        std::string after;
        for (char mark; (mark = marks.next(kExitSeconds)) != 0;) after += mark;
        int status = 0;
        ASSERT_TRUE(waitForExit(c, kExitSeconds, &status)) << name << ": did not end";
        const std::string err = readText(fs::absolute("stop_during_start.err").string());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": " << err;
        int loadingAfter = 0;
        for (char mark : after) loadingAfter += isLoadingMark(mark) ? 1 : 0;
        if (before.find('E') == std::string::npos) {
            // The engine had not started: the game's loading never begins.
            EXPECT_EQ(loadingAfter, 0) << name << ": marks before the signal \"" << before << "\", after \"" << after
                                       << "\"";
        } else {
            // The loading step in progress may end; none after it begins, and no frame is shown.
            EXPECT_LE(loadingAfter, 1) << name << ": marks before the signal \"" << before << "\", after \"" << after
                                       << "\"";
            EXPECT_EQ(after.find('F'), std::string::npos) << name << ": " << after;
        }
        // The run still ends in order: the settings are written on the way out.
        EXPECT_TRUE(fs::exists(run_ + "/user.cfg")) << name;
        std::printf("%s: marks before the signal \"%s\", after it \"%s\"\n", name.c_str(), before.c_str(),
                    after.c_str());
    }
}

}  // namespace
