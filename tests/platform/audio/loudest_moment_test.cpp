// The mix at its loudest: every sound of the game started together over each of its songs, all at
// full volume, never reaches full scale; and ordinary levels pass the limiter untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/PeakLimiter.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/audio/game_audio_data.h"
#include "platform/fluid/FluidApi.h"
#include "platform/fluid/FluidMidiSynth.h"

namespace {

namespace fs = std::filesystem;
using platform::Mixer;
using platform::PcmSamples;

constexpr uint32_t kRate = 44100;
constexpr const char* kBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


struct Loudness {
    int peak = 0;       // largest sample magnitude
    long fullScale = 0;  // samples at either end of the 16-bit range
    void add(const std::vector<int16_t>& stereo) {
        for (int16_t v : stereo) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
            if (v == 32767 || v == -32768) ++fullScale;
        }
    }
};

TEST(LoudestMoment, EverySoundAtOnceOverEverySongNeverReachesFullScale) {
    std::vector<std::shared_ptr<const PcmSamples>> sounds;
    for (const fs::path& p : fixtures::generatedGameFiles("sounds", ".wav")) {
        sounds.push_back(fixtures::readWav16(p));
        ASSERT_NE(sounds.back(), nullptr) << p;
    }
    const std::vector<fs::path> songs = fixtures::generatedGameFiles("music", ".mid");
    if (sounds.empty() || songs.empty()) GTEST_SKIP() << "the game's data is not built";
    if (!fs::exists(kBank)) GTEST_SKIP() << "the TimGM6mb instrument bank is needed";
    std::unique_ptr<platform::MidiSynth> synth = platform::createFluidSynthFrom(kRate, &platform::fluidApi);
    ASSERT_NE(synth, nullptr);
    Mixer mixer(kRate);
    mixer.setStream(synth.get());
    mixer.setStreamLevel(0);  // music volume 1.0
    // Bursts of every sound (level 0: sound volume 1.0) land at several points of each song.
    constexpr int kBursts = 3;
    constexpr int kBurstFrames = kRate * 2;
    constexpr int kBlock = 1024;
    Loudness all;
    std::vector<int16_t> block(kBlock * 2);
    for (const fs::path& song : songs) {
        const std::string midi = readFile(song);
        std::string why;
        ASSERT_TRUE(synth->play(reinterpret_cast<const uint8_t*>(midi.data()), midi.size(), &why)) << song << why;
        Loudness one;
        for (int burst = 0; burst < kBursts; ++burst) {
            std::vector<platform::Voice*> voices;
            for (const auto& s : sounds) {
                voices.push_back(mixer.createVoice(s));
                mixer.play(voices.back(), false);
            }
            for (int done = 0; done < kBurstFrames; done += kBlock) {
                mixer.mix(block.data(), kBlock);
                one.add(block);
            }
            for (platform::Voice* v : voices) mixer.releaseVoice(v);
        }
        synth->stop();
        std::printf("%s: peak %d, %ld samples at full scale\n", song.filename().c_str(), one.peak, one.fullScale);
        EXPECT_EQ(one.fullScale, 0) << song;
        EXPECT_LT(one.peak, 32767) << song;
        all.peak = std::max(all.peak, one.peak);
        all.fullScale += one.fullScale;
    }
    mixer.setStream(nullptr);
    RecordProperty("peak", all.peak);
    RecordProperty("full_scale_samples", static_cast<int>(all.fullScale));
}

// The mixer's own sum of voices played at the output rate (no resampling), before the limiter:
// the same operations in the same order, so an untouched mix matches it bit for bit.
std::vector<int16_t> plainSum(const std::vector<std::vector<int16_t>>& voices, const std::vector<int32_t>& levels,
                              size_t frames) {
    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        float acc = 0.0f;
        for (size_t v = 0; v < voices.size(); ++v) {
            const float gain = Mixer::gainForLevel(levels[v]) * (1.0f / 32768.0f);
            if (i < voices[v].size()) acc += static_cast<float>(voices[v][i]) * gain;
        }
        const float s = std::clamp(std::nearbyint(acc * 32767.0f), -32768.0f, 32767.0f);
        out[i * 2] = out[i * 2 + 1] = static_cast<int16_t>(s);
    }
    return out;
}

TEST(LoudestMoment, OrdinaryLevelsComeOutAsThePlainSumBitForBit) {
    constexpr size_t kFrames = kRate;
    const struct {
        const char* name;
        std::vector<double> amplitudes;
        std::vector<int32_t> levels;
        size_t loudFrames;  // a burst past full scale first, that many frames long (0: none)
    } cases[] = {
        {"one quiet voice", {3000}, {0}, 0},
        {"two voices at -6 dB", {16000, 12000}, {-600, -600}, 0},
        {"a voice just under the ceiling", {31500}, {0}, 0},
        {"three voices summing to -1 dB", {9500, 9500, 9500}, {0, 0, 0}, 0},
        {"a quiet voice long after a burst", {3000}, {0}, 4410},
    };
    for (const auto& c : cases) {
        Mixer m(kRate);
        std::vector<int16_t> out;
        if (c.loudFrames) {
            auto loud = std::make_shared<const PcmSamples>(1, kRate, fixtures::sine(kRate, 100.0, 30000.0, c.loudFrames));
            for (int i = 0; i < 4; ++i) m.play(m.createVoice(loud), false);
            // The gain comes back within two seconds of quiet.
            out.resize(kRate * 2 * 2);
            m.mix(out.data(), kRate * 2);
        }
        std::vector<std::vector<int16_t>> voices;
        for (size_t v = 0; v < c.amplitudes.size(); ++v) {
            voices.push_back(fixtures::sine(kRate, 441.0 * (v + 1), c.amplitudes[v], kFrames));
            platform::Voice* voice = m.createVoice(std::make_shared<const PcmSamples>(1, kRate, voices.back()));
            m.setLevel(voice, c.levels[v]);
            m.play(voice, false);
        }
        out.assign(kFrames * 2, 0);
        m.mix(out.data(), static_cast<int>(kFrames));
        const std::vector<int16_t> expected = plainSum(voices, c.levels, kFrames);
        size_t differ = 0;
        for (size_t i = 0; i < out.size(); ++i) differ += out[i] != expected[i];
        size_t first = 0;
        while (first < out.size() && out[first] == expected[first]) ++first;
        EXPECT_EQ(differ, 0u) << c.name << ": first at " << first << ": " << (first < out.size() ? out[first] : 0) << " vs " << (first < out.size() ? expected[first] : 0);
    }
}

// The limiter alone: frames of silence, then a tone that would pass full scale.
TEST(PeakLimiter, TheGainFallsAheadOfAPeakAndNothingPassesTheCeiling) {
    constexpr float kCeiling = platform::PeakLimiter::kCeiling;
    const struct {
        const char* name;
        float amplitude;
        int quietFrames;   // before the tone, in the same block
        int blockFrames;
        bool seenAhead;    // the tone starts inside the block, so the gain is already falling before it
    } cases[] = {
        {"twice full scale, mid-block", 2.0f, 512, 1024, true},
        {"eight times, mid-block", 8.0f, 300, 1024, true},
        {"just over the ceiling", 1.0f, 512, 1024, true},
        {"twice, at a block's start", 2.0f, 1024, 1024, false},
    };
    for (const auto& c : cases) {
        platform::PeakLimiter limiter(kRate);
        constexpr int kTotal = 8192;
        std::vector<float> in(kTotal * 2, 0.0f);
        for (int i = c.quietFrames; i < kTotal; ++i) {
            // From its crest: the first frame of the tone is past the ceiling.
            const float v = c.amplitude * static_cast<float>(std::cos(2.0 * M_PI * 220.0 * (i - c.quietFrames) / kRate));
            in[i * 2] = v;
            in[i * 2 + 1] = -v;
        }
        // A faint hum under everything, so the gain before the tone can be read off the output.
        for (int i = 0; i < kTotal; ++i) in[i * 2] += 0.01f;
        std::vector<float> out = in;
        for (int at = 0; at < kTotal; at += c.blockFrames) limiter.process(out.data() + at * 2, c.blockFrames);
        float peak = 0.0f;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, kCeiling) << c.name;
        // The gain just before the tone, read from the left channel's hum.
        const int before = c.quietFrames - 1;
        const float gainBefore = out[before * 2] / in[before * 2];
        if (c.seenAhead)
            EXPECT_LT(gainBefore, 1.0f) << c.name;
        else
            EXPECT_EQ(gainBefore, 1.0f) << c.name;
        EXPECT_LT(limiter.gain(), 1.0f) << c.name;
    }
}
}  // namespace
