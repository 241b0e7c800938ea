// The mix made ahead of the device: a thread of its own keeps a small ring of finished frames
// ahead of what the device has taken, and mixes the rest of a device request when the device asks
// for it. The device's side only copies frames out and waits, a bounded time, on that thread
// alone, so a late mix shows up as a short request, never as a device left waiting on a lock the
// game holds or on synthesis of its own.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioPriority.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SampleRing.h"

namespace platform {

class MixAhead {
public:
    // Mixes `periodFrames` at a time and keeps about `aheadFrames` (rounded up to whole periods)
    // in the ring.
    MixAhead(Mixer& mixer, size_t periodFrames, size_t aheadFrames);
    ~MixAhead();
    MixAhead(const MixAhead&) = delete;
    MixAhead& operator=(const MixAhead&) = delete;

    // Fills the ring on the calling thread (before start(), so the device's first period finds
    // it full).
    void prime() { fill(); }
    // Starts the mixing thread, which first raises itself (see raiseAudioThread) and logs once
    // how; `raise` false leaves it at the process's priority, quietly.
    void start(bool raise, ThreadRaise viaService);
    // For tests: the mixer belongs to this object as if the thread ran, but each of the thread's
    // steps is the test's step() call.
    void startManual();
    // Stops and joins the thread; the mixer is the game's again.
    void stop();
    // One of the thread's steps: applies the game's commands and mixes periods until the ring
    // holds its fill; answers the frames mixed.
    size_t step() { return fill(); }
    // For tests: the device waits up to this long for the thread instead of twice its request's length.
    void setLongestWaitForTest(double seconds) { longestWaitNanos_ = static_cast<long>(seconds * 1e9); }

    // The device's side: copies `frames` finished frames into `stereo`. What the ring lacks, the
    // running thread is woken to mix, and this waits for it up to twice the request's length; after
    // that (or at once when no thread runs) silence fills the rest, counted as a short request.
    // Takes no lock and never mixes.
    size_t pull(int16_t* stereo, size_t frames);

    size_t periodFrames() const { return period_; }
    size_t aheadFrames() const { return ring_.capacity(); }
    // Device requests so far, and those the ring could not fill whole.
    uint64_t requests() const { return requests_.load(std::memory_order_relaxed); }
    uint64_t shortRequests() const { return shortRequests_.load(std::memory_order_relaxed); }

private:
    size_t fill();
    void run(bool raise, ThreadRaise viaService);

    Mixer& mixer_;
    const size_t period_;
    SampleRing ring_;
    sem_t wake_;
    // Posted by the thread after a step the device was waiting for.
    sem_t mixed_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> deviceWaiting_{false};
    long longestWaitNanos_ = 0;
    bool attached_ = false;
    std::atomic<uint64_t> requests_{0};
    std::atomic<uint64_t> shortRequests_{0};
};

// What a backend reports of its device: the requests its mix ahead answered and the short ones
// (none before it opened).
inline AudioBackend::DeviceCounts deviceCountsOf(const MixAhead* ahead) {
    AudioBackend::DeviceCounts counts;
    if (ahead) {
        counts.requests = ahead->requests();
        counts.late = ahead->shortRequests();
    }
    return counts;
}

}  // namespace platform
