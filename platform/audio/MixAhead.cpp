// The mixing thread and the device's copy out of its ring. The thread sleeps on a semaphore the
// device posts after each copy (sem_post takes no lock), and wakes at least once a period anyway,
// so the game's commands are applied even while the ring is full. A device that finds the ring
// short waits on a second semaphore, which only this thread posts.
#include "platform/audio/MixAhead.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

// The monotonic clock `nanos` from now.
timespec after(long nanos) {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    at.tv_nsec += nanos;
    while (at.tv_nsec >= 1000000000L) {
        at.tv_nsec -= 1000000000L;
        ++at.tv_sec;
    }
    return at;
}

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
    running_ = true;
    thread_ = std::thread([this, raise, viaService] { run(raise, viaService); });
}

void MixAhead::startManual() {
    stop();
    mixer_.attachMixingThread(true);
    attached_ = true;
}

void MixAhead::stop() {
    running_ = false;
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
        if (deviceWaiting_.exchange(false, std::memory_order_acq_rel)) sem_post(&mixed_);
        const timespec until = after(periodNanos);
        while (sem_clockwait(&wake_, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
        }
        // Several copies while this thread was mixing need one fill, not one each.
        while (sem_trywait(&wake_) == 0) {
        }
    }
}

size_t MixAhead::pull(int16_t* stereo, size_t frames) {
    size_t got = ring_.read(stereo, frames);
    if (got < frames && running_.load(std::memory_order_acquire)) {
        // Twice the request's length: the device asks again once its last request is on its way,
        // so the sound server still holds several requests' worth while this waits, and a mix late
        // by less costs no silence at all. Much longer would only trade this request's silence
        // for the server's running dry.
        const timespec until = after(longestWaitNanos_ ? longestWaitNanos_
                                                       : static_cast<long>(2e9 * static_cast<double>(frames) /
                                                                           mixer_.outputRate()));
        // A post left from a wait that gave up would end this one before the thread mixed.
        while (sem_trywait(&mixed_) == 0) {
        }
        while (got < frames) {
            deviceWaiting_.store(true, std::memory_order_release);
            sem_post(&wake_);
            if (sem_clockwait(&mixed_, CLOCK_MONOTONIC, &until) != 0 && errno == ETIMEDOUT) {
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
    requests_.fetch_add(1, std::memory_order_relaxed);
    sem_post(&wake_);
    return got;
}

}  // namespace platform
