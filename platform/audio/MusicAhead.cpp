// The music thread and the mixing side's copy out of its ring of numbered chunks. The thread runs
// under batch scheduling, so that waking it never takes the core from the device's thread. It sleeps
// on a semaphore that the mixing side posts once the ring is down to half (so it wakes a few times
// a second, not at every device request) and that a song change posts at once. Whoever renders the
// synthesiser holds a flag for one chunk at most; the mixing side never waits for it.
#include "platform/audio/MusicAhead.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>

#include "platform/audio/AudioPriority.h"
#include "platform/audio/DeviceBuffer.h"
#include "platform/process/TraceMarks.h"

namespace platform {

namespace {

// About 370 ms at 44.1 kHz: a normal-priority thread on a busy core is scheduled many times over
// within it, and a song needs no lower latency (its changes skip the ring).
constexpr double kAheadSeconds = 0.37;
// The thread renders eight device buffers (46 ms at 44.1 kHz) at a time. FluidSynth's mixer enters
// an OpenMP parallel region at every write, two futex calls even on a team of one: a device
// buffer at a time cost the idle menu 365 system calls a second for its song alone. The mixing side
// finds the synthesiser held only while the thread renders, which is the same share of the time
// whatever the chunk.
constexpr size_t kDeviceBuffersAChunk = 8;

}  // namespace

MusicAhead::MusicAhead(std::unique_ptr<MidiSynth> synth, size_t chunkFrames, size_t aheadFrames)
    : synth_(std::move(synth)),
      chunk_(chunkFrames ? chunkFrames : 1),
      slots_(std::max<size_t>(2, (aheadFrames + chunk_ - 1) / chunk_) + 1),
      samples_(slots_ * chunk_ * 2),
      generations_(slots_),
      starts_(slots_) {
    sem_init(&wake_, 0, 0);
}

MusicAhead::~MusicAhead() {
    if (thread_.joinable()) {
        stopping_ = true;
        sem_post(&wake_);
        thread_.join();
    }
    sem_destroy(&wake_);
}

void MusicAhead::start() {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { run(); });
}

void MusicAhead::startManual() {}

size_t MusicAhead::buffered() const {
    const size_t head = head_.load(std::memory_order_acquire);
    const size_t tail = tail_.load(std::memory_order_acquire);
    return (tail + slots_ - head) % slots_ * chunk_;
}

bool MusicAhead::takeSynth() {
    bool expected = false;
    return rendering_.compare_exchange_strong(expected, true, std::memory_order_seq_cst);
}

void MusicAhead::releaseSynth() { rendering_.store(false, std::memory_order_seq_cst); }

void MusicAhead::askForMore() {
    if (!asked_.exchange(true, std::memory_order_acq_rel)) sem_post(&wake_);
}

size_t MusicAhead::step() {
    size_t made = 0;
    for (;;) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        const size_t next = (tail + 1) % slots_;
        if (next == head_.load(std::memory_order_acquire)) break;
        // A chunk at a time, the synthesiser held for each alone, so the mixing side finds it
        // free again within one chunk's rendering.
        if (!takeSynth()) break;
        // Read before rendering: a change handed over before this number is in the synthesiser's
        // queue, so a chunk never carries an older song under a newer number.
        const uint32_t generation = wanted_.load(std::memory_order_acquire);
        float* out = samples_.data() + tail * chunk_ * 2;
        std::fill(out, out + chunk_ * 2, 0.0f);
        const uint64_t start = rendered_.load(std::memory_order_relaxed);
        synth_->render(out, static_cast<int>(chunk_));
        rendered_.store(start + chunk_, std::memory_order_release);
        if (synth_->endedInLastRender()) noteEnd(generation, start + chunk_);
        generations_[tail] = generation;
        starts_[tail] = start;
        tail_.store(next, std::memory_order_release);
        releaseSynth();
        made += chunk_;
    }
    return made;
}

void MusicAhead::run() {
    // Named, so its processor time can be told from the mixing threads' in the system's list.
    pthread_setname_np(pthread_self(), "audio-music");
    // Waking it must never preempt the device's thread, which wakes it in the middle of a write.
    runAsBackground();
    while (!stopping_.load(std::memory_order_acquire)) {
        asked_.store(false, std::memory_order_release);
        step();
        while (sem_wait(&wake_) != 0 && errno == EINTR) {
        }
        // Several asks while this thread was rendering need one fill, not one each.
        while (sem_trywait(&wake_) == 0) {
        }
    }
}

void MusicAhead::changed() {
    wanted_.fetch_add(1, std::memory_order_acq_rel);
    endPending_ = false;
    askForMore();
}

bool MusicAhead::play(const uint8_t* data, size_t size, std::string* why) {
    // A refused song still stops the one before it, so the count moves either way.
    const bool started = synth_->play(data, size, why);
    changed();
    return started;
}

void MusicAhead::stop() {
    synth_->stop();
    changed();
}

void MusicAhead::noteEnd(uint32_t generation, uint64_t renderedTo) {
    endAt_.store(renderedTo, std::memory_order_relaxed);
    endGeneration_.store(generation, std::memory_order_release);
}

bool MusicAhead::takeEndNotice() {
    if (!endPending_ && synth_->takeEndNotice()) endPending_ = true;
    if (!endPending_) return false;
    // The synthesiser publishes the end inside its render, the record follows right after it.
    if (endGeneration_.load(std::memory_order_acquire) != wanted_.load(std::memory_order_relaxed)) return false;
    if (heard_.load(std::memory_order_acquire) < endAt_.load(std::memory_order_relaxed)) return false;
    endPending_ = false;
    if (traceMarksOn()) traceMark("audio-song-end-heard", static_cast<long>(wanted_.load(std::memory_order_relaxed)));
    return true;
}

bool MusicAhead::endAhead() const {
    return endGeneration_.load(std::memory_order_acquire) == wanted_.load(std::memory_order_acquire) &&
           heard_.load(std::memory_order_acquire) < endAt_.load(std::memory_order_relaxed);
}

void MusicAhead::render(float* stereo, int frames) {
    if (frames <= 0) return;
    const uint32_t wanted = wanted_.load(std::memory_order_acquire);
    size_t done = 0;
    const size_t asked = static_cast<size_t>(frames);
    auto takeFromRing = [&] {
        while (done < asked) {
            const size_t head = head_.load(std::memory_order_relaxed);
            if (head == tail_.load(std::memory_order_acquire)) return;
            const size_t next = (head + 1) % slots_;
            if (generations_[head] != wanted) {
                // An older song's frames: never heard.
                offset_ = 0;
                head_.store(next, std::memory_order_release);
                continue;
            }
            const size_t n = std::min(chunk_ - offset_, asked - done);
            const float* from = samples_.data() + (head * chunk_ + offset_) * 2;
            float* to = stereo + done * 2;
            for (size_t i = 0; i < n * 2; ++i) to[i] += from[i];
            offset_ += n;
            done += n;
            heard_.store(starts_[head] + offset_, std::memory_order_release);
            if (offset_ == chunk_) {
                offset_ = 0;
                head_.store(next, std::memory_order_release);
            }
        }
    };
    // Where the ring holds nothing of the current song (a change, a starved thread), the
    // synthesiser is taken before the stale frames are dropped: the thread, finding room, would
    // otherwise start a chunk between the drop and the take and leave this request silent.
    const size_t head = head_.load(std::memory_order_relaxed);
    bool held = (head == tail_.load(std::memory_order_acquire) || generations_[head] != wanted) && takeSynth();
    takeFromRing();
    // The thread in the middle of a chunk leaves the song silent for the rest of this request
    // rather than have the device wait on a second thread being scheduled; effects play on, and
    // the next request goes on from the frame after the last heard.
    if (done < asked && !held) held = takeSynth();
    if (done < asked) {
        if (held) {
            // A chunk finished between the look above and the take comes first.
            takeFromRing();
            if (done < asked) {
                const uint64_t start = rendered_.load(std::memory_order_relaxed);
                synth_->render(stereo + done * 2, static_cast<int>(asked - done));
                rendered_.store(start + (asked - done), std::memory_order_release);
                if (synth_->endedInLastRender()) noteEnd(wanted, start + (asked - done));
                heard_.store(start + (asked - done), std::memory_order_release);
                selfRendered_.fetch_add(1, std::memory_order_relaxed);
                // Marked to tell a song starved of its thread from a late output.
                if (traceMarksOn()) traceMark("audio-music-self-rendered", static_cast<long>(asked - done));
            }
        } else {
            silent_.fetch_add(1, std::memory_order_relaxed);
            if (traceMarksOn()) traceMark("audio-music-silent", static_cast<long>(asked - done));
        }
    }
    if (held) releaseSynth();
    if (buffered() * 2 <= aheadFrames()) askForMore();
}

std::unique_ptr<MidiSynth> renderMusicAhead(std::unique_ptr<MidiSynth> synth, uint32_t outputRate) {
    if (!synth) return nullptr;
    const uint32_t rate = outputRate ? outputRate : 44100;
    auto ahead = std::make_unique<MusicAhead>(std::move(synth), deviceBufferFrames(rate) * kDeviceBuffersAChunk,
                                              static_cast<size_t>(kAheadSeconds * rate));
    ahead->start();
    return ahead;
}

}  // namespace platform
