// Music rendered ahead on a thread of its own: the song reaches the mix without a skip or a gap
// however often (or never) the thread is scheduled, a song change or a stop is heard at the next
// request however much of the old song is in the ring, a song's end is told when it is heard, and a
// chunk the thread stalls in leaves the song silent for that request without a wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/MusicAhead.h"

namespace {

using platform::MusicAhead;

constexpr size_t kChunk = 64;
constexpr size_t kAhead = 512;
constexpr int kRequest = 100;

// Stands in for the synthesiser: the left channel carries the song's number, the right the frame's
// place in the song, so the test sees which song it hears and whether a frame was skipped or played
// twice. Song changes are handed over as the real one's are, applied at the next render.
class CountingSynth : public platform::MidiSynth {
public:
    explicit CountingSynth(size_t songFrames) : songFrames_(songFrames) {}

    bool play(const uint8_t*, size_t, std::string*) override {
        pending_.store(++issued_, std::memory_order_release);
        return true;
    }
    void stop() override {
        ++issued_;
        pending_.store(kStopped, std::memory_order_release);
    }
    bool takeEndNotice() override {
        const uint32_t ended = ended_.load(std::memory_order_acquire);
        if (ended == 0 || ended != issued_ || ended == noticed_) return false;
        noticed_ = ended;
        return true;
    }
    bool startFailed() const override { return false; }
    bool endedInLastRender() const override { return endedInRender_; }

    void render(float* stereo, int frames) override {
        if (stall.load() && std::this_thread::get_id() != mixingSide) {
            stalled = true;
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        endedInRender_ = false;
        const uint32_t change = pending_.exchange(0, std::memory_order_acq_rel);
        if (change == kStopped) song_ = 0;
        if (change != 0 && change != kStopped) {
            song_ = change;
            place_ = 0;
        }
        for (int i = 0; i < frames; ++i) {
            if (song_ != 0 && place_ < songFrames_) {
                stereo[i * 2] += static_cast<float>(song_);
                stereo[i * 2 + 1] += static_cast<float>(place_++);
                if (place_ == songFrames_) {
                    endedInRender_ = true;
                    ended_.store(song_, std::memory_order_release);
                }
            }
        }
        rendered += static_cast<size_t>(frames);
    }

    std::thread::id mixingSide = std::this_thread::get_id();
    std::atomic<bool> stall{false}, stalled{false}, release{false};
    std::atomic<size_t> rendered{0};

private:
    static constexpr uint32_t kStopped = 0xFFFFFFFFu;
    const size_t songFrames_;
    // The game's side.
    uint32_t issued_ = 0;
    uint32_t noticed_ = 0;
    std::atomic<uint32_t> pending_{0};
    // The rendering side.
    uint32_t song_ = 0;
    size_t place_ = 0;
    bool endedInRender_ = false;
    std::atomic<uint32_t> ended_{0};
};

struct Heard {
    std::vector<float> song;
    std::vector<float> place;
};

// The mixing side's request of `frames`, split into what song and place each frame carried.
Heard request(MusicAhead& music, int frames) {
    std::vector<float> stereo(static_cast<size_t>(frames) * 2, 0.0f);
    music.render(stereo.data(), frames);
    Heard h;
    for (int i = 0; i < frames; ++i) {
        h.song.push_back(stereo[i * 2]);
        h.place.push_back(stereo[i * 2 + 1]);
    }
    return h;
}

const uint8_t kSong[] = {'M', 'T', 'h', 'd'};

TEST(MusicAhead, TheSongGoesOnWithoutASkipHoweverOftenTheThreadRuns) {
    struct Case {
        const char* name;
        int stepEvery;  // requests between the thread's steps; 0: never scheduled
        bool selfRendered;
    };
    const Case cases[] = {
        {"a step at every request", 1, false},
        {"a step now and then", 7, true},
        {"the thread starved for good", 0, true},
    };
    for (const Case& c : cases) {
        auto owned = std::make_unique<CountingSynth>(1u << 20);
        MusicAhead music(std::move(owned), kChunk, kAhead);
        music.startManual();
        ASSERT_TRUE(music.play(kSong, sizeof kSong, nullptr));
        music.step();
        float expected = 0.0f;
        bool continuous = true;
        for (int r = 0; r < 200; ++r) {
            if (c.stepEvery && r % c.stepEvery == 0) music.step();
            const Heard h = request(music, kRequest);
            for (int i = 0; i < kRequest; ++i) {
                continuous = continuous && h.song[i] == 1.0f && h.place[i] == expected;
                expected += 1.0f;
            }
        }
        EXPECT_TRUE(continuous) << c.name << ": a frame skipped, repeated or silent";
        EXPECT_EQ(music.silentRequests(), 0u) << c.name;
        EXPECT_EQ(music.selfRenderedRequests() > 0, c.selfRendered) << c.name;
    }
}

TEST(MusicAhead, AChangeIsHeardAtTheNextRequestWithTheRingFullOfTheOldSong) {
    struct Case {
        const char* name;
        bool stop;
        bool stepAfter;  // the thread runs between the change and the request
    };
    const Case cases[] = {
        {"a new song, the thread not yet run", false, false},
        {"a new song, the thread run", false, true},
        {"a stop, the thread not yet run", true, false},
        {"a stop, the thread run", true, true},
    };
    for (const Case& c : cases) {
        MusicAhead music(std::make_unique<CountingSynth>(1u << 20), kChunk, kAhead);
        music.startManual();
        music.play(kSong, sizeof kSong, nullptr);
        music.step();
        request(music, kRequest);
        if (c.stop)
            music.stop();
        else
            music.play(kSong, sizeof kSong, nullptr);
        if (c.stepAfter) music.step();
        bool fresh = true;
        float expected = 0.0f;
        for (int r = 0; r < 3; ++r) {
            const Heard h = request(music, kRequest);
            for (int i = 0; i < kRequest; ++i) {
                if (c.stop)
                    fresh = fresh && h.song[i] == 0.0f && h.place[i] == 0.0f;
                else
                    fresh = fresh && h.song[i] == 2.0f && h.place[i] == expected;
                expected += 1.0f;
            }
            music.step();
        }
        EXPECT_TRUE(fresh) << c.name << ": the old song was heard after the change, or the new one not from its start";
    }
}

TEST(MusicAhead, ASongsEndIsToldWhenHeardNotWhenRendered) {
    constexpr size_t kSongFrames = 300;
    constexpr int kSmall = 20;
    MusicAhead music(std::make_unique<CountingSynth>(kSongFrames), kChunk, kAhead);
    music.startManual();
    music.play(kSong, sizeof kSong, nullptr);
    EXPECT_FALSE(music.endAhead());
    // The whole song is in the ring, rendered ahead: its end is in sight of an output writing far
    // ahead until the mix has taken it.
    music.step();
    size_t heard = 0;
    bool early = false;
    bool endInSight = true;
    while (heard < kSongFrames) {
        early = early || music.takeEndNotice();
        endInSight = endInSight && music.endAhead();
        request(music, kSmall);
        heard += kSmall;
    }
    EXPECT_FALSE(early) << "told before the last frame was heard";
    EXPECT_TRUE(endInSight);
    // Told within the chunk that holds the end.
    bool told = false;
    while (!told && heard < kSongFrames + kChunk + kSmall) {
        told = music.takeEndNotice();
        request(music, kSmall);
        heard += kSmall;
    }
    EXPECT_TRUE(told);
    EXPECT_FALSE(music.endAhead()) << "taken";
    EXPECT_FALSE(music.takeEndNotice()) << "told twice";
    // A song changed before its end was heard is never told as ended.
    music.play(kSong, sizeof kSong, nullptr);
    music.step();
    music.play(kSong, sizeof kSong, nullptr);
    for (int r = 0; r < 2; ++r) request(music, kRequest);
    EXPECT_FALSE(music.takeEndNotice()) << "the replaced song's end was told";
}

// A step fills the ring and answers what it rendered: all of a fresh ring, nothing of a full one,
// and what the mixing side took out since, which is what a caller counting the music's work adds up.
TEST(MusicAhead, AStepAnswersTheFramesItRendered) {
    auto owned = std::make_unique<CountingSynth>(1u << 20);
    CountingSynth& synth = *owned;
    MusicAhead music(std::move(owned), kChunk, kAhead);
    music.startManual();
    music.play(kSong, sizeof kSong, nullptr);
    EXPECT_EQ(music.step(), music.aheadFrames());
    EXPECT_EQ(synth.rendered.load(), music.aheadFrames());
    EXPECT_EQ(music.step(), 0u) << "a full ring took more";
    EXPECT_EQ(synth.rendered.load(), music.aheadFrames());
    request(music, static_cast<int>(3 * kChunk));
    const size_t before = synth.rendered.load();
    const size_t answered = music.step();
    EXPECT_GT(answered, 0u) << "what was heard was not refilled";
    EXPECT_EQ(answered, synth.rendered.load() - before);
}

// The mixing side never waits for a chunk the thread is in the middle of: the song is silent for
// the rest of the request (it returns while the chunk is still held), and the next
// request after the chunk goes on where the song was.
TEST(MusicAhead, AChunkInProgressLeavesTheSongSilentWithoutWaiting) {
    auto owned = std::make_unique<CountingSynth>(1u << 20);
    CountingSynth& synth = *owned;
    MusicAhead music(std::move(owned), kChunk, kAhead);
    music.play(kSong, sizeof kSong, nullptr);
    music.start();
    // The thread's first fill: a guard of 20 s, not a measure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (synth.rendered.load() < kAhead && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(synth.rendered.load(), kAhead) << "the thread never filled the ring";
    synth.stall = true;
    // Down past half: the thread is woken, takes its chunk, and stalls in the middle of it.
    const Heard first = request(music, static_cast<int>(kAhead));
    while (!synth.stalled.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(synth.stalled.load()) << "the thread was never woken";
    const Heard during = request(music, kRequest);
    const size_t beforeRelease = synth.rendered.load();
    synth.release = true;
    bool silent = true;
    for (int i = 0; i < kRequest; ++i) silent = silent && during.song[i] == 0.0f;
    EXPECT_TRUE(silent);
    EXPECT_EQ(music.silentRequests(), 1u);
    // Once the chunk is done the song goes on from the frame after the last heard.
    while (synth.rendered.load() < beforeRelease + kChunk && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const Heard after = request(music, 1);
    EXPECT_EQ(after.song[0], 1.0f);
    EXPECT_EQ(after.place[0], first.place.back() + 1.0f);
}

}  // namespace
