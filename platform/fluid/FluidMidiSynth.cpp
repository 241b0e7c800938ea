// General MIDI songs through FluidSynth with Debian's TimGM6mb instrument bank, rendered by the
// mixer's audio thread; the player is driven by the rendered samples, so the song's clock is the
// audio clock. The bank (megabytes of samples) loads on a thread of its own while the game starts;
// the first song waits for it, and the mixer hears silence from the synth until then.
#include <fluidsynth.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioBackends.h"

namespace platform {
namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kChunk = 512;

class FluidMidiSynth : public MidiSynth {
public:
    ~FluidMidiSynth() override {
        if (loader_.joinable()) loader_.join();
        if (player_) delete_fluid_player(player_);
        if (synth_) delete_fluid_synth(synth_);
        if (settings_) delete_fluid_settings(settings_);
    }

    bool start(uint32_t sampleRate) {
        // FluidSynth's own chatter stays out of the game's output; errors still print.
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        settings_ = new_fluid_settings();
        if (!settings_) return false;
        fluid_settings_setnum(settings_, "synth.sample-rate", static_cast<double>(sampleRate));
        fluid_settings_setstr(settings_, "player.timing-source", "sample");
        synth_ = new_fluid_synth(settings_);
        if (!synth_) return false;
        // A missing or foreign file is refused at once, as before; only reading the samples waits.
        if (!fluid_is_soundfont(kSoundFont)) {
            std::fprintf(stderr, "audio: instrument bank %s did not load\n", kSoundFont);
            return false;
        }
        left_.resize(kChunk);
        right_.resize(kChunk);
        loader_ = std::thread([this] {
            bankLoaded_ = fluid_synth_sfload(synth_, kSoundFont, 1) != FLUID_FAILED;
            if (!bankLoaded_) std::fprintf(stderr, "audio: instrument bank %s did not load\n", kSoundFont);
            loaderDone_ = true;
        });
        return true;
    }

    bool play(const uint8_t* data, size_t size) override {
        if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0) return false;
        if (loader_.joinable()) loader_.join();
        if (!bankLoaded_) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        dropPlayer();
        endNotice_ = false;
        fluid_synth_system_reset(synth_);
        player_ = new_fluid_player(synth_);
        if (!player_) return false;
        // The player keeps its own copy of the bytes.
        if (fluid_player_add_mem(player_, data, size) != FLUID_OK || fluid_player_play(player_) != FLUID_OK) {
            dropPlayer();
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
        fluid_synth_all_sounds_off(synth_, -1);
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
