// The software mixer: the game's record of its voices and the commands it hands over, and on the
// mixing side a linear-interpolating resampler per voice, float accumulation, the peak limiter,
// and saturation to 16 bits at the end.
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace platform {

PcmSamples::PcmSamples(int channels, uint32_t rate, std::vector<int16_t> samples)
    : channels_(channels == 2 ? 2 : 1), rate_(rate), samples_(std::move(samples)) {
    // A trailing half frame of a stereo buffer is not a frame.
    samples_.resize(frames() * static_cast<size_t>(channels_));
}

class Voice {
public:
    // The game's side. The samples are set before the voice is handed over and never change.
    std::shared_ptr<const PcmSamples> samples;
    int32_t level = 0;
    uint32_t frequency = 0;
    bool playing = false;
    bool looping = false;
    uint32_t plays = 0;

    // The mixing side's own copy, changed only by commands.
    struct Mixed {
        const PcmSamples* pcm = nullptr;
        // The level's linear gain, worked out when the level changes rather than at every mix.
        float gain = 1.0f;
        uint32_t frequency = 0;
        bool playing = false;
        bool looping = false;
        // On the list of sounding voices; its place there follows `added`, the order of creation.
        bool listed = false;
        uint64_t added = 0;
        uint32_t play = 0;
        // Read position in frames, 32.32 fixed point.
        uint64_t position = 0;
    } mixed;

    // Published by the mixing side: the play (by the game's count) that last ran to its end.
    std::atomic<uint32_t> endedPlay{0};
};

namespace {

uint32_t holdFrequency(uint32_t hz) { return std::clamp(hz, kMinVoiceFrequency, kMaxVoiceFrequency); }

MixCommand commandFor(MixCommand::Op op, Voice* voice) {
    MixCommand c;
    c.op = op;
    c.voice = voice;
    return c;
}

}  // namespace

Mixer::Mixer(uint32_t outputRate) : outputRate_(outputRate ? outputRate : 44100), limiter_(outputRate_) {}

Mixer::~Mixer() = default;

// --- The game's side.

Voice* Mixer::createVoice(std::shared_ptr<const PcmSamples> samples) {
    if (!samples) return nullptr;
    auto voice = std::make_unique<Voice>();
    voice->frequency = holdFrequency(samples->rate());
    voice->samples = std::move(samples);
    voices_.push_back(std::move(voice));
    Voice* v = voices_.back().get();
    MixCommand c = commandFor(MixCommand::Op::Add, v);
    c.frequency = v->frequency;
    post(c);
    return v;
}

Voice* Mixer::duplicateVoice(const Voice* voice) {
    if (!voice) return nullptr;
    auto copy = std::make_unique<Voice>();
    copy->samples = voice->samples;
    copy->level = voice->level;
    copy->frequency = voice->frequency;
    voices_.push_back(std::move(copy));
    Voice* v = voices_.back().get();
    MixCommand c = commandFor(MixCommand::Op::Add, v);
    c.level = v->level;
    c.frequency = v->frequency;
    post(c);
    return v;
}

void Mixer::releaseVoice(Voice* voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [voice](const std::unique_ptr<Voice>& v) { return v.get() == voice; });
    if (it == voices_.end()) return;
    std::unique_ptr<Voice> gone = std::move(*it);
    voices_.erase(it);
    post(commandFor(MixCommand::Op::Release, voice));
    // The mixing side may still hold it until it has applied the release.
    retired_.emplace_back(issued_, std::move(gone));
}

size_t Mixer::voiceCount() const { return voices_.size(); }

void Mixer::setLevel(Voice* voice, int32_t level) {
    if (!voice) return;
    voice->level = std::clamp(level, kSilentLevel, int32_t{0});
    MixCommand c = commandFor(MixCommand::Op::Level, voice);
    c.level = voice->level;
    post(c);
}

int32_t Mixer::level(const Voice* voice) const { return voice ? voice->level : kSilentLevel; }

void Mixer::setFrequency(Voice* voice, uint32_t hz) {
    if (!voice) return;
    voice->frequency = holdFrequency(hz == 0 ? voice->samples->rate() : hz);
    MixCommand c = commandFor(MixCommand::Op::Frequency, voice);
    c.frequency = voice->frequency;
    post(c);
}

uint32_t Mixer::frequency(const Voice* voice) const { return voice ? voice->frequency : 0; }

void Mixer::play(Voice* voice, bool looping) {
    if (!voice) return;
    voice->looping = looping;
    voice->playing = voice->samples->frames() > 0;
    // Counted even when nothing plays, so an end published for an earlier play never counts.
    ++voice->plays;
    MixCommand c = commandFor(MixCommand::Op::Play, voice);
    c.looping = looping;
    c.generation = voice->plays;
    post(c);
}

void Mixer::stop(Voice* voice) {
    if (!voice) return;
    voice->playing = false;
    post(commandFor(MixCommand::Op::Stop, voice));
}

uint32_t Mixer::status(const Voice* voice) const {
    if (!voice || !voice->playing) return 0;
    // A voice that is not looping ends on the mixing side; the game learns it from there.
    if (voice->endedPlay.load(std::memory_order_acquire) == voice->plays) return 0;
    return kVoicePlaying | (voice->looping ? kVoiceLooping : 0);
}

void Mixer::setStream(MixerStream* stream) {
    MixerStream* old = stream_;
    stream_ = stream;
    MixCommand c = commandFor(MixCommand::Op::Stream, nullptr);
    c.stream = stream;
    post(c);
    if (old && old != stream) waitUntilApplied(issued_);
}

void Mixer::setStreamLevel(int32_t level) {
    streamLevel_ = level;
    MixCommand c = commandFor(MixCommand::Op::StreamLevel, nullptr);
    c.level = level;
    post(c);
}

int32_t Mixer::streamLevel() const { return streamLevel_; }

void Mixer::streamChanged() { post(commandFor(MixCommand::Op::StreamChanged, nullptr)); }

float Mixer::gainForLevel(int32_t level) {
    if (level <= kSilentLevel) return 0.0f;
    return static_cast<float>(std::pow(10.0, (level < kLoudestLevel ? level : kLoudestLevel) / 2000.0));
}

void Mixer::post(const MixCommand& command) {
    ++issued_;
    handOverWaiting();
    if (waiting_.empty() && handOver(command)) {
        freeRetired();
        // Read plainly first: the exchange (a locked instruction) only when an output asked.
        if (wakeArmed_.load(std::memory_order_relaxed) && wakeArmed_.exchange(false, std::memory_order_seq_cst) &&
            commandWake_)
            commandWake_();
        return;
    }
    if (!mixingThreadAttached_) {
        // Nobody else mixes: the queue is emptied here, in order, and the command goes after.
        applyCommands();
        handOverWaiting();
        if (waiting_.empty() && handOver(command)) {
            freeRetired();
            return;
        }
    }
    // The mixing thread is far behind. No command is dropped: later ones wait here, in order,
    // and go over as the queue drains, at the game's next call.
    if (!toldWaiting_) {
        std::fprintf(stderr, "audio: the mix is %zu commands behind; later ones wait their turn\n",
                     queue_.capacity());
        toldWaiting_ = true;
    }
    waiting_.push_back(command);
    if (wakeArmed_.exchange(false, std::memory_order_seq_cst) && commandWake_) commandWake_();
}

bool Mixer::handOver(const MixCommand& command) {
    MixCommand* slot = queue_.claim();
    if (!slot) return false;
    *slot = command;
    if (postPause_) postPause_();
    queue_.publish();
    return true;
}

void Mixer::handOverWaiting() {
    while (!waiting_.empty() && handOver(waiting_.front())) waiting_.pop_front();
}

void Mixer::waitUntilApplied(uint64_t issued) {
    while (commandsApplied() < issued) {
        handOverWaiting();
        if (!mixingThreadAttached_) {
            applyCommands();
            continue;
        }
        // The mixing side applies commands at every device request, and now and then without one.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    freeRetired();
}

void Mixer::freeRetired() {
    const uint64_t applied = commandsApplied();
    while (!retired_.empty() && retired_.front().first <= applied) retired_.pop_front();
}

// --- The mixing side.

void Mixer::applyCommands() {
    MixCommand c;
    uint64_t n = 0;
    while (queue_.pop(c)) {
        apply(c);
        ++n;
    }
    if (n) {
        applied_.fetch_add(n, std::memory_order_release);
        quietFrames_ = 0;
        intact_ = false;
    }
}

void Mixer::apply(const MixCommand& c) {
    Voice* v = c.voice;
    switch (c.op) {
    case MixCommand::Op::Add:
        v->mixed.pcm = v->samples.get();
        v->mixed.gain = gainForLevel(c.level);
        v->mixed.frequency = c.frequency;
        v->mixed.added = ++added_;
        break;
    case MixCommand::Op::Release:
        if (v->mixed.listed) sounding_.erase(std::find(sounding_.begin(), sounding_.end(), v));
        break;
    case MixCommand::Op::Level: v->mixed.gain = gainForLevel(c.level); break;
    case MixCommand::Op::Frequency: v->mixed.frequency = c.frequency; break;
    case MixCommand::Op::Play:
        v->mixed.looping = c.looping;
        v->mixed.playing = v->mixed.pcm->frames() > 0;
        v->mixed.play = c.generation;
        ++playsApplied_;
        if (v->mixed.playing && !v->mixed.listed) {
            // In order of creation, so that the sum is added up the same way every time.
            const auto at = std::lower_bound(sounding_.begin(), sounding_.end(), v->mixed.added,
                                             [](const Voice* a, uint64_t added) { return a->mixed.added < added; });
            sounding_.insert(at, v);
            v->mixed.listed = true;
        }
        break;
    // Left on the list until the next mix, which lets go of every voice that no longer plays.
    case MixCommand::Op::Stop: v->mixed.playing = false; break;
    case MixCommand::Op::Stream:
        mixStream_ = c.stream;
        pushedBack_.clear();
        pushedAt_ = 0;
        break;
    case MixCommand::Op::StreamLevel: mixStreamGain_ = gainForLevel(c.level); break;
    // What was taken back belongs to what the stream played before.
    case MixCommand::Op::StreamChanged:
        pushedBack_.clear();
        pushedAt_ = 0;
        break;
    }
}

void Mixer::mixVoice(Voice& voice, float* out, int frames) {
    Voice::Mixed& v = voice.mixed;
    const PcmSamples& pcm = *v.pcm;
    const uint64_t length = pcm.frames();
    const float gain = v.gain * (1.0f / 32768.0f);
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
    if (!v.playing) voice.endedPlay.store(v.play, std::memory_order_release);
}

void Mixer::mixStream(float* acc, int frames) {
    const float gain = mixStreamGain_;
    const bool pushed = pushedAt_ < pushedBack_.size();
    if (!pushed && !keeping_ && gain == 1.0f) {
        mixStream_->render(acc, frames);
        return;
    }
    const size_t values = static_cast<size_t>(frames) * 2;
    streamScratch_.assign(values, 0.0f);
    float* scratch = streamScratch_.data();
    size_t done = 0;
    if (pushed) {
        done = std::min(values, pushedBack_.size() - pushedAt_);
        std::copy_n(pushedBack_.data() + pushedAt_, done, scratch);
        pushedAt_ += done;
        if (pushedAt_ == pushedBack_.size()) {
            pushedBack_.clear();
            pushedAt_ = 0;
        }
    }
    if (done < values && mixStream_) mixStream_->render(scratch + done, static_cast<int>((values - done) / 2));
    if (keeping_) {
        // Kept as rendered, before the level, which a take-back's commands may change; in at most
        // two spans of the ring.
        size_t at = static_cast<size_t>(position_ % historyFrames_) * 2;
        for (size_t i = 0; i < values;) {
            const size_t n = std::min(values - i, historyFrames_ * 2 - at);
            std::copy_n(scratch + i, n, streamKept_.data() + at);
            i += n;
            at = 0;
        }
    }
    for (size_t i = 0; i < values; ++i) acc[i] += scratch[i] * gain;
}

void Mixer::mix(int16_t* stereo, int frames) {
    applyCommands();
    if (frames <= 0) return;
    accumulator_.assign(static_cast<size_t>(frames) * 2, 0.0f);
    float* acc = accumulator_.data();
    bool voiced = false;
    for (Voice* voice : sounding_)
        if (voice->mixed.playing) {
            mixVoice(*voice, acc, frames);
            voiced = true;
        }
    // Only the voices that sound are visited at each mix, however many the game keeps loaded.
    sounding_.erase(std::remove_if(sounding_.begin(), sounding_.end(),
                                   [](Voice* voice) {
                                       voice->mixed.listed = voice->mixed.playing;
                                       return !voice->mixed.playing;
                                   }),
                    sounding_.end());
    if (voiced) {
        quietFrames_ = 0;
        intact_ = false;
    }
    if (keeping_ && mixStream_ && mixStream_->endAhead()) endInSight_ = true;
    if (keeping_ && intact_) {
        callStarts_.push_back({position_, limiter_.carried()});
        while (callStarts_.size() > 1 && callStarts_[1].position + historyFrames_ <= position_ + frames)
            callStarts_.pop_front();
    }
    // While history is kept the stream's part is kept too, silence included.
    if (mixStream_ || pushedAt_ < pushedBack_.size() || keeping_) mixStream(acc, frames);
    limiter_.process(acc, frames);
    // The limiter keeps the sum under full scale; the clamp is the conversion's last guard. Held
    // to whole-number bounds first, a sample rounds to the nearest integer (ties to even, as the
    // default rounding mode does) by adding and taking away 1.5 x 2^23, which leaves no fraction
    // bits for values this small: a loop the compiler turns into vector code, unlike a call per
    // sample.
    constexpr float kRounder = 12582912.0f;
    for (int i = 0; i < frames * 2; ++i) {
        const float s = std::clamp(acc[i] * 32767.0f, -32768.0f, 32767.0f);
        stereo[i] = static_cast<int16_t>((s + kRounder) - kRounder);
    }
    position_ += static_cast<uint64_t>(frames);
    if (!voiced) quietFrames_ += static_cast<uint64_t>(frames);
}

bool Mixer::keepHistory(size_t frames) {
    dropHistory();
    if (frames == 0 || !sounding_.empty() || queue_.pending() || (mixStream_ && mixStream_->endAhead())) return false;
    historyFrames_ = frames;
    streamKept_.assign(frames * 2, 0.0f);
    historyFrom_ = position_;
    keeping_ = true;
    intact_ = true;
    return true;
}

void Mixer::dropHistory() {
    keeping_ = false;
    intact_ = false;
    endInSight_ = false;
    callStarts_.clear();
}

size_t Mixer::takeBack(size_t frames) {
    if (!historyIntact() || frames == 0) {
        dropHistory();
        return 0;
    }
    // Only what the history still holds, from the start of a call (its limiter state is kept).
    const uint64_t oldest = std::max(historyFrom_, position_ > historyFrames_ ? position_ - historyFrames_ : 0);
    const uint64_t wanted = position_ > frames ? position_ - frames : 0;
    const uint64_t from = std::max(oldest, wanted);
    const auto start = std::find_if(callStarts_.begin(), callStarts_.end(),
                                    [from](const CallStart& c) { return c.position >= from; });
    if (start == callStarts_.end() || start->position >= position_) {
        dropHistory();
        return 0;
    }
    const uint64_t to = start->position;
    limiter_.restoreCarried(start->limiter);
    // The stream's frames from there on come again, ahead of any still waiting from before.
    std::vector<float> again;
    again.reserve(static_cast<size_t>(position_ - to) * 2 + (pushedBack_.size() - pushedAt_));
    for (uint64_t p = to; p < position_; ++p) {
        const size_t at = static_cast<size_t>(p % historyFrames_) * 2;
        again.push_back(streamKept_[at]);
        again.push_back(streamKept_[at + 1]);
    }
    again.insert(again.end(), pushedBack_.begin() + static_cast<std::ptrdiff_t>(pushedAt_), pushedBack_.end());
    pushedBack_ = std::move(again);
    pushedAt_ = 0;
    const size_t taken = static_cast<size_t>(position_ - to);
    position_ = to;
    dropHistory();
    return taken;
}

}  // namespace platform
