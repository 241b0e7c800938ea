// Songs on the synthesiser, and the fallback worker: one thread per song start, which the main
// thread always stops and joins before another starts or the song goes away.
#include "engine/music/MusicDevice.h"

#include <chrono>

#include "engine/base/Reports.h"
#include "engine/music/Music.h"
#include "platform/Window.h"
#include "platform/audio/AudioBackend.h"

namespace {

// The worker checks for a stop this often.
constexpr auto kWorkerTick = std::chrono::milliseconds(10);

void runWorker(Music* music, std::atomic<Music*>* current, HWND window, double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds < 0 ? 0 : seconds));
    bool told = seconds < 0;
    while (!music->stopRequested()) {
        if (!told && Clock::now() >= end) {
            PostMessageFromThread(window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0);
            told = true;
        }
        std::this_thread::sleep_for(kWorkerTick);
    }
    // Only this song's own current pointer is cleared: a later song may be current by now.
    Music* expected = music;
    current->compare_exchange_strong(expected, nullptr);
    music->setPlaying(false);
}

}  // namespace

MusicDevice::MusicDevice() = default;

MusicDevice::~MusicDevice() { destroy(); }

bool MusicDevice::create(platform::Mixer* mixer) {
    destroy();
    if (!mixer) return false;
    mixer_ = mixer;
    synth_ = platform::createMidiSynth(mixer->outputRate());
    if (synth_)
        mixer_->setStream(synth_.get());
    else
        debugPrint("Music: no synthesiser; songs are timed without sound");
    applyLevel(level_);
    return true;
}

void MusicDevice::beginSynthLoading() {
    if (synth_) synth_->beginLoading();
}

void MusicDevice::detachMixer() {
    if (mixer_) mixer_->setStream(nullptr);
    mixer_ = nullptr;
}

void MusicDevice::destroy() {
    retireWorker();
    detachMixer();
    synth_.reset();
    current_.store(nullptr);
}

int32_t MusicDevice::levelFor(float volume) {
    // Worked in double so decimal volumes such as 0.04 keep their value (-2880).
    const double value = (static_cast<double>(volume) - 1.0) * 3000.0;
    if (!(value >= -2900.0)) return -10000;  // NaN is silent too
    if (value > 1.0e6) return 1000000;
    const int32_t level = static_cast<int32_t>(value);
    return level < -2900 ? -10000 : level;
}

void MusicDevice::applyLevel(int32_t level) {
    level_ = level;
    if (mixer_) mixer_->setStreamLevel(level);
}

bool MusicDevice::playOnSynth(Music& music, std::string* why) {
    retireWorker();
    if (!synth_ || !synth_->play(music.data().data(), music.data().size(), why)) {
        music.setSynthRefused(true);
        // A refused song still stopped the one before it.
        if (synth_ && mixer_) mixer_->streamChanged();
        // A synthesiser that could not start at all is let go: later songs go to the worker at once.
        if (synth_ && synth_->startFailed()) {
            if (mixer_) mixer_->setStream(nullptr);
            synth_.reset();
        }
        current_.store(nullptr);
        return false;
    }
    if (mixer_) mixer_->streamChanged();
    music.setStopRequested(false);
    music.setPlaying(true);
    current_.store(&music);
    return true;
}

void MusicDevice::playOnWorker(Music& music, double seconds, HWND window) {
    retireWorker();
    music.setStopRequested(false);
    music.setPlaying(true);
    current_.store(&music);
    workerMusic_ = &music;
    worker_ = std::thread(runWorker, &music, &current_, window, seconds);
}

void MusicDevice::stop(Music& music) {
    music.setStopRequested(true);
    if (synth_) {
        music.setPlaying(false);
        synth_->stop();
        if (mixer_) mixer_->streamChanged();
    }
    retireWorker();
    current_.store(nullptr);
}

bool MusicDevice::takeEndNotice() { return synth_ && synth_->takeEndNotice(); }

void MusicDevice::forget(Music& music) {
    if (workerMusic_ == &music) retireWorker();
    Music* expected = &music;
    current_.compare_exchange_strong(expected, nullptr);
}

void MusicDevice::retireWorker() {
    if (!worker_.joinable()) return;
    workerMusic_->setStopRequested(true);
    worker_.join();
    workerMusic_ = nullptr;
}
