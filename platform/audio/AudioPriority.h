// Raising the audio threads above ordinary programs and below the sound server, as far as the
// system lets this process, and saying truthfully what a thread got.
#pragma once

#include <string>

namespace platform {

// What a thread runs at, as the kernel has it.
struct ThreadPriority {
    bool known = false;
    bool realTime = false;  // SCHED_RR or SCHED_FIFO (whether or not reset on fork)
    int priority = 0;       // the real-time priority, 1 to 99
    int nice = 0;           // under normal scheduling
    std::string how;        // who granted it, when this process asked; empty when nobody did
    int sliceMicros = 0;    // a time slice shorter than the kernel's default, asked under normal scheduling
    // "real-time priority 4 (granted by ...)", "nice -11", "normal priority", each under normal
    // scheduling followed by ", a 1000 us slice" where one was asked.
    std::string describe() const;
};

// The calling thread's scheduling, read back from the kernel.
ThreadPriority currentThreadPriority();

// The real-time priority the sound server's threads run at: the highest among the threads of the
// server processes under `procRoot` (a /proc-like folder); 0 when a server runs at normal
// priority, -1 when no server process is found.
int soundServerPriority(const char* procRoot);

// The priority for the audio threads: one under the sound server's, within `most` (the highest
// this process may have); 0 when there is none to take (the server is not real-time itself, or
// runs at the lowest real-time priority). An unknown server (-1) is taken as running at 5, the
// usual sound server's own.
int audioRealTimePriority(int serverPriority, int most);

// A further way to make the calling thread real-time at `priority` (a desktop's real-time
// service); true when it did, with who granted it in `how`.
using ThreadRaise = bool (*)(int priority, std::string& how);

// Asks the kernel for a short time slice for the calling thread under normal scheduling (no
// privilege needed): the scheduler then runs it sooner after it wakes, ahead of busy programs with
// the default slice. False where the kernel has no such setting (before Linux 6.12).
bool askShortSlice();
// The slice asked, in microseconds. A wake-up's work takes some 300 us; with half a millisecond
// the thread was taken off its core in the middle of it more often (its scheduling group, kept busy
// by the game's other threads, seems to go back in line after each slice) and dropped out about
// twice as often as with 1 ms; with the kernel's default it waited longer to run on waking.
constexpr int kAudioSliceMicros = 1000;

// Puts the calling thread under batch scheduling (no privilege needed), its nice value kept: it
// still gets its share of the processor but never takes a core from another thread on waking, so a
// thread that works well ahead of the device (the music's) does not push the device's thread off
// its core in the middle of a write. False when the kernel refused.
bool runAsBackground();

// Raises the calling thread: real-time round-robin at audioRealTimePriority (never inherited by a
// process the thread starts), directly where the process may have it, else through `viaService`
// when given; else a lower nice value within the process's limit and a short time slice. Answers
// what the thread then runs at, read back from the kernel.
ThreadPriority raiseAudioThread(ThreadRaise viaService);

}  // namespace platform
