// The mixing thread and the device's copy out of its ring. The thread sleeps on a semaphore the
// device posts after each copy (sem_post takes no lock), and wakes at least once a period anyway,
// so the game's commands are applied even while the ring is full.
#include "platform/audio/MixAhead.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform {

MixAhead::MixAhead(Mixer& mixer, size_t periodFrames, size_t aheadFrames)
    : mixer_(mixer),
      period_(periodFrames ? periodFrames : 1),
      ring_((aheadFrames + period_ - 1) / period_ * period_ > period_ ? (aheadFrames + period_ - 1) / period_ * period_
                                                                      : period_) {
    sem_init(&wake_, 0, 0);
}

MixAhead::~MixAhead() {
    stop();
    sem_destroy(&wake_);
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

size_t MixAhead::fill() {
    mixer_.applyCommands();
    size_t mixed = 0;
    // The ring's capacity is whole periods, so a period's room never wraps.
    while (ring_.capacity() - ring_.buffered() >= period_) {
        size_t frames = 0;
        int16_t* span = ring_.writeSpan(period_, frames);
        if (frames == 0) break;
        mixer_.mix(span, static_cast<int>(frames));
        ring_.commit(frames);
        mixed += frames;
    }
    return mixed;
}

void MixAhead::run(bool raise, ThreadRaise viaService) {
    if (raise) {
        const std::string how = raiseAudioThread(viaService);
        std::fprintf(stderr, "audio: mixing %.0f ms ahead, in periods of %.1f ms, at %s\n",
                     1000.0 * static_cast<double>(ring_.capacity()) / mixer_.outputRate(),
                     1000.0 * static_cast<double>(period_) / mixer_.outputRate(), how.c_str());
    }
    const long periodNanos = static_cast<long>(1e9 * static_cast<double>(period_) / mixer_.outputRate());
    while (!stopping_.load(std::memory_order_acquire)) {
        fill();
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += periodNanos;
        while (until.tv_nsec >= 1000000000L) {
            until.tv_nsec -= 1000000000L;
            ++until.tv_sec;
        }
        while (sem_clockwait(&wake_, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
        }
        // Several copies while this thread was mixing need one fill, not one each.
        while (sem_trywait(&wake_) == 0) {
        }
    }
}

size_t MixAhead::pull(int16_t* stereo, size_t frames) {
    const size_t got = ring_.read(stereo, frames);
    if (got < frames) {
        std::memset(stereo + got * 2, 0, (frames - got) * 4);
        shortRequests_.fetch_add(1, std::memory_order_relaxed);
    }
    requests_.fetch_add(1, std::memory_order_relaxed);
    sem_post(&wake_);
    return got;
}

}  // namespace platform
