// The mix made ahead of the device: a thread of its own keeps a ring of finished frames, more than
// one device request, ahead of what the device has taken. The device's side copies frames out,
// and where the ring runs short (the thread was not scheduled in time) it mixes the rest itself,
// so the stream depends on the device's thread alone, as a plain single-threaded client's does.
// The two never mix at once: the mixer is held through a flag either side takes without waiting.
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

    // Fills the ring on the calling thread (before start(), so the device's first request finds
    // it full).
    void prime() { fill(); }
    // Starts the mixing thread, which first raises itself (see raiseAudioThread); `raise` false
    // leaves it at the process's priority. What it got is priority() once the thread has said.
    void start(bool raise, ThreadRaise viaService);
    // For tests: the mixer belongs to this object as if the thread ran, but each of the thread's
    // steps is the test's step() call (a thread that is never scheduled makes no call at all).
    void startManual();
    // Stops and joins the thread; the mixer is the game's again.
    void stop();
    // One of the thread's steps: applies the game's commands and mixes periods until the ring
    // holds its fill; answers the frames mixed.
    size_t step() { return fill(); }
    // For tests: the longest the device waits for a mix the thread is in the middle of.
    void setLongestWaitForTest(double seconds) { longestWaitNanos_ = static_cast<long>(seconds * 1e9); }

    // The device's side: copies `frames` finished frames into `stereo`. What the ring lacks the
    // device mixes itself; only while the thread is in the middle of a period does it wait for
    // that period, up to the sound server's buffer (the server has run dry by then anyway), and
    // after that silence fills the rest, counted as a short request. Takes no lock.
    size_t pull(int16_t* stereo, size_t frames);

    size_t periodFrames() const { return period_; }
    size_t aheadFrames() const { return ring_.capacity(); }
    // Device requests so far, those the device mixed part of itself, and those left short.
    uint64_t requests() const { return requests_.load(std::memory_order_relaxed); }
    uint64_t selfMixedRequests() const { return selfMixed_.load(std::memory_order_relaxed); }
    uint64_t shortRequests() const { return shortRequests_.load(std::memory_order_relaxed); }
    // What the mixing thread got when it raised itself; empty until it has.
    ThreadPriority priority() const;

private:
    size_t fill();
    void run(bool raise, ThreadRaise viaService);
    bool takeMixer();
    void releaseMixer();

    Mixer& mixer_;
    const size_t period_;
    SampleRing ring_;
    sem_t wake_;
    // Posted by the thread after a period the device was waiting for.
    sem_t mixed_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    // True while the mixer belongs to this object (a thread, or a test's manual steps).
    std::atomic<bool> attached_{false};
    // Held by whichever side is mixing; neither waits to take it, only the device waits, briefly,
    // for a period the thread is making.
    std::atomic<bool> mixing_{false};
    std::atomic<bool> deviceWaiting_{false};
    long longestWaitNanos_ = 0;
    std::atomic<uint64_t> requests_{0};
    std::atomic<uint64_t> selfMixed_{0};
    std::atomic<uint64_t> shortRequests_{0};
    // Written by the thread before `raised_` is set.
    ThreadPriority priority_;
    std::atomic<bool> raised_{false};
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
