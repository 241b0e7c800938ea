// The software mixer behind the one audio device: voices of 16-bit PCM resampled to the output
// rate, and one stream source (the MIDI synthesiser), mixed into 16-bit stereo under full scale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/PeakLimiter.h"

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

// A source that renders into the mix on the audio thread (the mixer's lock is held meanwhile).
class MixerStream {
public:
    virtual ~MixerStream() = default;
    // Adds `frames` stereo frames (interleaved floats, full scale 1.0) to `stereo`.
    virtual void render(float* stereo, int frames) = 0;
};

class Voice;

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
    explicit Mixer(uint32_t outputRate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    uint32_t outputRate() const { return outputRate_; }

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

    // The stream mixed in after the voices (not owned; null removes it) and its level.
    void setStream(MixerStream* stream);
    void setStreamLevel(int32_t level);
    int32_t streamLevel() const;

    // Fills `frames` stereo frames (interleaved signed 16-bit); the audio device's callback. A sum
    // that would pass full scale goes through the peak limiter; one that stays under its ceiling
    // comes out as the plain sum.
    void mix(int16_t* stereo, int frames);

    // The linear gain of a level: 10^(level / 2000), 0 at or below the silent level.
    static float gainForLevel(int32_t level);

private:
    void mixVoice(Voice& voice, float* out, int frames);

    const uint32_t outputRate_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<float> accumulator_;
    std::vector<float> streamScratch_;
    MixerStream* stream_ = nullptr;
    int32_t streamLevel_ = 0;
    PeakLimiter limiter_;
};

}  // namespace platform
