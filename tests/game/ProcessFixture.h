// Running the built Pelmo as a player would: a copy of the run folder, a child process with a
// chosen environment, its output in files, its exit and the processor time it used.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace pelmotest {

// The run folder the build made (Pelmo, its pack, the library folder).
std::string builtRunFolder();

// Copies the built run folder into `folder` (created), without any settings or log a previous
// run left there. False when the build has no Pelmo.
bool copyRunFolder(const std::string& folder);

struct Child {
    pid_t pid = -1;
    std::string outPath;
    std::string errPath;
};

// Starts `program` with the working folder `cwd`. The environment is this process's without any
// display, backend or SDL driver choice, plus `extraEnv` ("NAME=value"); the sanitizers keep
// their options and get the project's leak suppressions.
Child start(const std::string& program, const std::string& cwd, const std::vector<std::string>& extraEnv,
            const std::string& outputPrefix);

// Waits up to `seconds` for the child to end; on time-out kills it (SIGKILL) and answers false.
// `status` gets the raw wait status, `cpuAtExit` (when given) the user plus system processor
// seconds the child used in its whole life.
bool waitForExit(Child& child, double seconds, int* status, double* cpuAtExit = nullptr);

// Waits until the child has installed a handler for `signal` (it then ends in order on it).
bool waitUntilCatching(const Child& child, int signal, double seconds);

// A pipe down which a child writes marks (PELMO_STOP_MARK_FD names `writeFd` to it). The write end
// is inherited by the next child started; closeWriteEnd lets the parent's copy go after that, so
// a child that ends without its mark is seen as the pipe's end.
struct MarkPipe {
    MarkPipe();
    ~MarkPipe();
    MarkPipe(const MarkPipe&) = delete;
    MarkPipe& operator=(const MarkPipe&) = delete;
    bool ok() const { return readFd >= 0 && writeFd >= 0; }
    void closeWriteEnd();
    // The next mark, or 0 at the pipe's end or when none came within `seconds` (a guard against a
    // child that hangs, not a measure of how quick it is).
    char next(double seconds);
    int readFd = -1;
    int writeFd = -1;
};

// User plus system processor seconds the child has used so far (-1 when it is gone).
double cpuSeconds(const Child& child);
// How often the child's main thread has waited so far (given the processor up of its own accord:
// a sleep, a wait for an event or the display); -1 when it is gone. Load does not make a thread
// wait, it only delays it: a count that does not grow means a loop that never waits.
long mainThreadWaits(const Child& child);

std::string readText(const std::string& path);
// How often `needle` occurs in `text`.
int countOf(const std::string& text, const std::string& needle);

}  // namespace pelmotest
