// A worker in a scheduling group of its own: a process of its own, in a session of its own, on the
// game's memory and files, running its jobs in order; a killed one abandons them; gone with the game.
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
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/OwnSchedulingGroup.h"

namespace {

using platform::OwnGroupWorker;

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

TEST(OwnSchedulingGroup, JobsRunInOrderInAProcessOfItsOwnOnTheGamesMemoryAndFiles) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    struct Seen {
        pid_t pid = 0, session = 0;
        std::string group;
        bool wrote = false;
        std::vector<std::string> made;  // the allocator used from the process, freed here
        int errnoAfterFailedCall = 0;
        std::vector<int> order;
    } seen;
    std::atomic<int> ended{0}, abandoned{0};
    std::atomic<bool> release{false};
    std::optional<OwnGroupWorker> worker(std::in_place);
    const pid_t process = worker->process();
    ASSERT_GT(process, 0) << "the kernel refused the process; a thread did the work";
    worker->post([&] {
        seen.pid = ::getpid();
        seen.session = ::getsid(0);
        seen.group = readLine("/proc/self/autogroup");
        seen.wrote = ::write(pipeEnds[1], "x", 1) == 1;  // a descriptor the game opened
        for (int i = 0; i < 100; ++i) seen.made.push_back(std::string(200, static_cast<char>('a' + i % 26)));
        errno = 0;
        ::close(-1);
        seen.errnoAfterFailedCall = errno;
        seen.order.push_back(1);
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++ended;
    });
    // Eight wait at most, the running one among them: a ninth is abandoned at once, not waited for.
    for (int n = 2; n <= 9; ++n)
        worker->post(
            [&, n] {
                seen.order.push_back(n);
                ++ended;
            },
            [&] { ++abandoned; });
    EXPECT_EQ(abandoned.load(), 1);
    release = true;
    ASSERT_TRUE(within(60, [&] { return ended.load() == 8; }));
    EXPECT_EQ(seen.pid, process);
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
    EXPECT_EQ(seen.order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "each after the one before";
    worker.reset();
    EXPECT_TRUE(within(60, [&] { return !processExists(process); })) << "ended and collected once let go";
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST(OwnSchedulingGroup, AKilledProcessAbandonsItsJobsAndSignalsAreNotItsToTake) {
    std::atomic<bool> release{false}, returned{false}, running{false};
    std::atomic<int> abandoned{0}, ran{0};
    OwnGroupWorker worker;
    const pid_t process = worker.process();
    ASSERT_GT(process, 0);
    worker.post(
        [&] {
            running = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            returned = true;
        },
        [&] { ++abandoned; });
    worker.post([&] { ++ran; }, [&] { ++abandoned; });
    ASSERT_TRUE(within(60, [&] { return running.load(); }));
    // A stop signal sent to the worker's process is held back there: the game's to take, not its.
    ::kill(process, SIGTERM);
    ::kill(process, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(processExists(process));
    ::kill(process, SIGKILL);
    ASSERT_TRUE(within(60, [&] { return abandoned.load() == 2; }));
    EXPECT_FALSE(returned);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(worker.process(), 0);
    EXPECT_TRUE(within(60, [&] { return !processExists(process); })) << "collected";
    // Later jobs are abandoned as they come, at once.
    worker.post([&] { ++ran; }, [&] { ++abandoned; });
    EXPECT_EQ(abandoned.load(), 3);
    EXPECT_EQ(ran.load(), 0);
}

TEST(OwnSchedulingGroup, TheProcessEndsWithTheGame) {
    // The game is a child of the test's own, which hands its worker a job that never returns, tells
    // the worker's id and ends; the worker must not outlive it.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        auto* worker = new OwnGroupWorker;
        worker->post([] {
            for (;;) ::pause();
        });
        const pid_t told = worker->process();
        if (::write(pipeEnds[1], &told, sizeof told) != sizeof told) ::_exit(2);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    pid_t worker = 0;
    ASSERT_EQ(::read(pipeEnds[0], &worker, sizeof worker), static_cast<ssize_t>(sizeof worker));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(game, &status, 0), game);
    ASSERT_GT(worker, 0);
    // Its parent gone, the process is the system's to collect; it must be gone, not sleeping on.
    EXPECT_TRUE(within(60, [&] {
        const std::string state = readLine("/proc/" + std::to_string(worker) + "/stat");
        return state.empty() || state.find(") Z") != std::string::npos;
    }));
}

}  // namespace
