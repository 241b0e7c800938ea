// A task in a scheduling group of its own: a process of its own, in a session of its own, on the
// game's memory and files; joined when its body returns or it is killed; gone with the game.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/OwnSchedulingGroup.h"

namespace {

using platform::OwnGroupTask;
using platform::startInOwnSchedulingGroup;

std::string readLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool processExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Waits up to `seconds` (generous: the machine may be busy) for `done`.
template <class Done>
bool within(double seconds, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(OwnSchedulingGroup, TheBodyRunsAsAProcessOfItsOwnOnTheGamesMemoryAndFiles) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    struct Seen {
        pid_t pid = 0, session = 0;
        std::string group;
        bool wrote = false;
        std::vector<std::string> made;  // the allocator used from the process, freed here
        int errnoAfterFailedCall = 0;
    } seen;
    std::atomic<bool> afterwards{false};
    errno = 0;
    OwnGroupTask task = startInOwnSchedulingGroup(
        [&] {
            seen.pid = ::getpid();
            seen.session = ::getsid(0);
            seen.group = readLine("/proc/self/autogroup");
            seen.wrote = ::write(pipeEnds[1], "x", 1) == 1;  // a descriptor the game opened
            for (int i = 0; i < 100; ++i) seen.made.push_back(std::string(200, static_cast<char>('a' + i % 26)));
            ::close(-1);
            seen.errnoAfterFailedCall = errno;
        },
        [&] { afterwards = true; });
    ASSERT_GT(task.process, 0) << "the kernel refused the process; the body ran on a thread";
    task.thread.join();
    EXPECT_TRUE(afterwards);
    EXPECT_EQ(seen.pid, task.process);
    EXPECT_NE(seen.pid, ::getpid());
    EXPECT_EQ(seen.session, seen.pid) << "a session of its own";
    const std::string ours = readLine("/proc/self/autogroup");
    if (!ours.empty()) EXPECT_NE(seen.group, ours) << "a scheduling group of its own";
    EXPECT_TRUE(seen.wrote);
    char byte = 0;
    EXPECT_EQ(::read(pipeEnds[0], &byte, 1), 1);
    ASSERT_EQ(seen.made.size(), 100u);
    EXPECT_EQ(seen.made[27], std::string(200, 'b'));
    EXPECT_EQ(seen.errnoAfterFailedCall, EBADF);
    EXPECT_FALSE(processExists(task.process)) << "joined: the process is gone and collected";
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST(OwnSchedulingGroup, AKilledProcessIsJoinedAndSignalsAreNotItsToTake) {
    std::atomic<bool> release{false}, returned{false}, afterwards{false};
    std::atomic<pid_t> inside{0};
    OwnGroupTask task = startInOwnSchedulingGroup(
        [&] {
            inside = ::getpid();
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            returned = true;
        },
        [&] { afterwards = true; });
    ASSERT_GT(task.process, 0);
    ASSERT_TRUE(within(30, [&] { return inside.load() != 0; }));
    // A stop signal sent to the task's process is held back there: the game's to take, not its.
    ::kill(task.process, SIGTERM);
    ::kill(task.process, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(processExists(task.process));
    ::kill(task.process, SIGKILL);
    task.thread.join();
    EXPECT_TRUE(afterwards);
    EXPECT_FALSE(returned);
    EXPECT_FALSE(processExists(task.process));
}

TEST(OwnSchedulingGroup, TheProcessEndsWithTheGame) {
    // The game is a child of the test's own, which starts a task that never returns, tells its id
    // and ends; the task must not outlive it.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        OwnGroupTask task = startInOwnSchedulingGroup([] {
            for (;;) ::pause();
        });
        const pid_t told = task.process;
        if (::write(pipeEnds[1], &told, sizeof told) != sizeof told) ::_exit(2);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    pid_t task = 0;
    ASSERT_EQ(::read(pipeEnds[0], &task, sizeof task), static_cast<ssize_t>(sizeof task));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    ASSERT_GT(task, 0);
    // Its parent gone, the process is the system's to collect; it must be gone, not sleeping on.
    EXPECT_TRUE(within(30, [&] {
        const std::string state = readLine("/proc/" + std::to_string(task) + "/stat");
        return state.empty() || state.find(") Z") != std::string::npos;
    }));
}

}  // namespace
