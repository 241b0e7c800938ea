// The mixer: levels in hundredths of a decibel, resampling by frequency, looping and the end of a
// voice, the stream's level, and loud sums held under full scale instead of wrap-around.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/audio_fixtures.h"

namespace {

using platform::Mixer;
using platform::PcmSamples;

std::shared_ptr<const PcmSamples> monoSine(uint32_t rate, double amplitude, size_t frames) {
    return std::make_shared<const PcmSamples>(1, rate, fixtures::sine(rate, 441.0, amplitude, frames));
}

// One mix call of `frames` frames into an interleaved stereo buffer, so left samples sit at even
// indices and right at odd ones.
std::vector<int16_t> pull(Mixer& m, int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    m.mix(out.data(), frames);
    return out;
}

// Builds a one-channel sample set from fixtures::sine at 441 Hz with the given rate, amplitude and
// frame count, so each test can pick the clip's own rate apart from the mixer's.
TEST(Mixer, GainOfALevel) {
    struct Case {
        const char* name;
        int32_t level;
        double gain;
    };
    const Case cases[] = {
        {"full", 0, 1.0},         {"-20 dB", -2000, 0.1},     {"-30 dB", -3000, 0.0316228},
        {"-15 dB", -1500, 0.177828}, {"silent", -10000, 0.0}, {"+30 dB", 3000, 31.6228},
    };
    // Levels are hundredths of a decibel, so the gain is ten to the level over 2000: -3000 gives
    // 10^-1.5, about 0.0316. The tolerance is relative plus 1e-9, so the silent case, whose gain
    // is exactly 0, must come out within 1e-9 of zero.
    for (const Case& c : cases) EXPECT_NEAR(Mixer::gainForLevel(c.level), c.gain, c.gain * 1e-4 + 1e-9) << c.name;
}

TEST(Mixer, PlayedVoiceHasTheRmsOfItsLevel) {
    struct Case {
        const char* name;
        int32_t level;
    };
    const Case cases[] = {{"full", 0}, {"-6 dB", -600}, {"-30 dB", -3000}, {"silent", -10000}};
    for (const Case& c : cases) {
        Mixer m(44100);
        platform::Voice* v = m.createVoice(monoSine(44100, 16000.0, 44100));
        m.setLevel(v, c.level);
        m.play(v, false);
        const std::vector<int16_t> out = pull(m, 44100);
        // A sine's RMS is its amplitude over the square root of two: 16000 gives about 11314 at
        // full level and about 5669 at -6 dB. The added 0.6 covers rounding where the silent case
        // expects 0. Both channels are checked because the mono voice reaches each one.
        const double expected = 16000.0 / std::sqrt(2.0) * Mixer::gainForLevel(c.level);
        EXPECT_NEAR(fixtures::rms(out, 0), expected, expected * 0.01 + 0.6) << c.name;
        EXPECT_NEAR(fixtures::rms(out, 1), expected, expected * 0.01 + 0.6) << c.name;
    }
}

TEST(Mixer, FrequencyResamplesAndANonLoopingVoiceStopsAndRewinds) {
    struct Case {
        const char* name;
        uint32_t frequency;
        // The 1000-frame clip at 22050 Hz lasts 1000 × 44100 / frequency output frames: 48510
        // gives 909.09, so the end is expected by frame 910.
        int framesUntilEnd;  // output frames the 1000-frame voice lasts at 44,100 Hz out
    };
    const Case cases[] = {{"same rate", 22050, 2000}, {"double", 44100, 1000}, {"48,510 Hz", 48510, 910}};
    for (const Case& c : cases) {
        Mixer m(44100);
        platform::Voice* v = m.createVoice(monoSine(22050, 8000.0, 1000));
        m.setFrequency(v, c.frequency);
        EXPECT_EQ(m.frequency(v), c.frequency) << c.name;
        m.play(v, false);
        // Stopping short by 2 frames and then pulling 4 more puts the voice's end within two
        // frames of the computed length.
        pull(m, c.framesUntilEnd - 2);
        EXPECT_EQ(m.status(v), platform::kVoicePlaying) << c.name;
        pull(m, 4);
        EXPECT_EQ(m.status(v), 0u) << c.name;
    }
}

TEST(Mixer, FrequencyZeroMeansTheSampleRateAndOthersAreHeldToRange) {
    Mixer m(44100);
    platform::Voice* v = m.createVoice(monoSine(22050, 1000.0, 10));
    // A frequency of 0 takes the clip's own rate of 22050, and values outside the range are
    // clamped to its nearest bound.
    m.setFrequency(v, 0);
    EXPECT_EQ(m.frequency(v), 22050u);
    m.setFrequency(v, 5);
    EXPECT_EQ(m.frequency(v), platform::kMinVoiceFrequency);
    m.setFrequency(v, 5000000);
    EXPECT_EQ(m.frequency(v), platform::kMaxVoiceFrequency);
}

TEST(Mixer, LoopingVoiceKeepsPlayingWithStatusFive) {
    Mixer m(44100);
    platform::Voice* v = m.createVoice(monoSine(44100, 8000.0, 100));
    m.play(v, true);
    // 1000 frames of a 100-frame clip run through the loop ten times, yet the voice must still be
    // sounding and flagged as looping.
    const std::vector<int16_t> out = pull(m, 1000);
    EXPECT_EQ(m.status(v), platform::kVoicePlaying | platform::kVoiceLooping);
    EXPECT_GT(fixtures::rms(out, 0, 900), 1000.0);
    m.stop(v);
    EXPECT_EQ(m.status(v), 0u);
}

TEST(Mixer, DuplicateSharesSamplesLevelAndFrequency) {
    Mixer m(44100);
    platform::Voice* v = m.createVoice(monoSine(44100, 8000.0, 100));
    m.setLevel(v, -1234);
    m.setFrequency(v, 30000);
    m.play(v, false);
    // The copy takes the level and frequency but not the playing state, even though v was playing.
    // Releasing v then leaves only the copy counted.
    platform::Voice* d = m.duplicateVoice(v);
    EXPECT_EQ(m.level(d), -1234);
    EXPECT_EQ(m.frequency(d), 30000u);
    EXPECT_EQ(m.status(d), 0u);
    EXPECT_EQ(m.voiceCount(), 2u);
    m.releaseVoice(v);
    EXPECT_EQ(m.voiceCount(), 1u);
}

class ConstantStream : public platform::MixerStream {
public:
    void render(float* stereo, int frames) override {
        // Adds onto the buffer instead of writing over it, so the mixer must pass in a buffer that
        // is already cleared or summed.
        for (int i = 0; i < frames * 2; ++i) stereo[i] += 0.5f;
    }
};

TEST(Mixer, StreamIsMixedAtItsLevel) {
    struct Case {
        const char* name;
        int32_t level;
        int expected;
    };
    const Case cases[] = {{"full", 0, 16384}, {"-20 dB", -2000, 1638}, {"silent", -10000, 0}};
    for (const Case& c : cases) {
        Mixer m(44100);
        ConstantStream s;
        m.setStream(&s);
        m.setStreamLevel(c.level);
        const std::vector<int16_t> out = pull(m, 8);
        // 0.5 of full scale is 16383.5, which rounds to 16384. At -20 dB the gain is 0.1, giving
        // 1638.35 and so 1638.
        EXPECT_NEAR(out[0], c.expected, 1) << c.name;
        // s is declared after m and is destroyed first, so the stream is detached before the mixer
        // still holds its address.
        m.setStream(nullptr);
    }
}

// A stream set absurdly loud (a console volume of 1000 asks +29,970 dB) is held at the loudest
// level: its gain stays finite, so the limiter holds the mix just under full scale rather than
// silencing it whole.
TEST(Mixer, AStreamBeyondTheLoudestLevelLeavesTheMixAudible) {
    // 2997000 hundredths is +29,970 dB. Its gain must equal the loudest level's, which stays
    // finite.
    EXPECT_FLOAT_EQ(Mixer::gainForLevel(2997000), Mixer::gainForLevel(platform::kLoudestLevel));
    Mixer m(44100);
    ConstantStream s;
    m.setStream(&s);
    m.setStreamLevel(2997000);
    m.play(m.createVoice(monoSine(44100, 8000.0, 4410)), false);
    const std::vector<int16_t> out = pull(m, 4410);
    int peak = 0;
    for (int16_t v : out) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // A peak above half scale shows the mix was limited and not silenced, and a peak below 32767
    // shows it was held under full scale.
    EXPECT_GT(peak, 16384);
    EXPECT_LT(peak, 32767);
    m.setStream(nullptr);
}

TEST(Mixer, LoudVoicesAreHeldUnderFullScaleInsteadOfWrapping) {
    Mixer m(44100);
    std::vector<int16_t> loud(64, 30000);
    auto samples = std::make_shared<const PcmSamples>(1, 44100, loud);
    for (int i = 0; i < 3; ++i) m.play(m.createVoice(samples), false);
    const std::vector<int16_t> out = pull(m, 16);
    // Three voices at 30000 sum to 90000. out[10] is frame 5's left sample, which must land
    // between 30000 and full scale, whereas a wrapped sum would go negative.
    EXPECT_GT(out[10], 30000);
    EXPECT_LT(out[10], 32767);
}

}  // namespace

namespace {

// Each sample is rounded to the nearest step, halves to the even one, as the default rounding mode
// does; the stream's values are chosen so that the product lands where a faulty rounding shows.
class ValueStream : public platform::MixerStream {
public:
    explicit ValueStream(float value) : value_(value) {}
    void render(float* stereo, int frames) override {
        // Adds the same value to both channels of every frame, so each output sample shows how
        // that single product was rounded.
        for (int i = 0; i < frames * 2; ++i) stereo[i] += value_;
    }

private:
    float value_;
};

TEST(Mixer, SamplesRoundToTheNearestStepHalvesToEven) {
    struct Case {
        float value;
        int16_t expected;
    };
    // 0.5 x 32767 = 16383.5 (a half: to the even 16384); 0.25 gives 8191.75, 0.9 29490.3.
    const Case cases[] = {{0.5f, 16384}, {-0.5f, -16384}, {0.25f, 8192}, {-0.25f, -8192}, {0.9f, 29490},
                          {-0.9f, -29490}, {0.0f, 0},     {1e-5f, 0},     {3.0f / 32767.0f, 3}};
    for (const Case& c : cases) {
        Mixer m(44100);
        ValueStream s(c.value);
        m.setStream(&s);
        const std::vector<int16_t> out = pull(m, 4);
        // out[0] is the first frame's left sample and out[7] the fourth frame's right. 1e-5 gives
        // 0.33, which rounds to 0.
        EXPECT_EQ(out[0], c.expected) << c.value;
        EXPECT_EQ(out[7], c.expected) << c.value;
        m.setStream(nullptr);
    }
}

// However many voices are loaded, the mix is that of the ones playing, whatever the order they
// were played in, through natural ends, stops, plays again and releases.
TEST(Mixer, TheMixIsThatOfThePlayingVoicesAmongManyLoaded) {
    Mixer crowded(44100), alone(44100);
    auto first = monoSine(44100, 9000.0, 300), second = monoSine(22050, 7000.0, 5000);
    std::vector<platform::Voice*> idle;
    for (int i = 0; i < 40; ++i) idle.push_back(crowded.createVoice(monoSine(44100, 100.0, 50)));
    platform::Voice* a = crowded.createVoice(first);
    for (int i = 0; i < 40; ++i) idle.push_back(crowded.createVoice(monoSine(44100, 100.0, 50)));
    platform::Voice* b = crowded.createVoice(second);
    platform::Voice* a1 = alone.createVoice(first);
    platform::Voice* b1 = alone.createVoice(second);
    // Applies each step to both mixers, each with its own pair of voices, then requires the next
    // 200 frames to match sample for sample.
    const auto both = [&](auto step) {
        step(crowded, a, b);
        step(alone, a1, b1);
        EXPECT_EQ(pull(crowded, 200), pull(alone, 200));
    };
    both([](Mixer& m, platform::Voice*, platform::Voice* y) { m.play(y, true); });
    // a's 300 frames outlast the 200 pulled, so it is still sounding when the next step stops it.
    both([](Mixer& m, platform::Voice* x, platform::Voice*) { m.play(x, false); });
    both([](Mixer& m, platform::Voice* x, platform::Voice*) { m.stop(x); });
    both([](Mixer& m, platform::Voice* x, platform::Voice*) {
        m.stop(x);
        m.play(x, false);
    });
    // Only the crowded mixer loses its 80 idle voices, yet its mix must stay identical to the
    // uncrowded one.
    for (platform::Voice* v : idle) crowded.releaseVoice(v);
    both([](Mixer& m, platform::Voice* x, platform::Voice*) { m.play(x, true); });
    both([](Mixer& m, platform::Voice*, platform::Voice* y) { m.releaseVoice(y); });
    EXPECT_EQ(crowded.status(a), platform::kVoicePlaying | platform::kVoiceLooping);
}

TEST(Mixer, LoopingStepLongerThanTheSoundStaysInside) {
    Mixer m(8000);
    // A two-frame clip played at the highest frequency on an 8000 Hz mixer advances by many clip
    // lengths per output frame. Since the clip's samples are ±1000, any output within 1001 in
    // magnitude comes from the clip itself.
    platform::Voice* v = m.createVoice(std::make_shared<const PcmSamples>(1, 8000, std::vector<int16_t>{1000, -1000}));
    m.setFrequency(v, platform::kMaxVoiceFrequency);
    m.play(v, true);
    const std::vector<int16_t> out = pull(m, 64);
    EXPECT_EQ(m.status(v), platform::kVoicePlaying | platform::kVoiceLooping);
    EXPECT_LE(std::abs(out[10]), 1001);
}

}  // namespace
