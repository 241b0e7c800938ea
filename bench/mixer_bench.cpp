// Mixer cost: one second of 44,100 Hz stereo output with 16 voices playing, reported as the
// fraction of real time it takes (counter "realtime_fraction": 0.01 means 1% of one core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/Mixer.h"

namespace {

constexpr uint32_t kRate = 44100;

std::shared_ptr<const platform::PcmSamples> tone(int channels, uint32_t rate, double hz) {
    std::vector<int16_t> samples(static_cast<size_t>(rate) * channels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * hz * double(i / channels) / rate));
    return std::make_shared<const platform::PcmSamples>(channels, rate, std::move(samples));
}

// Voices at assorted rates (resampled) and levels, all looping so every frame mixes 16 of them.
void MixSixteenVoices(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    platform::Mixer mixer(kRate);
    for (int i = 0; i < 16; ++i) {
        platform::Voice* v = mixer.createVoice(tone(channels, i % 2 ? 22050 : 11025, 220.0 + 40 * i));
        mixer.setFrequency(v, 11025 + 2500 * i);
        mixer.setLevel(v, -150 * i);
        mixer.play(v, true);
    }
    // One second of output in device-sized blocks of 1024 frames.
    std::vector<int16_t> block(1024 * 2);
    double busy = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t done = 0; done < kRate; done += 1024) mixer.mix(block.data(), 1024);
        benchmark::DoNotOptimize(block.data());
        busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Seconds of work per second of audio.
    state.counters["realtime_fraction"] = busy / static_cast<double>(state.iterations());
}
BENCHMARK(MixSixteenVoices)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
