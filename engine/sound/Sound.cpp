// Sound playback rules: voice choice by status, the volume mapping and the play frequency.
#include "engine/sound/Sound.h"

#include <cmath>

Sound::Sound(SceneHost* host) : Resource(host), buffers_(16) {
    addPlug(&volume_, "volume");
    addPlug(&frequency_, "frequency");
}

Sound::~Sound() { clear(); }

void Sound::clear() {
    if (mixer_)
        for (int32_t i = 0; i < buffers_.count(); ++i) mixer_->releaseVoice(voice(i));
    buffers_.clear();
}

int32_t Sound::attenuationFor(float master, float volume) {
    // Products like 0.8 x 0.5 land a hair under their decimal value in binary; the guard keeps
    // them on the value they stand for.
    const double value = (1.0 - static_cast<double>(master) * static_cast<double>(volume)) * 5000.0 + 1e-3;
    if (!(value < 10000.0)) return 10000;  // NaN and huge values are silent too
    // Products above 1 would ask for gain; the mixer's full level is the ceiling.
    if (value <= 0.0) return 0;
    const int32_t attenuation = static_cast<int32_t>(value);
    return attenuation > 4900 ? 10000 : attenuation;
}

uint32_t Sound::playFrequency(float baseRate, float frequency, float pitch) {
    const double hz = static_cast<double>(baseRate) * frequency * pitch + 1e-3;
    // Out-of-range asks (negative, NaN, enormous) are held by the mixer; 0 keeps the sample rate.
    if (!(hz >= 1.0)) return 0;
    if (hz > 4.0e9) return platform::kMaxVoiceFrequency;
    return static_cast<uint32_t>(hz);
}

void Sound::load(platform::Mixer& mixer, std::shared_ptr<const platform::PcmSamples> samples) {
    clear();
    if (!samples) return;
    mixer_ = &mixer;
    baseRate_ = static_cast<float>(samples->rate());
    platform::Voice* first = mixer.createVoice(std::move(samples));
    if (!first) return;
    buffers_.append(first);
    const uint32_t hz = playFrequency(baseRate_, frequency_, 1.0f);
    for (int i = 1; i < kLoadedVoices; ++i) {
        platform::Voice* copy = mixer.duplicateVoice(first);
        mixer.setFrequency(copy, hz);
        buffers_.append(copy);
    }
}

void Sound::play(float master, float pitch) {
    if (!mixer_ || buffers_.count() == 0) return;
    const int32_t attenuation = attenuationFor(master, volume_);
    platform::Voice* chosen = nullptr;
    if (looping()) {
        chosen = voice(0);
    } else {
        // A voice is busy only while its status is exactly "playing" or exactly "looping".
        for (int32_t i = 0; i < buffers_.count() && !chosen; ++i) {
            const uint32_t status = mixer_->status(voice(i));
            if (status != platform::kVoicePlaying && status != platform::kVoiceLooping) chosen = voice(i);
        }
        if (!chosen) {
            chosen = mixer_->duplicateVoice(voice(buffers_.count() - 1));
            buffers_.append(chosen);
        }
    }
    mixer_->setFrequency(chosen, playFrequency(baseRate_, frequency_, pitch));
    mixer_->setLevel(chosen, -attenuation);
    mixer_->play(chosen, looping());
}

void Sound::stop() {
    if (!mixer_) return;
    for (int32_t i = 0; i < buffers_.count(); ++i) mixer_->stop(voice(i));
}

bool Sound::isPlaying() const {
    if (!mixer_) return false;
    for (int32_t i = 0; i < buffers_.count(); ++i)
        if (mixer_->status(voice(i)) & platform::kVoicePlaying) return true;
    return false;
}

void Sound::setVolume(float volume, float master) {
    volume_ = volume;
    if (!mixer_) return;
    const int32_t level = -attenuationFor(master, volume_);
    for (int32_t i = 0; i < buffers_.count(); ++i) mixer_->setLevel(voice(i), level);
}
