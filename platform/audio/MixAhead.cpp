// The mixing thread and the device's copy out of its ring. The thread sleeps on a semaphore the
// device posts after each copy (sem_post takes no lock), and wakes now and then anyway, so the
// game's commands are applied while no device asks. Whoever mixes holds the mixer flag for one
// period at most; a device that finds it held waits on a second semaphore only this thread posts.
#include "platform/audio/MixAhead.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/audio/DeviceBuffer.h"
#include "platform/audio/MonotonicWait.h"

namespace platform {

namespace {

// How long the thread sleeps with no device asking, in ring lengths: the game's commands still
// reach the mix (a song let go waits for them), and a running device wakes it far sooner.
constexpr long kIdleRings = 4;

}  // namespace

MixAhead::MixAhead(Mixer& mixer, size_t periodFrames, size_t aheadFrames)
    : mixer_(mixer),
      period_(periodFrames ? periodFrames : 1),
      ring_((aheadFrames + period_ - 1) / period_ * period_ > period_ ? (aheadFrames + period_ - 1) / period_ * period_
                                                                      : period_) {
    sem_init(&wake_, 0, 0);
    sem_init(&mixed_, 0, 0);
}

MixAhead::~MixAhead() {
    stop();
    sem_destroy(&wake_);
    sem_destroy(&mixed_);
}

void MixAhead::start(bool raise, ThreadRaise viaService) {
    stop();
    stopping_ = false;
    mixer_.attachMixingThread(true);
    attached_ = true;
    thread_ = std::thread([this, raise, viaService] { run(raise, viaService); });
}

void MixAhead::startManual() {
    stop();
    mixer_.attachMixingThread(true);
    attached_ = true;
}

void MixAhead::stop() {
    if (thread_.joinable()) {
        stopping_ = true;
        sem_post(&wake_);
        thread_.join();
    }
    if (attached_) mixer_.attachMixingThread(false);
    attached_ = false;
}

ThreadPriority MixAhead::priority() const {
    return raised_.load(std::memory_order_acquire) ? priority_ : ThreadPriority{};
}

bool MixAhead::takeMixer() {
    bool expected = false;
    return mixing_.compare_exchange_strong(expected, true, std::memory_order_seq_cst);
}

void MixAhead::releaseMixer() { mixing_.store(false, std::memory_order_seq_cst); }

size_t MixAhead::fill() {
    size_t mixed = 0;
    // A period at a time, the mixer held for each alone, so a device short of frames waits for
    // one period's mix at most before it mixes for itself.
    for (;;) {
        if (!takeMixer()) break;
        size_t frames = 0;
        int16_t* span = nullptr;
        // The ring's capacity is whole periods, so a period's room never wraps.
        if (ring_.capacity() - ring_.buffered() >= period_) span = ring_.writeSpan(period_, frames);
        if (frames > 0) {
            mixer_.mix(span, static_cast<int>(frames));
            ring_.commit(frames);
            mixed += frames;
        } else if (mixed == 0) {
            mixer_.applyCommands();
        }
        releaseMixer();
        if (deviceWaiting_.exchange(false, std::memory_order_seq_cst)) sem_post(&mixed_);
        if (frames == 0) break;
    }
    return mixed;
}

void MixAhead::run(bool raise, ThreadRaise viaService) {
    // Named, so its processor time can be told from the game's in the system's thread list.
    pthread_setname_np(pthread_self(), "audio-mix");
    if (raise) {
        priority_ = raiseAudioThread(viaService);
        raised_.store(true, std::memory_order_release);
    }
    const long idleNanos =
        static_cast<long>(1e9 * kIdleRings * static_cast<double>(ring_.capacity()) / mixer_.outputRate());
    while (!stopping_.load(std::memory_order_acquire)) {
        fill();
        (void)waitPostedUntil(wake_, monotonicAfter(idleNanos));
        // Several copies while this thread was mixing need one fill, not one each.
        while (sem_trywait(&wake_) == 0) {
        }
    }
}

size_t MixAhead::pull(int16_t* stereo, size_t frames) {
    size_t got = ring_.read(stereo, frames);
    bool selfMixed = false;
    if (got < frames && attached_.load(std::memory_order_acquire)) {
        // The thread can only be in the middle of one period; past the server's buffer the server
        // has run dry anyway, and silence now at least keeps the stream's clock.
        const timespec until =
            monotonicAfter(longestWaitNanos_ ? longestWaitNanos_ : static_cast<long>(serverBufferMilliseconds()) * 1000000L);
        // A post left from a wait that gave up would end this one before the thread's period.
        while (sem_trywait(&mixed_) == 0) {
        }
        while (got < frames) {
            if (takeMixer()) {
                // What the thread finished before letting go comes first, then the rest, mixed here.
                got += ring_.read(stereo + got * 2, frames - got);
                if (got < frames) {
                    mixer_.mix(stereo + got * 2, static_cast<int>(frames - got));
                    got = frames;
                    selfMixed = true;
                }
                releaseMixer();
                break;
            }
            deviceWaiting_.store(true, std::memory_order_seq_cst);
            // Let go between the failed take and the flag: the thread saw no one waiting.
            if (!mixing_.load(std::memory_order_seq_cst)) continue;
            if (sem_clockwait(&mixed_, CLOCK_MONOTONIC, &until) != 0 && errno == ETIMEDOUT) {
                deviceWaiting_.store(false, std::memory_order_seq_cst);
                got += ring_.read(stereo + got * 2, frames - got);
                break;
            }
            got += ring_.read(stereo + got * 2, frames - got);
        }
    }
    if (got < frames) {
        std::memset(stereo + got * 2, 0, (frames - got) * 4);
        shortRequests_.fetch_add(1, std::memory_order_relaxed);
    }
    if (selfMixed) selfMixed_.fetch_add(1, std::memory_order_relaxed);
    requests_.fetch_add(1, std::memory_order_relaxed);
    sem_post(&wake_);
    return got;
}

}  // namespace platform
