// The marks a launcher or a driver script reads from outside, each case in a fresh process: start-up
// marks go only down a pipe and never end the game, and trace marks stay off unless asked for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The descriptor number the marks are sent to: high enough that nothing of the child's own lands
// there by chance.
constexpr int kMarksFd = 900;

struct Outcome {
    int exitCode = -1;  // -1 when it ended by a signal
    int signal = 0;
};

// Runs the child with the environment minus both mark variables, plus `extra`; `toMarks` (or -1)
// becomes kMarksFd and `toStderr` (or -1) its stderr.
Outcome runChild(const std::vector<std::string>& args, const std::vector<std::string>& extra, int toMarks, int toStderr) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PELMO_STARTUP_MARKS_FD=", 23) != 0 && std::strncmp(*e, "PELMO_TRACE_MARKS=", 18) != 0)
            env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp, argv;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all{PELMO_MARKS_CHILD};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (toMarks >= 0) posix_spawn_file_actions_adddup2(&actions, toMarks, kMarksFd);
    if (toStderr >= 0) posix_spawn_file_actions_adddup2(&actions, toStderr, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome out;
    if (spawned != 0) return out;
    // The child's end is what is waited for; the minute is only a guard against a child that hangs
    // (one blocked on a full pipe), which is ended and reported as killed.
    int status = 0;
    for (int tenths = 0;; ++tenths) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (tenths == 600) ::kill(pid, SIGKILL);
        ::usleep(100000);
    }
    if (WIFEXITED(status)) out.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
    return out;
}

// Everything readable now, without waiting.
std::string drain(int fd) {
    std::string got;
    char buffer[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1 || !(p.revents & POLLIN)) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// What the marks were written to: the child's end and where the test looks for what arrived.
struct Target {
    int childEnd = -1;
    int lookAt = -1;
    bool usable = true;
};

enum class Kind { NotOpen, RegularFile, Socket, Terminal, PipeReaderClosed, Pipe, FullPipe };

// A pipe filled to the brim with 'x' and never read while the child runs.
bool fillPipe(int writeEnd) {
    const int flags = ::fcntl(writeEnd, F_GETFL);
    if (flags < 0 || ::fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    const std::string filler(4096, 'x');
    while (::write(writeEnd, filler.data(), filler.size()) > 0) {
    }
    const bool full = errno == EAGAIN;
    return full && ::fcntl(writeEnd, F_SETFL, flags) == 0;
}

Target makeTarget(Kind kind) {
    Target t;
    int ends[2];
    switch (kind) {
        case Kind::NotOpen:
            break;
        case Kind::RegularFile:
            t.childEnd = ::open("marks_file", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            t.lookAt = ::open("marks_file", O_RDONLY | O_CLOEXEC);
            break;
        case Kind::Socket:
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
                t.childEnd = ends[0];
                t.lookAt = ends[1];
            }
            break;
        case Kind::Terminal: {
            const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            const char* name = master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
            t.childEnd = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
            t.lookAt = master;
            t.usable = t.childEnd >= 0;
            break;
        }
        case Kind::PipeReaderClosed:
            if (::pipe2(ends, O_CLOEXEC) == 0) {
                ::close(ends[0]);
                t.childEnd = ends[1];
            }
            break;
        case Kind::Pipe:
        case Kind::FullPipe:
            if (::pipe2(ends, O_CLOEXEC) == 0) {
                t.childEnd = ends[1];
                t.lookAt = ends[0];
                t.usable = kind == Kind::Pipe || fillPipe(ends[1]);
            }
            break;
    }
    return t;
}

TEST(StartupMarks, OnlyAPipeGetsTheMarksAndAGoneReaderEndsNothing) {
    const struct {
        const char* name;
        Kind kind;
        const char* arrives;  // what the test finds where it looks
    } cases[] = {
        // Not open at the first mark, then opened as a pipe: the pipe hears nothing either.
        {"not open", Kind::NotOpen, ""},
        {"regular file", Kind::RegularFile, ""},
        {"socket", Kind::Socket, ""},
        {"terminal", Kind::Terminal, ""},
        {"pipe whose reader closed", Kind::PipeReaderClosed, ""},
        {"pipe", Kind::Pipe, "MAF"},
        // A reader that stopped reading: the marks are dropped, the game does not wait on it.
        {"full pipe", Kind::FullPipe, ""},
    };
    for (const auto& c : cases) {
        Target t = makeTarget(c.kind);
        if (!t.usable) {
            std::printf("%s: not available here, skipped\n", c.name);
            continue;
        }
        ASSERT_TRUE(c.kind == Kind::NotOpen || t.childEnd >= 0) << c.name;
        std::vector<std::string> args{"startup"};
        if (c.kind == Kind::NotOpen) args.push_back(std::to_string(kMarksFd));
        const Outcome out = runChild(args, {"PELMO_STARTUP_MARKS_FD=" + std::to_string(kMarksFd)}, t.childEnd, -1);
        if (t.childEnd >= 0) ::close(t.childEnd);
        EXPECT_EQ(out.signal, 0) << c.name << ": ended by signal " << out.signal;
        EXPECT_EQ(out.exitCode, 0) << c.name << (out.exitCode == 3 ? ": marks reached the descriptor opened later" : "");
        std::string arrived = t.lookAt >= 0 ? drain(t.lookAt) : std::string();
        if (c.kind == Kind::FullPipe) arrived.erase(std::remove(arrived.begin(), arrived.end(), 'x'), arrived.end());
        EXPECT_EQ(arrived, c.arrives) << c.name;
        if (t.lookAt >= 0) ::close(t.lookAt);
    }
    ::unlink("marks_file");
}

// A watcher of a stop reads the start of the shutdown, then its end, then the pipe's end: the
// descriptor is let go with the last mark, so the whole stop is bounded by marks alone.
TEST(StopMarks, TheShutdownsStartAndEndArriveAndThePipeIsLetGo) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const Outcome out = runChild({"stop"}, {"PELMO_STOP_MARK_FD=" + std::to_string(kMarksFd)}, ends[1], -1);
    ::close(ends[1]);
    EXPECT_EQ(out.signal, 0);
    EXPECT_EQ(out.exitCode, 0) << (out.exitCode == 5 ? "the descriptor was kept after the last mark" : "");
    EXPECT_EQ(drain(ends[0]), "SX");
    ::close(ends[0]);
}

TEST(TraceMarks, NothingIsWrittenUnlessTheVariableAsksForIt) {
    const struct {
        const char* name;
        std::vector<std::string> env;
        bool written;
    } cases[] = {
        {"unset", {}, false},
        {"empty", {"PELMO_TRACE_MARKS="}, false},
        {"set to 0, as one turns a setting off", {"PELMO_TRACE_MARKS=0"}, false},
        {"set", {"PELMO_TRACE_MARKS=1"}, true},
        {"set to a word", {"PELMO_TRACE_MARKS=yes"}, true},
    };
    for (const auto& c : cases) {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0) << c.name;
        const Outcome out = runChild({"trace"}, c.env, -1, ends[1]);
        ::close(ends[1]);
        std::string err;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0) err.append(buffer, static_cast<size_t>(n));
        ::close(ends[0]);
        EXPECT_EQ(out.exitCode, 0) << c.name;
        if (!c.written) {
            EXPECT_EQ(err, "") << c.name;
            continue;
        }
        EXPECT_EQ(err.rfind("pelmo-mark ", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(" probe 7\n"), std::string::npos) << c.name << ": " << err;
    }
}

}  // namespace
