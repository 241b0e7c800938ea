// The software mixer: linear-interpolating resampler per voice, float accumulation, the peak
// limiter, and saturation to 16 bits at the end.
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

PcmSamples::PcmSamples(int channels, uint32_t rate, std::vector<int16_t> samples)
    : channels_(channels == 2 ? 2 : 1), rate_(rate), samples_(std::move(samples)) {
    // A trailing half frame of a stereo buffer is not a frame.
    samples_.resize(frames() * static_cast<size_t>(channels_));
}

class Voice {
public:
    std::shared_ptr<const PcmSamples> samples;
    int32_t level = 0;
    uint32_t frequency = 0;
    bool playing = false;
    bool looping = false;
    // Read position in frames, 32.32 fixed point.
    uint64_t position = 0;
};

namespace {

uint32_t holdFrequency(uint32_t hz) { return std::clamp(hz, kMinVoiceFrequency, kMaxVoiceFrequency); }

}  // namespace

Mixer::Mixer(uint32_t outputRate) : outputRate_(outputRate ? outputRate : 44100), limiter_(outputRate_) {}

Mixer::~Mixer() = default;

Voice* Mixer::createVoice(std::shared_ptr<const PcmSamples> samples) {
    if (!samples) return nullptr;
    auto voice = std::make_unique<Voice>();
    voice->frequency = holdFrequency(samples->rate());
    voice->samples = std::move(samples);
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.push_back(std::move(voice));
    return voices_.back().get();
}

Voice* Mixer::duplicateVoice(const Voice* voice) {
    if (!voice) return nullptr;
    auto copy = std::make_unique<Voice>();
    std::lock_guard<std::mutex> lock(mutex_);
    copy->samples = voice->samples;
    copy->level = voice->level;
    copy->frequency = voice->frequency;
    voices_.push_back(std::move(copy));
    return voices_.back().get();
}

void Mixer::releaseVoice(Voice* voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [voice](const std::unique_ptr<Voice>& v) { return v.get() == voice; }),
                  voices_.end());
}

size_t Mixer::voiceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return voices_.size();
}

void Mixer::setLevel(Voice* voice, int32_t level) {
    if (!voice) return;
    std::lock_guard<std::mutex> lock(mutex_);
    voice->level = std::clamp(level, kSilentLevel, int32_t{0});
}

int32_t Mixer::level(const Voice* voice) const {
    if (!voice) return kSilentLevel;
    std::lock_guard<std::mutex> lock(mutex_);
    return voice->level;
}

void Mixer::setFrequency(Voice* voice, uint32_t hz) {
    if (!voice) return;
    std::lock_guard<std::mutex> lock(mutex_);
    voice->frequency = holdFrequency(hz == 0 ? voice->samples->rate() : hz);
}

uint32_t Mixer::frequency(const Voice* voice) const {
    if (!voice) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    return voice->frequency;
}

void Mixer::play(Voice* voice, bool looping) {
    if (!voice) return;
    std::lock_guard<std::mutex> lock(mutex_);
    voice->looping = looping;
    voice->playing = voice->samples->frames() > 0;
}

void Mixer::stop(Voice* voice) {
    if (!voice) return;
    std::lock_guard<std::mutex> lock(mutex_);
    voice->playing = false;
}

uint32_t Mixer::status(const Voice* voice) const {
    if (!voice) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!voice->playing) return 0;
    return kVoicePlaying | (voice->looping ? kVoiceLooping : 0);
}

void Mixer::setStream(MixerStream* stream) {
    std::lock_guard<std::mutex> lock(mutex_);
    stream_ = stream;
}

void Mixer::setStreamLevel(int32_t level) {
    std::lock_guard<std::mutex> lock(mutex_);
    streamLevel_ = level;
}

int32_t Mixer::streamLevel() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return streamLevel_;
}

float Mixer::gainForLevel(int32_t level) {
    if (level <= kSilentLevel) return 0.0f;
    return static_cast<float>(std::pow(10.0, (level < kLoudestLevel ? level : kLoudestLevel) / 2000.0));
}

void Mixer::mixVoice(Voice& v, float* out, int frames) {
    const PcmSamples& pcm = *v.samples;
    const uint64_t length = pcm.frames();
    const float gain = gainForLevel(v.level) * (1.0f / 32768.0f);
    const uint64_t step = (static_cast<uint64_t>(v.frequency) << 32) / outputRate_;
    const int16_t* data = pcm.data();
    const bool stereo = pcm.channels() == 2;
    uint64_t pos = v.position;
    for (int i = 0; i < frames; ++i) {
        uint64_t index = pos >> 32;
        if (index >= length) {
            if (!v.looping) {
                v.playing = false;
                pos = 0;
                break;
            }
            // A step may be longer than the whole sound: wrap by the remainder, not once.
            pos %= length << 32;
            index = pos >> 32;
        }
        const float t = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        // The frame after the last is the first again when looping, silence otherwise.
        const uint64_t next = index + 1 < length ? index + 1 : (v.looping ? 0 : length);
        if (stereo) {
            const float l0 = data[index * 2], r0 = data[index * 2 + 1];
            const float l1 = next < length ? data[next * 2] : 0.0f;
            const float r1 = next < length ? data[next * 2 + 1] : 0.0f;
            out[i * 2] += (l0 + (l1 - l0) * t) * gain;
            out[i * 2 + 1] += (r0 + (r1 - r0) * t) * gain;
        } else {
            const float s0 = data[index];
            const float s1 = next < length ? data[next] : 0.0f;
            const float s = (s0 + (s1 - s0) * t) * gain;
            out[i * 2] += s;
            out[i * 2 + 1] += s;
        }
        pos += step;
    }
    v.position = pos;
    if (v.playing && !v.looping && (pos >> 32) >= length) {
        v.playing = false;
        v.position = 0;
    }
}

void Mixer::mix(int16_t* stereo, int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    accumulator_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    float* acc = accumulator_.data();
    for (auto& voice : voices_)
        if (voice->playing) mixVoice(*voice, acc, frames);
    if (stream_) {
        const float gain = gainForLevel(streamLevel_);
        if (gain == 1.0f) {
            stream_->render(acc, frames);
        } else {
            streamScratch_.assign(static_cast<size_t>(frames) * 2, 0.0f);
            stream_->render(streamScratch_.data(), frames);
            for (size_t i = 0; i < streamScratch_.size(); ++i) acc[i] += streamScratch_[i] * gain;
        }
    }
    limiter_.process(acc, frames);
    // The limiter keeps the sum under full scale; the clamp is the conversion's last guard.
    for (int i = 0; i < frames * 2; ++i) {
        const float s = std::nearbyint(acc[i] * 32767.0f);
        stereo[i] = static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
    }
}

}  // namespace platform
