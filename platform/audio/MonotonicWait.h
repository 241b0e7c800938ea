// Bounded waits on a POSIX semaphore by the monotonic clock, which a change of the wall clock never
// moves: the audio threads' sleeps and the outputs' bounded waits on them.
#pragma once

#include <semaphore.h>

#include <cerrno>
#include <ctime>

namespace platform {

// The monotonic clock `nanos` from now.
inline timespec monotonicAfter(long nanos) {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    at.tv_sec += nanos / 1000000000L;
    at.tv_nsec += nanos % 1000000000L;
    if (at.tv_nsec >= 1000000000L) {
        at.tv_nsec -= 1000000000L;
        ++at.tv_sec;
    }
    return at;
}

// Waits until the semaphore is posted or `until` passes, a signal's interruption waited out;
// true when it was posted.
inline bool waitPostedUntil(sem_t& sem, const timespec& until) {
    for (;;) {
        if (sem_clockwait(&sem, CLOCK_MONOTONIC, &until) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace platform
