// Music rendered well ahead of the device on a thread of its own at normal priority, so that the
// synthesiser (the bulk of the mix's cost) is off the path a device request waits on: the mixing
// side only adds finished frames out of a ring. Songs need no low latency, but a song change or a
// stop must still be heard at once: every change is numbered, the mixing side drops the frames of
// an older number and renders the first frames of the new song itself until the thread refills.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace platform {

class MusicAhead : public MidiSynth {
public:
    // Renders `synth` in chunks of `chunkFrames`, keeping about `aheadFrames` (whole chunks, at
    // least two) in the ring. Neither thread runs until start() or startManual().
    MusicAhead(std::unique_ptr<MidiSynth> synth, size_t chunkFrames, size_t aheadFrames);
    ~MusicAhead() override;
    MusicAhead(const MusicAhead&) = delete;
    MusicAhead& operator=(const MusicAhead&) = delete;

    // Starts the rendering thread (named, at the process's own priority).
    void start();
    // For tests: no thread; each of its steps is the test's step() call.
    void startManual();
    // One of the thread's steps: renders chunks until the ring is full or the mixing side holds
    // the synthesiser; answers the frames rendered.
    size_t step();

    // --- The game's side.
    bool play(const uint8_t* data, size_t size, std::string* why) override;
    void stop() override;
    // A song's end is told once the mixing side has taken the frames up to it, not when the
    // thread rendered them, so the game goes on from a song when it is heard to end.
    bool takeEndNotice() override;
    bool startFailed() const override { return synth_->startFailed(); }
    void beginLoading() override { synth_->beginLoading(); }

    // --- The mixing side: adds the ring's frames of the current song; where the ring has none
    // (a new song, or a thread starved longer than the ring) it renders the synthesiser itself,
    // so the song neither skips nor falls silent. Only while the thread is in the middle of a
    // chunk is the song silent for the rest of the request (effects play on): the device never
    // waits on the thread. Takes no lock and never waits.
    void render(float* stereo, int frames) override;
    bool endAhead() const override;

    size_t chunkFrames() const { return chunk_; }
    size_t aheadFrames() const { return chunk_ * (slots_ - 1); }
    // Requests the mixing side rendered part of itself, and those it left partly silent.
    uint64_t selfRenderedRequests() const { return selfRendered_.load(std::memory_order_relaxed); }
    uint64_t silentRequests() const { return silent_.load(std::memory_order_relaxed); }

private:
    void run();
    void changed();
    bool takeSynth();
    void releaseSynth();
    size_t buffered() const;
    void askForMore();
    void noteEnd(uint32_t generation, uint64_t renderedTo);

    std::unique_ptr<MidiSynth> synth_;
    const size_t chunk_;
    // One slot more than the chunks held: a full ring's tail stops just short of its head.
    const size_t slots_;
    std::vector<float> samples_;
    // Each slot's song number and the synthesiser's frame count at its first frame.
    std::vector<uint32_t> generations_;
    std::vector<uint64_t> starts_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
    // The mixing side's place in the head slot.
    size_t offset_ = 0;

    // The game's count of song changes; frames of an older count are stale.
    std::atomic<uint32_t> wanted_{0};
    // Held by whichever side renders the synthesiser; neither waits to take it.
    std::atomic<bool> rendering_{false};
    // Frames the synthesiser has rendered, and the count the mixing side has reached in them.
    std::atomic<uint64_t> rendered_{0};
    std::atomic<uint64_t> heard_{0};
    // The rendering side's record of the last song end: the change count it belongs to and the
    // rendered count by which it was played.
    std::atomic<uint32_t> endGeneration_{0};
    std::atomic<uint64_t> endAt_{0};
    // The game's side: an end the synthesiser told, not yet heard.
    bool endPending_ = false;

    sem_t wake_;
    // Set when the mixing side or the game has woken the thread, cleared when it runs.
    std::atomic<bool> asked_{false};
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    std::atomic<uint64_t> selfRendered_{0};
    std::atomic<uint64_t> silent_{0};
};

// The synthesiser behind a sound device at `outputRate`, rendered ahead on its thread (null stays
// null).
std::unique_ptr<MidiSynth> renderMusicAhead(std::unique_ptr<MidiSynth> synth, uint32_t outputRate);

}  // namespace platform
