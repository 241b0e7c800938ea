// The bounded sync: a detached thread owns a duplicate descriptor and the state it reports to.
#include "platform/files/SyncWithin.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {
namespace {

struct SyncState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ok = false;
    int error = 0;
};

}  // namespace

SyncOutcome syncWithin(int fd, int millis) {
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return ::fsync(fd) == 0 ? SyncOutcome::Synced : SyncOutcome::Failed;
    auto state = std::make_shared<SyncState>();
    try {
        std::thread([state, own] {
            pthread_setname_np(pthread_self(), "sync");
            const bool ok = ::fsync(own) == 0;
            const int error = errno;
            ::close(own);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->finished = true;
            state->ok = ok;
            state->error = error;
            state->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the wait is the caller's after all.
        ::close(own);
        return ::fsync(fd) == 0 ? SyncOutcome::Synced : SyncOutcome::Failed;
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    if (!state->done.wait_for(lock, std::chrono::milliseconds(millis), [&] { return state->finished; }))
        return SyncOutcome::StillGoing;
    errno = state->error;
    return state->ok ? SyncOutcome::Synced : SyncOutcome::Failed;
}

}  // namespace platform
