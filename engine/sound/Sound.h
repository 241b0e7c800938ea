// A WAV sound: voices on the mixer that share one copy of its samples, so one sound can play
// several times at once, with its volume, frequency factor and looping flag.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/PtrArray.h"
#include "engine/scene/Resource.h"
#include "platform/audio/Mixer.h"

class Sound : public Resource {
public:
    // Voices made at load, so the first overlapping plays need no new voice.
    static constexpr int kLoadedVoices = 4;

    explicit Sound(SceneHost* host);
    ~Sound() override;

    int getType() override { return kTypeSound; }
    // Releases every voice.
    void clear() override;

    // Makes the first voice on `mixer` from the samples and three duplicates at the sound's rate.
    void load(platform::Mixer& mixer, std::shared_ptr<const platform::PcmSamples> samples);

    // Plays on a free voice (a new one when none is free) at base rate x frequency x pitch.
    void play(float master, float pitch);
    void stop();
    bool isPlaying() const;
    // volume := v, then every voice's level from the mapping.
    void setVolume(float volume, float master);

    float volume() const { return volume_; }
    float frequency() const { return frequency_; }
    void setFrequency(float frequency) { frequency_ = frequency; }
    bool looping() const { return looping_ != 0; }
    void setLooping(bool looping) { looping_ = looping ? 1 : 0; }
    float baseRate() const { return baseRate_; }
    int voiceCount() const { return buffers_.count(); }
    platform::Voice* voice(int i) const { return buffers_.get<platform::Voice>(i); }

    // Attenuation in hundredths of a decibel for master x volume: trunc((1 - product) x 5000),
    // anything above 4900 fully silent (10000).
    static int32_t attenuationFor(float master, float volume);
    // trunc(base rate x frequency x pitch) in samples per second.
    static uint32_t playFrequency(float baseRate, float frequency, float pitch);

private:
    platform::Mixer* mixer_ = nullptr;
    PtrArray buffers_;
    float volume_ = 1.0f;
    float frequency_ = 1.0f;
    float baseRate_ = 0.0f;
    uint8_t looping_ = 0;
};
