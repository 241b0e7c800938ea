// The audio threads' priority: one under the sound server's and within what the process may have,
// the server's read from a /proc-like folder of its threads, and a thread's scheduling read back
// as the kernel has it (a real-time policy reset on fork is still real time).
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "platform/audio/AudioPriority.h"

namespace {

namespace fs = std::filesystem;

TEST(AudioPriority, OneUnderTheSoundServerWithinWhatTheProcessMayHave) {
    struct Case {
        const char* name;
        int server;
        int most;
        int expected;
    };
    const Case cases[] = {
        {"the usual server at 5", 5, 99, 4},
        {"a server at 20, a service granting 20", 20, 20, 19},
        {"a server at 88, a service granting 20", 88, 20, 20},
        {"no server seen: taken as the usual one", -1, 99, 4},
        {"a server at normal priority", 0, 99, 0},
        {"a server at the lowest real-time priority", 1, 99, 0},
        {"a process allowed none", 5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::audioRealTimePriority(c.server, c.most), c.expected) << c.name;
}

// A /proc-like folder: processes with a name and threads with a stat line.
struct FakeProc {
    FakeProc() {
        char pattern[] = "fake_proc_XXXXXX";
        if (::mkdtemp(pattern)) root = fs::absolute(pattern).string();
    }
    ~FakeProc() {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
    // A thread whose stat line carries `rtPriority` (field 40) and `policy` (field 41).
    void thread(int pid, const std::string& comm, int tid, int rtPriority, int policy) {
        const fs::path process = fs::path(root) / std::to_string(pid);
        fs::create_directories(process / "task" / std::to_string(tid));
        std::ofstream(process / "comm") << comm << "\n";
        std::string stat = std::to_string(tid) + " (" + comm + " worker) S";
        for (int field = 4; field <= 39; ++field) stat += " 0";
        stat += " " + std::to_string(rtPriority) + " " + std::to_string(policy) + " 0 0 0\n";
        std::ofstream(process / "task" / std::to_string(tid) / "stat") << stat;
    }
    std::string root;
};

TEST(AudioPriority, TheSoundServersPriorityIsItsHighestThreads) {
    struct Case {
        const char* name;
        void (*fill)(FakeProc&);
        int expected;
    };
    const Case cases[] = {
        {"no server", [](FakeProc& p) { p.thread(10, "bash", 10, 0, 0); }, -1},
        {"a server at normal priority", [](FakeProc& p) { p.thread(20, "pulseaudio", 20, 0, 0); }, 0},
        {"a server with a real-time thread",
         [](FakeProc& p) {
             p.thread(20, "pulseaudio", 20, 0, 0);
             p.thread(20, "pulseaudio", 21, 5, SCHED_RR);
             p.thread(30, "game", 30, 40, SCHED_RR);
         },
         5},
        {"two servers, the higher counts",
         [](FakeProc& p) {
             p.thread(40, "pipewire", 40, 20, SCHED_FIFO);
             p.thread(41, "pipewire-pulse", 41, 0, 0);
         },
         20},
    };
    for (const Case& c : cases) {
        FakeProc proc;
        ASSERT_FALSE(proc.root.empty());
        c.fill(proc);
        EXPECT_EQ(platform::soundServerPriority(proc.root.c_str()), c.expected) << c.name;
    }
    EXPECT_EQ(platform::soundServerPriority("/no/such/folder"), -1);
}

TEST(AudioPriority, SaysWhatTheThreadRunsAt) {
    struct Case {
        const char* name;
        platform::ThreadPriority got;
        const char* expected;
    };
    const Case cases[] = {
        {"real time", {true, true, 4, 0, "granted by the system's real-time service"},
         "real-time priority 4 (granted by the system's real-time service)"},
        {"a nice value", {true, false, 0, -11, "the process's own allowance"}, "nice -11 (the process's own allowance)"},
        {"nothing", {true, false, 0, 0, ""}, "normal priority"},
        {"a short slice", {true, false, 0, 0, "", 500}, "normal priority, a 500 us slice"},
        {"a slice under real time, where it means nothing", {true, true, 4, 0, "", 500}, "real-time priority 4"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got.describe(), c.expected) << c.name;
}

// A thread raised with its policy reset on fork (as the real-time service and this process both
// raise) reads back as real time. Needs the right to real time; skipped without it.
TEST(AudioPriority, ARealTimeThreadResetOnForkReadsBackAsRealTime) {
    platform::ThreadPriority got;
    bool raised = false;
    std::thread t([&] {
        sched_param param{};
        param.sched_priority = 1;
        raised = sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
        got = platform::currentThreadPriority();
    });
    t.join();
    if (!raised) GTEST_SKIP() << "this process may not have real-time priority";
    EXPECT_TRUE(got.known);
    EXPECT_TRUE(got.realTime);
    EXPECT_EQ(got.priority, 1);
    const platform::ThreadPriority plain = platform::currentThreadPriority();
    EXPECT_TRUE(plain.known);
    EXPECT_FALSE(plain.realTime);
}

// A short slice is asked of the kernel and read back, keeping the thread's nice value; skipped on
// a kernel without the setting.
TEST(AudioPriority, AShortSliceKeepsTheThreadsNiceValue) {
    bool asked = false;
    int niceBefore = 0, niceAfter = 0;
    std::thread t([&] {
        niceBefore = platform::currentThreadPriority().nice;
        asked = platform::askShortSlice();
        niceAfter = platform::currentThreadPriority().nice;
    });
    t.join();
    if (!asked) GTEST_SKIP() << "this kernel has no slice of its own for a thread";
    EXPECT_EQ(niceAfter, niceBefore);
}

// The music thread's background scheduling: batch, its nice value kept, the caller's own thread only.
TEST(AudioPriority, ABackgroundThreadRunsBatchWithItsNiceValue) {
    const int callersPolicy = sched_getscheduler(0);
    bool done = false;
    int policy = -1, niceBefore = 0, niceAfter = 0;
    std::thread t([&] {
        niceBefore = platform::currentThreadPriority().nice;
        done = platform::runAsBackground();
        policy = sched_getscheduler(0);
        niceAfter = platform::currentThreadPriority().nice;
    });
    t.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(policy, SCHED_BATCH);
    EXPECT_EQ(niceAfter, niceBefore);
    EXPECT_EQ(sched_getscheduler(0), callersPolicy) << "the calling thread, not the process";
}

}  // namespace
