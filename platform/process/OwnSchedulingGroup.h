// A worker that is a process of its own sharing the game's memory and open files, in a session of
// its own: where the kernel groups a session's threads for scheduling (autogroup), the worker is a
// group alone, weighed as a plain one-thread program is, rather than a thread whose turn comes out
// of the game's share, already spent on drawing.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>

namespace platform {

class OwnGroupWorker {
public:
    // Starts the process (or, where the kernel refuses one, a thread that does its work).
    OwnGroupWorker();
    // Never waits: a job still running is left to end with the game, which ends the process too.
    ~OwnGroupWorker();
    OwnGroupWorker(const OwnGroupWorker&) = delete;
    OwnGroupWorker& operator=(const OwnGroupWorker&) = delete;

    // Runs `job` after those handed over before it (a few at most wait: past them the job is
    // abandoned at once). `abandoned` runs instead, on another thread,
    // for a job the process never ended: it was killed from outside (a player's kill, the kernel
    // out of memory) before or while running it.
    void post(std::function<void()> job, std::function<void()> abandoned = {});

    // The process's id; 0 where a thread does the work, and once the process is gone.
    pid_t process() const;

    // What the worker's side and the game's share (opaque).
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace platform
