// A task run as a process of its own that shares the game's memory and open files, in a session
// of its own: where the kernel groups a session's threads for scheduling (autogroup), the task is
// a group alone, weighed as a plain one-thread program is, rather than a thread whose turn comes
// out of the game's share, already spent on drawing.
#pragma once

#include <sys/types.h>

#include <functional>
#include <thread>

namespace platform {

// Starts `body` in such a process and returns the thread that stands for it: joining the thread
// waits until the body has returned (or the process was killed), detaching it leaves the process
// to end on its own; the process is killed when the game's process ends. `afterwards` runs on that
// thread once the process is gone, whether the body returned or not. Where the kernel refuses a
// process of the kind (a sandbox's filter), the thread runs the body itself.
//
// The body shares everything a thread would, except what belongs to a process: its signals are
// all held back (a stop signal is the game's to take) and its identity is its own. It must use
// nothing that names the thread that started it (pthread_self's handle in calls to other threads,
// thread-local state that thread set up for others), which the body does not own.
struct OwnGroupTask {
    std::thread thread;
    // The process's id; 0 where the thread runs the body itself.
    pid_t process = 0;
};
OwnGroupTask startInOwnSchedulingGroup(std::function<void()> body, std::function<void()> afterwards = {});

}  // namespace platform
