// The process-test helpers: run-folder copies, child processes started with posix_spawn and an
// argument vector, exits waited for with a time limit, processor time and waits read from /proc.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/game/ProcessFixture.h"

// Helpers for tests that run the built game as its own process. copyRunFolder prepares a fresh
// folder, start spawns the program there with a filtered environment and its output sent to files,
// and waitForExit reaps it within a time limit, killing it when the limit passes. While the child
// runs, the /proc readers report caught signals, processor time and the main thread's voluntary
// waits, and MarkPipe reads one-byte marks through a pipe whose write end the child inherits.
// Reaping sets the Child's pid to -1, so the /proc readers only work before waitForExit returns.
extern char** environ;

namespace pelmotest {
namespace fs = std::filesystem;

namespace {

// True for entries whose name matches a listed one; start leaves these out of the child's
// environment. Each prefix ends in '=', so "DISPLAY=" matches "DISPLAY=:0" but not a longer name
// such as "DISPLAYX=1".
bool dropped(const char* entry) {
    static const char* const kNames[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=",
                                         "PELMO_BACKEND=", "PELMO_HEADLESS=", "LSAN_OPTIONS="};
    for (const char* n : kNames)
        if (std::strncmp(entry, n, std::strlen(n)) == 0) return true;
    return false;
}

}  // namespace

std::string builtRunFolder() { return std::string(PELMO_BINARY_DIR) + "/dist"; }

bool copyRunFolder(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    const fs::path from = builtRunFolder();
    // The program itself must be in the built folder; without it nothing is copied.
    if (!fs::exists(from / "Pelmo")) return false;
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        // Whatever an earlier run wrote stays behind: each test starts as a fresh install.
        if (name == "user.cfg" || name == "log.txt" || name.ends_with(".tmp")) continue;
        fs::copy(e.path(), fs::path(folder) / name, fs::copy_options::recursive, ec);
        if (ec) return false;
    }
    return true;
}

// The child's environment is the inherited one minus dropped names and any name extraEnv sets,
// then the suppression entry, then extraEnv. Stdout and stderr go to outputPrefix plus ".out" and
// ".err", truncated each start, and the child runs in cwd with only its own path as argument. If
// posix_spawn fails, the returned Child keeps the pid it was constructed with.
Child start(const std::string& program, const std::string& cwd, const std::vector<std::string>& extraEnv,
            const std::string& outputPrefix) {
    Child c;
    c.outPath = outputPrefix + ".out";
    c.errPath = outputPrefix + ".err";
    std::vector<std::string> env;
    // A variable the caller sets replaces the inherited one (the first of two is the one read).
    const auto setByCaller = [&extraEnv](const char* entry) {
        const char* eq = std::strchr(entry, '=');
        // n spans the name and its '=': for "HOME=/x" it is 5, so "HOME=/y" in extraEnv matches
        // but "HOMEDIR=/y" does not.
        const size_t n = eq ? static_cast<size_t>(eq - entry) + 1 : std::strlen(entry);
        for (const std::string& e : extraEnv)
            if (e.compare(0, n, entry, n) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!dropped(*e) && !setByCaller(*e)) env.emplace_back(*e);
    // The game carries the leak checker's other options itself.
    env.push_back(std::string("LSAN_OPTIONS=suppressions=") + PELMO_SOURCE_DIR + "/tests/lsan.supp");
    for (const std::string& e : extraEnv) env.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string prog = program;
    char* argv[] = {prog.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, c.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, c.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // The child must not inherit a blocked or ignored stop signal from the test runner.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigemptyset(&all);
    sigaddset(&all, SIGTERM);
    sigaddset(&all, SIGINT);
    sigaddset(&all, SIGHUP);
    // The empty mask unblocks every signal in the child, and SIGTERM, SIGINT and SIGHUP get their
    // default action back.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (posix_spawn(&pid, prog.c_str(), &actions, &attr, argv, envp.data()) == 0) c.pid = pid;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return c;
}

// Polls every 20 ms with WNOHANG until the deadline. On exit it reports the raw status and wait4's
// user plus system time and returns true; past the deadline it sends SIGKILL, reaps the child so
// no zombie remains, and returns false with the killed status. Either way pid becomes -1, so a
// later call returns false at once.
bool waitForExit(Child& child, double seconds, int* status, double* cpuAtExit) {
    if (child.pid <= 0) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int st = 0;
    while (std::chrono::steady_clock::now() < end) {
        rusage usage{};
        const pid_t r = wait4(child.pid, &st, WNOHANG, &usage);
        if (r == child.pid) {
            if (status) *status = st;
            if (cpuAtExit)
                *cpuAtExit = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            child.pid = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &st, 0);
    if (status) *status = st;
    child.pid = -1;
    return false;
}

// Rereads the status file every 10 ms until the SigCgt mask has bit signal-1 set: SIGTERM, 15, is
// bit 14, 0x4000. An unreadable file just means another try until the deadline, then false.
bool waitUntilCatching(const Child& child, int signal, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const std::string path = "/proc/" + std::to_string(child.pid) + "/status";
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("SigCgt:", 0) != 0) continue;
            // substr(7) drops the "SigCgt:" label; stoull skips the tab and reads the rest as hex.
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            if (mask & (1ull << (signal - 1))) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

MarkPipe::MarkPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    readFd = fds[0];
    writeFd = fds[1];
    // Only the write end reaches the child.
    fcntl(writeFd, F_SETFD, 0);
}

MarkPipe::~MarkPipe() {
    closeWriteEnd();
    if (readFd >= 0) close(readFd);
}

// Sets writeFd to -1 so the destructor's call does not close it a second time.
void MarkPipe::closeWriteEnd() {
    if (writeFd >= 0) close(writeFd);
    writeFd = -1;
}

// Waits up to seconds for one byte, so 1.5 becomes a 1500 ms poll. Timeout, a poll error, end of
// file or no pipe all return 0.
char MarkPipe::next(double seconds) {
    if (readFd < 0) return 0;
    pollfd p{readFd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000.0)) <= 0) return 0;
    char mark = 0;
    return read(readFd, &mark, 1) == 1 ? mark : 0;
}

// Sums utime and stime, counted in clock ticks, and divides by ticks per second: 250 ticks at 100
// per second give 2.5 seconds. Returns -1 when no ')' is found, as with an unreadable file.
double cpuSeconds(const Child& child) {
    std::ifstream in("/proc/" + std::to_string(child.pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name (which may hold blanks) start after its closing parenthesis.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1.0;
    // close + 2 skips the parenthesis and its blank, so the first token read is the state.
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    // state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoull(f);
        if (i == 15) stime = std::stoull(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Returns the main thread's voluntary context switch count, or -1 when the line is absent or the
// file cannot be read.
long mainThreadWaits(const Child& child) {
    // The main thread is the task whose id is the process's.
    std::ifstream in("/proc/" + std::to_string(child.pid) + "/task/" + std::to_string(child.pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

// Binary mode keeps the bytes unchanged; an unopenable file gives an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int countOf(const std::string& text, const std::string& needle) {
    int n = 0;
    // Each search resumes after the previous match, so matches don't overlap: "aa" occurs once in
    // "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
    return n;
}

}  // namespace pelmotest
