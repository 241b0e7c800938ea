// The software mixer behind the one audio device: voices of 16-bit PCM resampled to the output
// rate, and one stream source (the MIDI synthesiser), mixed into 16-bit stereo under full scale.
// Two sides that never wait for each other: the game's thread changes voices through commands
// handed over a lock-free queue, and the thread that mixes (MixAhead's, its device's, or a test's) applies them
// at the start of each block it makes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/PeakLimiter.h"
#include "platform/audio/SpscQueue.h"

namespace platform {

// Decoded samples, shared by every voice that plays them (duplicated voices share one copy).
class PcmSamples {
public:
    // `samples` holds channels x frames values, channels interleaved; channels is 1 or 2.
    PcmSamples(int channels, uint32_t rate, std::vector<int16_t> samples);
    int channels() const { return channels_; }
    uint32_t rate() const { return rate_; }
    size_t frames() const { return samples_.size() / static_cast<size_t>(channels_); }
    const int16_t* data() const { return samples_.data(); }

private:
    int channels_;
    uint32_t rate_;
    std::vector<int16_t> samples_;
};

// A source that renders into the mix on the mixing side (one thread at a time), and only there.
class MixerStream {
public:
    virtual ~MixerStream() = default;
    // Adds `frames` stereo frames (interleaved floats, full scale 1.0) to `stereo`.
    virtual void render(float* stereo, int frames) = 0;
    // On the mixing side: true while the stream has made the end of what it plays and the mix has
    // not yet taken it, so an output writing far ahead comes back before the end is taken (the
    // game hears of an end when it is taken, and goes on from it).
    virtual bool endAhead() const { return false; }
};

class Voice;

// One change the game hands to the mixing side.
struct MixCommand {
    enum class Op : uint8_t { Add, Release, Level, Frequency, Play, Stop, Stream, StreamLevel, StreamChanged };
    Op op = Op::Level;
    Voice* voice = nullptr;
    MixerStream* stream = nullptr;
    int32_t level = 0;
    uint32_t frequency = 0;
    uint32_t generation = 0;  // of a play: the game's count of plays of this voice
    bool looping = false;
};

// Status bits of a voice.
constexpr uint32_t kVoicePlaying = 1;
constexpr uint32_t kVoiceLooping = 4;
// Levels are hundredths of a decibel: 0 full, this one silent.
constexpr int32_t kSilentLevel = -10000;
// The loudest gain a level gives: +60 dB. Beyond it a level is taken as this one, so a gain stays
// finite (an infinite one would leave the limiter nothing but silence for the whole mix).
constexpr int32_t kLoudestLevel = 6000;
// Frequencies a voice accepts, in samples per second.
constexpr uint32_t kMinVoiceFrequency = 100;
constexpr uint32_t kMaxVoiceFrequency = 200000;

class Mixer {
public:
    // Commands the queue holds before later ones wait, in order, on the game's side.
    static constexpr size_t kQueuedCommands = 4096;

    explicit Mixer(uint32_t outputRate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    uint32_t outputRate() const { return outputRate_; }

    // --- The game's side: one thread, whose calls return at once and take no lock. Answers come
    // from the game's own record of what it asked, and for a voice's natural end from what the
    // mixing thread last published.

    // A stopped voice at level 0 and the samples' own rate; null without samples.
    Voice* createVoice(std::shared_ptr<const PcmSamples> samples);
    // Another voice on the same samples with the same level and frequency, stopped at the start.
    Voice* duplicateVoice(const Voice* voice);
    void releaseVoice(Voice* voice);
    size_t voiceCount() const;

    void setLevel(Voice* voice, int32_t level);
    int32_t level(const Voice* voice) const;
    // 0 restores the samples' own rate; other values are held to the accepted range.
    void setFrequency(Voice* voice, uint32_t hz);
    uint32_t frequency(const Voice* voice) const;
    // Plays from the current position; a voice that is not looping stops at the end and rewinds.
    void play(Voice* voice, bool looping);
    // Stops where it is; the next play goes on from there.
    void stop(Voice* voice);
    uint32_t status(const Voice* voice) const;

    // The stream mixed in after the voices (not owned; null removes it) and its level. When a
    // stream is replaced or removed, this returns only once the mixing thread has let go of the
    // old one, so the caller may destroy it.
    void setStream(MixerStream* stream);
    void setStreamLevel(int32_t level);
    int32_t streamLevel() const;
    // The stream now plays something else (a song started or stopped): its frames mixed again
    // after a take-back (below) are dropped from here on.
    void streamChanged();
    // Called on the game's thread at its next command once the mixing side has asked for it
    // (armCommandWake), so an output that writes far ahead learns of the command at once. Set and
    // cleared on the game's thread, while no mixing thread that could ask runs.
    void setCommandWake(std::function<void()> wake) { commandWake_ = std::move(wake); }

    // --- The mixing side: one thread at a time (MixAhead's thread or its device's, which hand the
    // mixer over through a flag, or the game's own while no such thread is attached, as tests do).

    // Applies the commands handed over so far, then fills `frames` stereo frames (interleaved
    // signed 16-bit). A sum that would pass full scale goes through the peak limiter; one that
    // stays under its ceiling comes out as the plain sum.
    void mix(int16_t* stereo, int frames);
    // Applies the commands handed over so far without mixing.
    void applyCommands();
    // Plays applied so far (the mixing side's count), so that its thread can tell which of its
    // blocks carries a new sound's start.
    uint64_t playsApplied() const { return playsApplied_; }

    // Writing far ahead. An output may keep a deep buffer while nothing but the stream sounds
    // (the idle game's music needs no low latency) and, when the game acts, take back what the
    // server has not yet played and write it again with the game's commands in it. These calls
    // make that exact: what is taken back is mixed again from the same state, so the frames
    // around the join are the ones the mix would have made without it.

    // Frames mixed since a command was last applied or a voice last sounded.
    uint64_t quietFrames() const { return quietFrames_; }
    // The game has handed over commands not yet applied.
    bool commandsPending() const { return queue_.pending(); }
    // Starts keeping, for up to `frames` back, what a take-back needs: the stream's frames and the
    // limiter's state at the start of each mix() call. False, keeping nothing, unless quiet now
    // and the stream's end not in sight.
    bool keepHistory(size_t frames);
    // True while the history kept can be mixed again as it was: no command applied and no voice
    // sounded since it began.
    bool historyIntact() const { return keeping_ && intact_; }
    // The stream's end came in sight while history was kept: the output should take the mix back
    // and go on plainly, so that the end is taken when it is about to be heard.
    bool streamEndInSight() const { return keeping_ && endInSight_; }
    // Takes back up to `frames` of the last frames mixed, to the start of a mix() call, and ends
    // the history: the limiter goes back to its state there, and the stream's frames taken back
    // are mixed again before any new ones. Answers the frames taken back (0 when the history is
    // not intact).
    size_t takeBack(size_t frames);
    void dropHistory();
    // Asks for the game's next command to call the wake set by setCommandWake.
    void armCommandWake() { wakeArmed_.store(true, std::memory_order_seq_cst); }

    // Set by the owner of a mixing thread while it runs (from the game's thread). Without one,
    // the game's thread applies commands itself where it must (a full queue, a stream let go).
    void attachMixingThread(bool attached) { mixingThreadAttached_ = attached; }

    // Commands the game has issued, and those the mixing side has applied (the same order).
    uint64_t commandsIssued() const { return issued_; }
    uint64_t commandsApplied() const { return applied_.load(std::memory_order_acquire); }
    // Commands waiting on the game's side because the queue was full.
    size_t commandsWaiting() const { return waiting_.size(); }

    // Tests: run between a command's writing and its handing over, on the posting thread.
    void setPostPauseForTest(std::function<void()> pause) { postPause_ = std::move(pause); }

    // The linear gain of a level: 10^(level / 2000), 0 at or below the silent level.
    static float gainForLevel(int32_t level);

private:
    void post(const MixCommand& command);
    bool handOver(const MixCommand& command);
    void handOverWaiting();
    void waitUntilApplied(uint64_t issued);
    void freeRetired();
    void apply(const MixCommand& command);
    void mixVoice(Voice& voice, float* out, int frames);
    void mixStream(float* acc, int frames);

    const uint32_t outputRate_;

    // The game's side.
    std::vector<std::unique_ptr<Voice>> voices_;
    // Released voices kept until the mixing side has applied their release: (issued count, voice).
    std::deque<std::pair<uint64_t, std::unique_ptr<Voice>>> retired_;
    std::deque<MixCommand> waiting_;
    uint64_t issued_ = 0;
    bool toldWaiting_ = false;
    MixerStream* stream_ = nullptr;
    int32_t streamLevel_ = 0;
    bool mixingThreadAttached_ = false;
    std::function<void()> postPause_;
    std::function<void()> commandWake_;

    // Between the sides.
    SpscQueue<MixCommand> queue_{kQueuedCommands};
    std::atomic<uint64_t> applied_{0};
    std::atomic<bool> wakeArmed_{false};

    // The mixing side.
    // The voices playing (or stopped since the last mix), in order of creation.
    std::vector<Voice*> sounding_;
    uint64_t added_ = 0;
    uint64_t playsApplied_ = 0;
    std::vector<float> accumulator_;
    std::vector<float> streamScratch_;
    MixerStream* mixStream_ = nullptr;
    float mixStreamGain_ = 1.0f;
    PeakLimiter limiter_;

    // Writing far ahead (the mixing side's alone).
    uint64_t position_ = 0;
    uint64_t quietFrames_ = 0;
    bool keeping_ = false;
    bool intact_ = false;
    bool endInSight_ = false;
    uint64_t historyFrom_ = 0;
    size_t historyFrames_ = 0;
    // The limiter's state at the start of each mix() call kept, oldest first.
    struct CallStart {
        uint64_t position;
        float limiter;
    };
    std::deque<CallStart> callStarts_;
    // The stream's frames kept, at [position % historyFrames_].
    std::vector<float> streamKept_;
    // Stream frames taken back, mixed again before the stream renders more; from pushedAt_ on.
    std::vector<float> pushedBack_;
    size_t pushedAt_ = 0;
};

}  // namespace platform
