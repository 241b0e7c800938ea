// General MIDI songs through FluidSynth with Debian's TimGM6mb instrument bank, rendered by the
// mixer's audio thread; the player is driven by the rendered samples, so the song's clock is the
// audio clock. The bank (megabytes of samples) loads on a thread of its own while the game starts;
// the first song waits for it, and the mixer hears silence from the synth until then.
#include <fluidsynth.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioBackends.h"

namespace platform {
namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kChunk = 512;
// The synthesiser's output level. At FluidSynth's own default (0.2) the instrument bank's songs
// sat 30 dB and more under full scale; at this level the game's loudest songs at full music
// volume peak as high as the sound effects at full sound volume (about -1.5 dBFS), still short of
// clipping. A song's peaks stand far above its average, so matching the effects' average would
// clip.
constexpr double kGain = 0.9;
// Frames of a block rendered only to be dropped: FluidSynth reads a song's file, and lets go of
// silenced voices, on its next rendered block.
constexpr int kScratchFrames = 64;

// FluidSynth's error lines go to standard error, except while a load check on this thread
// collects them as the reason a song is refused.
thread_local std::string* collectedErrors = nullptr;

void logError(int, const char* message, void*) {
    if (collectedErrors) {
        if (!collectedErrors->empty()) *collectedErrors += "; ";
        *collectedErrors += message ? message : "";
        return;
    }
    std::fprintf(stderr, "fluidsynth: error: %s\n", message ? message : "");
}

// FluidSynth settings at `sampleRate` and `gain` whose player keeps time by rendered samples.
fluid_settings_t* newSettings(uint32_t sampleRate, double gain) {
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", static_cast<double>(sampleRate));
    fluid_settings_setnum(settings, "synth.gain", gain);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    return settings;
}

class FluidMidiSynth : public MidiSynth {
public:
    ~FluidMidiSynth() override {
        if (loader_.joinable()) loader_.join();
        if (player_) delete_fluid_player(player_);
        if (synth_) delete_fluid_synth(synth_);
        if (settings_) delete_fluid_settings(settings_);
        if (probeSynth_) delete_fluid_synth(probeSynth_);
        if (probeSettings_) delete_fluid_settings(probeSettings_);
    }

    bool start(uint32_t sampleRate) {
        // FluidSynth's own chatter stays out of the game's output; errors still print.
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        fluid_set_log_function(FLUID_ERR, logError, nullptr);
        settings_ = newSettings(sampleRate, kGain);
        if (!settings_) return false;
        synth_ = new_fluid_synth(settings_);
        if (!synth_) return false;
        // A missing or foreign file is refused at once, as before; only reading the samples waits.
        if (!fluid_is_soundfont(kSoundFont)) {
            std::fprintf(stderr, "audio: instrument bank %s did not load\n", kSoundFont);
            return false;
        }
        // The load check's own synthesiser: no instruments, a few voices, never heard.
        probeSettings_ = newSettings(sampleRate, 0.0);
        if (!probeSettings_) return false;
        fluid_settings_setint(probeSettings_, "synth.polyphony", 16);
        fluid_settings_setint(probeSettings_, "synth.reverb.active", 0);
        fluid_settings_setint(probeSettings_, "synth.chorus.active", 0);
        probeSynth_ = new_fluid_synth(probeSettings_);
        if (!probeSynth_) return false;
        left_.resize(kChunk);
        right_.resize(kChunk);
        loader_ = std::thread([this] {
            bankLoaded_ = fluid_synth_sfload(synth_, kSoundFont, 1) != FLUID_FAILED;
            if (!bankLoaded_) std::fprintf(stderr, "audio: instrument bank %s did not load\n", kSoundFont);
            loaderDone_ = true;
        });
        return true;
    }

    bool play(const uint8_t* data, size_t size, std::string* why) override {
        std::string reason;
        const bool loads = loadsCleanly(data, size, reason);
        if (loader_.joinable()) loader_.join();
        if (loads && !bankLoaded_) {
            if (why) *why = "the instrument bank did not load";
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        dropPlayer();
        endNotice_ = false;
        silence();
        if (!loads) {
            if (why) *why = reason;
            return false;
        }
        player_ = new_fluid_player(synth_);
        // The player keeps its own copy of the bytes.
        if (!player_ || fluid_player_add_mem(player_, data, size) != FLUID_OK || fluid_player_play(player_) != FLUID_OK) {
            dropPlayer();
            if (why) *why = "the player did not start";
            return false;
        }
        active_ = true;
        return true;
    }

    void stop() override {
        if (loader_.joinable()) loader_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        dropPlayer();
        endNotice_ = false;
        silence();
    }

    bool takeEndNotice() override { return endNotice_.exchange(false); }

    void render(float* stereo, int frames) override {
        // Nothing plays before the bank is in: the synth adds silence.
        if (!loaderDone_) return;
        std::lock_guard<std::mutex> lock(mutex_);
        for (int done = 0; done < frames;) {
            const int n = frames - done < kChunk ? frames - done : kChunk;
            fluid_synth_write_float(synth_, n, left_.data(), 0, 1, right_.data(), 0, 1);
            float* out = stereo + static_cast<size_t>(done) * 2;
            for (int i = 0; i < n; ++i) {
                out[i * 2] += left_[i];
                out[i * 2 + 1] += right_[i];
            }
            done += n;
        }
        if (active_ && player_ && reachedEnd()) {
            active_ = false;
            endNotice_ = true;
        }
    }

private:
    // FluidSynth reads a song's file only when its player first renders, and a file it cannot
    // read (time-code timing, fewer tracks than announced, damaged events) simply ends there, at
    // once and without a word. The check plays the file on the silent synthesiser for one block
    // and refuses it when it ended in that block, collecting FluidSynth's reason.
    bool loadsCleanly(const uint8_t* data, size_t size, std::string& why) {
        if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0) {
            why = "not a Standard MIDI File";
            return false;
        }
        fluid_synth_system_reset(probeSynth_);
        fluid_player_t* probe = new_fluid_player(probeSynth_);
        if (!probe) {
            why = "no player";
            return false;
        }
        collectedErrors = &why;
        bool ok = fluid_player_add_mem(probe, data, size) == FLUID_OK && fluid_player_play(probe) == FLUID_OK;
        if (ok) {
            fluid_synth_write_float(probeSynth_, kScratchFrames, scratchLeft_, 0, 1, scratchRight_, 0, 1);
            ok = fluid_player_get_status(probe) == FLUID_PLAYER_PLAYING;
        }
        collectedErrors = nullptr;
        fluid_player_stop(probe);
        delete_fluid_player(probe);
        if (!ok && why.empty()) why = "the song ended as it started";
        return ok;
    }

    // Every voice off at once, then the controllers and the reverb and chorus reset, so no tail
    // of the last song outlasts it. A reset alone lets the voices ring out into the freshly
    // emptied reverb; the silenced voices leave only after a rendered block, which is dropped.
    void silence() {
        fluid_synth_all_sounds_off(synth_, -1);
        fluid_synth_write_float(synth_, kScratchFrames, scratchLeft_, 0, 1, scratchRight_, 0, 1);
        fluid_synth_system_reset(synth_);
    }

    // The player keeps counting ticks after the last event; that tick is the song's end.
    bool reachedEnd() {
        if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE) return true;
        const int total = fluid_player_get_total_ticks(player_);
        return total > 0 && fluid_player_get_current_tick(player_) >= total;
    }

    void dropPlayer() {
        active_ = false;
        if (!player_) return;
        fluid_player_stop(player_);
        delete_fluid_player(player_);
        player_ = nullptr;
    }

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    fluid_settings_t* probeSettings_ = nullptr;
    fluid_synth_t* probeSynth_ = nullptr;
    // Blocks rendered only to be dropped (the load check, the silencing).
    float scratchLeft_[kScratchFrames] = {};
    float scratchRight_[kScratchFrames] = {};
    std::mutex mutex_;
    bool active_ = false;
    std::atomic<bool> endNotice_{false};
    std::vector<float> left_;
    std::vector<float> right_;
    std::thread loader_;
    std::atomic<bool> loaderDone_{false};
    std::atomic<bool> bankLoaded_{false};
};

}  // namespace

std::unique_ptr<MidiSynth> createFluidSynth(uint32_t sampleRate) {
    auto synth = std::make_unique<FluidMidiSynth>();
    if (!synth->start(sampleRate)) return nullptr;
    return synth;
}

}  // namespace platform
