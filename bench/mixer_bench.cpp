// Mixer cost: one second of 44,100 Hz stereo output with 16 voices playing, reported as the
// fraction of real time it takes (counter "realtime_fraction": 0.01 means 1% of one core); one
// server request among many loaded voices of which two sound; and the
// mixing thread's work for one period (the game's effects, the game's song, both), beside the
// period's own length (counters "period_ms" and "share_of_period"), and the device's request:
// its copy out of the ring and its wait for the mixing thread to make the rest.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/DeviceBuffer.h"
#include "platform/audio/MixAhead.h"
#include "platform/audio/Mixer.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRate = 44100;

std::shared_ptr<const platform::PcmSamples> tone(int channels, uint32_t rate, double hz) {
    std::vector<int16_t> samples(static_cast<size_t>(rate) * channels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * hz * double(i / channels) / rate));
    return std::make_shared<const platform::PcmSamples>(channels, rate, std::move(samples));
}

// Voices at assorted rates (resampled) and levels, all looping so every frame mixes them all.
void playVoices(platform::Mixer& mixer, int count, int channels) {
    for (int i = 0; i < count; ++i) {
        platform::Voice* v = mixer.createVoice(tone(channels, i % 2 ? 22050 : 11025, 220.0 + 40 * i));
        mixer.setFrequency(v, 11025 + 2500 * i);
        mixer.setLevel(v, -150 * i);
        mixer.play(v, true);
    }
}

void MixSixteenVoices(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    platform::Mixer mixer(kRate);
    playVoices(mixer, 16, channels);
    // One second of output in blocks of 1024 frames.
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

// One server request as the game's own output answers it (1,024 frames, mixed in pieces of 256)
// with a game's worth of voices loaded and only two of them sounding: the cost of the voices that
// stay silent and of the conversion to 16 bits (an iteration's time is one request's).
void MixRequestAmongLoadedVoices(benchmark::State& state) {
    const int loaded = static_cast<int>(state.range(0));
    platform::Mixer mixer(kRate);
    auto quiet = tone(1, 22050, 440.0);
    for (int i = 0; i < loaded; ++i) mixer.createVoice(quiet);
    playVoices(mixer, 2, 1);
    std::vector<int16_t> request(1024 * 2);
    for (auto _ : state) {
        for (int piece = 0; piece < 4; ++piece) mixer.mix(request.data() + piece * 512, 256);
        benchmark::DoNotOptimize(request.data());
    }
}
BENCHMARK(MixRequestAmongLoadedVoices)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

// The game's first song, as the build made it; empty when the build has none.
std::string gameSong() {
    std::vector<fs::path> songs;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(PELMO_BINARY_DIR) / "generated" / "Pelmo" / "music", ec))
        if (e.path().extension() == ".mid") songs.push_back(e.path());
    if (songs.empty()) return {};
    std::sort(songs.begin(), songs.end());
    std::ifstream in(songs.front(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the game's song on a synthesiser streaming into `mixer`; false (the benchmark skipped,
// saying why) where the game's data or the synthesiser is missing.
bool playGameSong(benchmark::State& state, platform::Mixer& mixer, std::unique_ptr<platform::MidiSynth>& synth) {
    const std::string midi = gameSong();
    synth = platform::createFluidSynth(kRate);
    std::string why;
    if (midi.empty() || !synth || !synth->play(reinterpret_cast<const uint8_t*>(midi.data()), midi.size(), &why)) {
        state.SkipWithError("no song: the game's data or the synthesiser is missing");
        return false;
    }
    mixer.setStream(synth.get());
    return true;
}

// One period of the mixing thread's work: range(0) effects, and the game's song when range(1).
void MixOnePeriod(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const bool song = state.range(1) != 0;
    const size_t period = platform::mixPeriodFrames(kRate);
    platform::Mixer mixer(kRate);
    playVoices(mixer, voices, 1);
    std::unique_ptr<platform::MidiSynth> synth;
    if (song && !playGameSong(state, mixer, synth)) return;
    std::vector<int16_t> block(period * 2);
    // Into the song, past its silent start.
    for (int i = 0; i < 200; ++i) mixer.mix(block.data(), static_cast<int>(period));
    double busy = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        mixer.mix(block.data(), static_cast<int>(period));
        benchmark::DoNotOptimize(block.data());
        busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double periodSeconds = static_cast<double>(period) / kRate;
    state.counters["period_ms"] = 1000.0 * periodSeconds;
    // Work over the period's length: the share of one core the mixing thread needs.
    state.counters["share_of_period"] = busy / static_cast<double>(state.iterations()) / periodSeconds;
    if (synth) synth->stop();
    mixer.setStream(nullptr);
}
BENCHMARK(MixOnePeriod)
    ->ArgNames({"effects", "song"})
    ->Args({8, 0})
    ->Args({16, 0})
    ->Args({0, 1})
    ->Args({16, 1})
    ->Unit(benchmark::kMicrosecond);

// The device's side of a request: the ring's frames copied out, and whatever the running mixing
// thread has not made yet mixed by the device itself (the callback's whole time, at the thread's
// ordinary priority); counters "self_mixed" and "short" count requests the device mixed part of
// and those it left short.
void DeviceRequest(benchmark::State& state) {
    platform::Mixer mixer(kRate);
    playVoices(mixer, 16, 1);
    const size_t request = platform::deviceBufferFrames(kRate);
    platform::MixAhead ahead(mixer, platform::mixPeriodFrames(kRate), platform::mixAheadFrames(kRate, request));
    ahead.prime();
    ahead.start(false, nullptr);
    std::vector<int16_t> block(request * 2);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ahead.pull(block.data(), request);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(block.data());
        // The thread refills the ring between two requests, as it does before the device's next.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ahead.stop();
    state.counters["request_ms"] = 1000.0 * static_cast<double>(request) / kRate;
    state.counters["self_mixed"] = static_cast<double>(ahead.selfMixedRequests());
    state.counters["short"] = static_cast<double>(ahead.shortRequests());
}
BENCHMARK(DeviceRequest)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The whole audio path's processor time against the mix's own: the mixing thread and a device
// taking a request every request's length, in real time, with the game's effects and song (range
// as MixOnePeriod's). Counter "cpu_share" is the process's processor time over the seconds played
// (0.01: 1% of one core), beside MixOnePeriod's "share_of_period" for the mix alone; the rest is
// waking the threads.
void AudioPathInRealTime(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const bool song = state.range(1) != 0;
    platform::Mixer mixer(kRate);
    playVoices(mixer, voices, 1);
    std::unique_ptr<platform::MidiSynth> synth;
    if (song && !playGameSong(state, mixer, synth)) return;
    const size_t request = platform::deviceBufferFrames(kRate);
    platform::MixAhead ahead(mixer, platform::mixPeriodFrames(kRate), platform::mixAheadFrames(kRate, request));
    ahead.prime();
    ahead.start(false, nullptr);
    std::vector<int16_t> block(request * 2);
    const auto step = std::chrono::duration<double>(static_cast<double>(request) / kRate);
    double cpu = 0.0, played = 0.0;
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        // Half a second of requests, each at its time.
        const auto start = std::chrono::steady_clock::now();
        const int requests = static_cast<int>(0.5 * kRate / request);
        for (int i = 0; i < requests; ++i) {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(step * i));
            ahead.pull(block.data(), request);
        }
        getrusage(RUSAGE_SELF, &after);
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        cpu += seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
        played += requests * static_cast<double>(request) / kRate;
    }
    ahead.stop();
    if (synth) synth->stop();
    mixer.setStream(nullptr);
    state.counters["cpu_share"] = played > 0 ? cpu / played : 0.0;
    state.counters["self_mixed"] = static_cast<double>(ahead.selfMixedRequests());
}
BENCHMARK(AudioPathInRealTime)
    ->ArgNames({"effects", "song"})
    ->Args({16, 0})
    ->Args({8, 1})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
