// General MIDI songs through FluidSynth with Debian's TimGM6mb instrument bank, rendered ahead of the
// device on the music thread (MusicAhead); the player is driven by the rendered samples, so the
// song's clock is the audio clock. The game's thread checks a song and hands it over through a
// lock-free queue; the synth itself is touched only by the side that holds MusicAhead's flag (the
// music thread, or the mixing side rendering a new song's first frames, never both at once), so the
// game never waits on it. FluidSynth itself (bound at run time) and the bank (megabytes of samples)
// load on a thread of their own once the game's first frame is shown (or at the first song, should
// it come sooner); the first song waits for them, and the mix hears silence from the synth until then.
#include "platform/fluid/FluidMidiSynth.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioBackends.h"
#include "platform/audio/MusicAhead.h"
#include "platform/audio/SongTake.h"
#include "platform/audio/SpscQueue.h"
#include "platform/process/TraceMarks.h"

namespace platform {
namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// One write of the synthesiser for each of the music thread's chunks (2,048 frames at 44.1 kHz).
constexpr int kChunk = 2048;
// The synthesiser's output level. At FluidSynth's own default (0.2) the instrument bank's songs
// sat 30 dB and more under full scale; at this level the game's loudest songs at full music
// volume peak as high as the sound effects at full sound volume (about -1.5 dBFS), still short of
// clipping. A song's peaks stand far above its average, so matching the effects' average would
// clip.
constexpr double kGain = 0.9;
// Frames of a block rendered only to be dropped: FluidSynth reads a song's file, and lets go of
// silenced voices, on its next rendered block.
constexpr int kScratchFrames = 64;
// A song played through is kept as rendered, with this much of its tail, up to this long, and
// copied at its later plays (a looping song's every turn after the first): the synthesiser, the
// bulk of the music's cost, then rests. The longest of the game's songs is 74 s.
constexpr double kTakeTailSeconds = 1.0;
constexpr double kMostTakeSeconds = 90.0;
// Song changes in flight to the mixing thread. Each one replaces the song before it, so when
// the queue is full only the newest change waits on the game's side.
constexpr size_t kQueuedSongs = 8;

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
fluid_settings_t* newSettings(const FluidApi& fl, uint32_t sampleRate, double gain) {
    fluid_settings_t* settings = fl.newSettings();
    if (!settings) return nullptr;
    fl.settingsSetNum(settings, "synth.sample-rate", static_cast<double>(sampleRate));
    fl.settingsSetNum(settings, "synth.gain", gain);
    fl.settingsSetStr(settings, "player.timing-source", "sample");
    return settings;
}

// A SoundFont is a RIFF file of form "sfbk". Checked without FluidSynth, so that a missing or
// foreign bank is refused at once, before the library is even loaded.
bool looksLikeSoundFont(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    unsigned char header[12] = {};
    const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    return read && std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "sfbk", 4) == 0;
}

class FluidMidiSynth : public MidiSynth {
public:
    FluidMidiSynth(uint32_t sampleRate, FluidApiSource source)
        : sampleRate_(sampleRate),
          source_(source),
          take_(static_cast<size_t>(kMostTakeSeconds * sampleRate), static_cast<size_t>(kTakeTailSeconds * sampleRate)) {}

    ~FluidMidiSynth() override {
        if (loader_.joinable()) loader_.join();
        if (!fl_) return;
        if (player_) fl_->deletePlayer(player_);
        if (synth_) fl_->deleteSynth(synth_);
        if (settings_) fl_->deleteSettings(settings_);
        if (probeSynth_) fl_->deleteSynth(probeSynth_);
        if (probeSettings_) fl_->deleteSettings(probeSettings_);
    }

    void start() {
        left_.resize(kChunk);
        right_.resize(kChunk);
    }

    // On the game's thread.
    void beginLoading() override {
        if (loadBegun_) return;
        loadBegun_ = true;
        loader_ = std::thread([this] { load(); });
    }

    bool play(const uint8_t* data, size_t size, std::string* why) override {
        beginLoading();
        if (loader_.joinable()) loader_.join();
        if (!ready_) {
            if (why) *why = failure_;
            return false;
        }
        std::string reason;
        if (!loadsCleanly(data, size, reason)) {
            if (traceMarksOn()) traceMark("audio-song-refused", static_cast<long>(size));
            // The refused song still stops the one before it, as a start would.
            handOver(SongChange{nextSong(), nullptr});
            if (why) *why = reason;
            return false;
        }
        handOver(SongChange{nextSong(), std::make_shared<std::vector<uint8_t>>(data, data + size)});
        return true;
    }

    void stop() override {
        // Nothing was loaded, so nothing plays: a stop (at exit, say) starts no load to wait for.
        if (!loadBegun_) return;
        if (loader_.joinable()) loader_.join();
        if (!ready_) return;
        handOver(SongChange{nextSong(), nullptr});
    }

    bool takeEndNotice() override {
        handOverWaiting();
        const uint32_t ended = endedSong_.load(std::memory_order_acquire);
        if (ended != song_ || ended == noticedSong_) return false;
        noticedSong_ = ended;
        return true;
    }

    bool startFailed() const override { return loaderDone_ && !ready_; }

    void render(float* stereo, int frames) override {
        // Nothing plays before the library and the bank are in: the synth adds silence.
        endedInRender_ = false;
        if (!ready_) return;
        SongChange change;
        while (changes_.pop(change)) apply(change);
        if (replaying_) {
            take_.mixInto(stereo, replayedTo_, static_cast<size_t>(frames));
            replayedTo_ += static_cast<size_t>(frames);
            if (active_ && replayedTo_ >= take_.endFrame()) {
                active_ = false;
                endedInRender_ = true;
                endedSong_.store(playing_, std::memory_order_release);
            }
            return;
        }
        for (int done = 0; done < frames;) {
            const int n = frames - done < kChunk ? frames - done : kChunk;
            fl_->synthWriteFloat(synth_, n, left_.data(), 0, 1, right_.data(), 0, 1);
            float* out = stereo + static_cast<size_t>(done) * 2;
            for (int i = 0; i < n; ++i) {
                out[i * 2] += left_[i];
                out[i * 2 + 1] += right_[i];
            }
            take_.add(left_.data(), right_.data(), static_cast<size_t>(n));
            done += n;
        }
        if (active_ && player_ && reachedEnd()) {
            active_ = false;
            endedInRender_ = true;
            endedSong_.store(playing_, std::memory_order_release);
            take_.markEnd();
        }
    }

    bool endedInLastRender() const override { return endedInRender_; }

private:
    // A song to start (its bytes) or, without bytes, silence; numbered by the game's count.
    struct SongChange {
        uint32_t song = 0;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
    };

    // On the game's thread.
    uint32_t nextSong() {
        // 0 stands for no song at all.
        if (++song_ == 0) ++song_;
        return song_;
    }

    void handOver(SongChange change) {
        handOverWaiting();
        if (waiting_.song == 0 && changes_.push(change)) return;
        waiting_ = std::move(change);
        handOverWaiting();
    }

    void handOverWaiting() {
        if (waiting_.song != 0 && changes_.push(waiting_)) waiting_ = SongChange{};
    }

    // On the side that holds the mixer.
    void apply(const SongChange& change) {
        dropPlayer();
        take_.close();
        replaying_ = false;
        silence();
        if (!change.bytes) return;
        // Every song starts from a silenced, reset synthesiser, so one played through before is
        // its own frames again.
        if (take_.holds(*change.bytes)) {
            replaying_ = true;
            replayedTo_ = 0;
            playing_ = change.song;
            active_ = true;
            // Marked (1: copied, 0: synthesised) to follow a looping song's turns.
            if (traceMarksOn()) traceMark("audio-song-start", 1);
            return;
        }
        take_.begin(change.bytes);
        player_ = fl_->newPlayer(synth_);
        // The player keeps its own copy of the bytes.
        if (!player_ || fl_->playerAddMem(player_, change.bytes->data(), change.bytes->size()) != FLUID_OK ||
            fl_->playerPlay(player_) != FLUID_OK) {
            dropPlayer();
            take_.drop();
            std::fprintf(stderr, "audio: a song did not start: FluidSynth's player refused it\n");
            // Told as ended, so the game goes on to what follows the song.
            endedInRender_ = true;
            endedSong_.store(change.song, std::memory_order_release);
            return;
        }
        playing_ = change.song;
        active_ = true;
        if (traceMarksOn()) traceMark("audio-song-start", 0);
    }

    // On the loader thread: the library, both synthesisers, then the bank. A step that fails
    // leaves the synthesiser refusing every song, its reason said once.
    void load() {
        std::string why;
        const FluidApi* fl = source_(&why);
        if (!fl) return fail("FluidSynth (" + std::string(kFluidLibrary) + ") could not be loaded: " + why);
        fl_ = fl;
        // FluidSynth prepares the bank's samples in OpenMP parallel loops, whose worker threads
        // spin while they wait: on a machine of two cores they took a core from the game's
        // start-up. The bank loads on this thread alone, beside the game, as nothing waits for it.
        if (fl_->setParallelThreads) fl_->setParallelThreads(1);
        // FluidSynth's own chatter stays out of the game's output; errors still print.
        fl_->setLogFunction(FLUID_WARN, nullptr, nullptr);
        fl_->setLogFunction(FLUID_INFO, nullptr, nullptr);
        fl_->setLogFunction(FLUID_DBG, nullptr, nullptr);
        fl_->setLogFunction(FLUID_ERR, logError, nullptr);
        settings_ = newSettings(*fl_, sampleRate_, kGain);
        synth_ = settings_ ? fl_->newSynth(settings_) : nullptr;
        if (!synth_) return fail("FluidSynth made no synthesiser");
        // The load check's own synthesiser: no instruments, a few voices, never heard.
        probeSettings_ = newSettings(*fl_, sampleRate_, 0.0);
        if (probeSettings_) {
            fl_->settingsSetInt(probeSettings_, "synth.polyphony", 16);
            fl_->settingsSetInt(probeSettings_, "synth.reverb.active", 0);
            fl_->settingsSetInt(probeSettings_, "synth.chorus.active", 0);
            probeSynth_ = fl_->newSynth(probeSettings_);
        }
        if (!probeSynth_) return fail("FluidSynth made no synthesiser for the songs' load check");
        if (fl_->synthSfload(synth_, kSoundFont, 1) == FLUID_FAILED)
            return fail("the instrument bank " + std::string(kSoundFont) + " did not load");
        ready_ = true;
        loaderDone_ = true;
    }

    void fail(const std::string& why) {
        failure_ = "the synthesiser did not start: " + why;
        std::fprintf(stderr, "audio: no music: %s\n", why.c_str());
        loaderDone_ = true;
    }

    // FluidSynth reads a song's file only when its player first renders, and a file it cannot
    // read (time-code timing, fewer tracks than announced, damaged events) simply ends there, at
    // once and without a word. The check plays the file on the silent synthesiser for one block
    // and refuses it when it ended in that block, collecting FluidSynth's reason.
    bool loadsCleanly(const uint8_t* data, size_t size, std::string& why) {
        if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0) {
            why = "not a Standard MIDI File";
            return false;
        }
        fl_->synthSystemReset(probeSynth_);
        fluid_player_t* probe = fl_->newPlayer(probeSynth_);
        if (!probe) {
            why = "no player";
            return false;
        }
        collectedErrors = &why;
        bool ok = fl_->playerAddMem(probe, data, size) == FLUID_OK && fl_->playerPlay(probe) == FLUID_OK;
        if (ok) {
            fl_->synthWriteFloat(probeSynth_, kScratchFrames, scratchLeft_, 0, 1, scratchRight_, 0, 1);
            ok = fl_->playerGetStatus(probe) == FLUID_PLAYER_PLAYING;
        }
        collectedErrors = nullptr;
        fl_->playerStop(probe);
        fl_->deletePlayer(probe);
        if (!ok && why.empty()) why = "the song ended as it started";
        return ok;
    }

    // Every voice off at once, then the controllers and the reverb and chorus reset, so no tail
    // of the last song outlasts it. A reset alone lets the voices ring out into the freshly
    // emptied reverb; the silenced voices leave only after a rendered block, which is dropped.
    void silence() {
        fl_->synthAllSoundsOff(synth_, -1);
        fl_->synthWriteFloat(synth_, kScratchFrames, scratchLeft_, 0, 1, scratchRight_, 0, 1);
        fl_->synthSystemReset(synth_);
    }

    // The player keeps counting ticks after the last event; that tick is the song's end.
    bool reachedEnd() {
        if (fl_->playerGetStatus(player_) == FLUID_PLAYER_DONE) return true;
        const int total = fl_->playerGetTotalTicks(player_);
        return total > 0 && fl_->playerGetCurrentTick(player_) >= total;
    }

    void dropPlayer() {
        active_ = false;
        if (!player_) return;
        fl_->playerStop(player_);
        fl_->deletePlayer(player_);
        player_ = nullptr;
    }

    const uint32_t sampleRate_;
    const FluidApiSource source_;
    // Written by the loader thread; read by others only after loaderDone_ or the loader's join.
    const FluidApi* fl_ = nullptr;
    std::string failure_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    fluid_settings_t* probeSettings_ = nullptr;
    fluid_synth_t* probeSynth_ = nullptr;
    // Blocks rendered only to be dropped (the load check, the silencing).
    float scratchLeft_[kScratchFrames] = {};
    float scratchRight_[kScratchFrames] = {};
    // The game's side: the last song change it made, the one whose end it last took, and a
    // change that found the queue full.
    uint32_t song_ = 0;
    uint32_t noticedSong_ = 0;
    SongChange waiting_;
    SpscQueue<SongChange> changes_{kQueuedSongs};
    // The mixing side: the song its player plays; published: the last song that ran to its end.
    uint32_t playing_ = 0;
    bool active_ = false;
    bool endedInRender_ = false;
    std::atomic<uint32_t> endedSong_{0};
    std::vector<float> left_;
    std::vector<float> right_;
    // The mixing side: the song played through last, and where a play copied from it has reached.
    SongTake take_;
    bool replaying_ = false;
    size_t replayedTo_ = 0;
    std::thread loader_;
    bool loadBegun_ = false;
    std::atomic<bool> loaderDone_{false};
    // Everything loaded: songs can play.
    std::atomic<bool> ready_{false};
};

}  // namespace

std::unique_ptr<MidiSynth> createFluidSynthFrom(uint32_t sampleRate, FluidApiSource source) {
    if (!looksLikeSoundFont(kSoundFont)) {
        std::fprintf(stderr, "audio: instrument bank %s did not load\n", kSoundFont);
        return nullptr;
    }
    auto synth = std::make_unique<FluidMidiSynth>(sampleRate, source);
    synth->start();
    return synth;
}

std::unique_ptr<MidiSynth> createFluidSynth(uint32_t sampleRate) {
    return renderMusicAhead(createFluidSynthFrom(sampleRate, &fluidApi), sampleRate);
}

}  // namespace platform
