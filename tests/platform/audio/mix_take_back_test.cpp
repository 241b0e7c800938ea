// Taking back what was mixed far ahead: the frames mixed again from a call's start are the ones the
// mix made there before (the limiter's state and the stream's frames restored), the game's commands
// land at the join, a take-back is refused once anything but the stream has sounded, and the
// stream's end in sight asks for one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/audio_fixtures.h"

namespace {

using platform::Mixer;
using platform::PcmSamples;

constexpr uint32_t kRate = 44100;
constexpr int kCall = 256;

// A stream that never repeats and renders each frame once: a frame rendered again would show as
// a step in the counter. `loud` takes it past full scale, so the limiter's state carries across
// calls.
class CountingStream : public platform::MixerStream {
public:
    explicit CountingStream(float scale) : scale_(scale) {}
    void render(float* stereo, int frames) override {
        for (int i = 0; i < frames; ++i, ++next_) {
            const float v = scale_ * static_cast<float>((next_ * 7919) % 2000) / 1000.0f - scale_;
            stereo[i * 2] += v;
            stereo[i * 2 + 1] -= v;
        }
    }
    bool endAhead() const override { return endAhead_; }
    uint64_t rendered() const { return next_; }
    void setEndAhead(bool ahead) { endAhead_ = ahead; }

private:
    float scale_;
    uint64_t next_ = 0;
    bool endAhead_ = false;
};

std::vector<int16_t> mixCalls(Mixer& m, int calls) {
    std::vector<int16_t> out(static_cast<size_t>(calls) * kCall * 2);
    for (int c = 0; c < calls; ++c) m.mix(out.data() + static_cast<size_t>(c) * kCall * 2, kCall);
    return out;
}

std::vector<int16_t> tail(const std::vector<int16_t>& v, size_t frames) {
    return std::vector<int16_t>(v.end() - static_cast<std::ptrdiff_t>(frames * 2), v.end());
}

// A mixer with only the counting stream set, that set applied.
struct StreamOnly {
    Mixer m{kRate};
    CountingStream stream{0.3f};
    StreamOnly() {
        m.setStream(&stream);
        mixCalls(m, 1);
    }
    ~StreamOnly() { m.setStream(nullptr); }
};

std::shared_ptr<const PcmSamples> click() {
    return std::make_shared<const PcmSamples>(1, kRate, fixtures::sine(kRate, 1000.0, 12000.0, 2000));
}

TEST(MixTakeBack, FramesMixedAgainAreTheOnesMixedBeforeLimiterAndStreamIncluded) {
    struct Case {
        float scale;          // past 1, the limiter's state carries across calls
        size_t kept;          // frames of history
        size_t calls;         // whole calls taken back of the 2,000 frames asked
    };
    // 2,000 frames asked, to the next call's start: 7 calls; with 1,500 kept (the ring has wrapped
    // many times), only what it still holds: 5.
    const Case cases[] = {{0.3f, kRate / 2, 7}, {1.6f, kRate / 2, 7}, {1.6f, 1500, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.kept);
        Mixer m(kRate);
        CountingStream stream(c.scale);
        m.setStream(&stream);
        mixCalls(m, 8);
        ASSERT_TRUE(m.keepHistory(c.kept));
        const std::vector<int16_t> first = mixCalls(m, 20);
        EXPECT_EQ(m.takeBack(2000), c.calls * kCall);
        const uint64_t rendered = stream.rendered();
        const std::vector<int16_t> again = mixCalls(m, static_cast<int>(c.calls));
        EXPECT_EQ(again, tail(first, c.calls * kCall)) << "the same frames, the limiter where it was";
        EXPECT_EQ(stream.rendered(), rendered) << "the stream's frames came from what was kept";
        // After the frames taken back, the stream goes on from where it was.
        mixCalls(m, 1);
        EXPECT_EQ(stream.rendered(), rendered + kCall);
        EXPECT_FALSE(m.historyIntact()) << "a take-back ends the history";
        m.setStream(nullptr);
    }
}

TEST(MixTakeBack, AGameCommandLandsAtTheJoinAndTheFramesBeforeStay) {
    Mixer quiet(kRate), acted(kRate);
    CountingStream s1(0.3f), s2(0.3f);
    quiet.setStream(&s1);
    acted.setStream(&s2);
    platform::Voice* v1 = quiet.createVoice(click());
    platform::Voice* v2 = acted.createVoice(click());
    mixCalls(quiet, 4);
    mixCalls(acted, 4);
    ASSERT_TRUE(acted.keepHistory(kRate / 2));
    const std::vector<int16_t> ahead = mixCalls(acted, 12);
    // The quiet mixer reaches the same place with the click played there, 4 calls before the end.
    const std::vector<int16_t> before = mixCalls(quiet, 8);
    quiet.play(v1, false);
    const std::vector<int16_t> played = mixCalls(quiet, 4);

    acted.play(v2, false);
    EXPECT_TRUE(acted.commandsPending());
    ASSERT_EQ(acted.takeBack(4 * kCall), size_t{4 * kCall});
    const std::vector<int16_t> rewritten = mixCalls(acted, 4);
    EXPECT_EQ(std::vector<int16_t>(ahead.begin(), ahead.begin() + 8 * kCall * 2), before);
    EXPECT_EQ(rewritten, played) << "the click from the join, over the same music";
    EXPECT_NE(rewritten, tail(ahead, 4 * kCall));
    EXPECT_EQ(acted.status(v2), platform::kVoicePlaying);
    quiet.setStream(nullptr);
    acted.setStream(nullptr);
}

TEST(MixTakeBack, NothingIsTakenBackOnceMoreThanTheStreamSounded) {
    struct Case {
        const char* what;
        void (*act)(Mixer&, platform::Voice*, CountingStream&);
        bool before;  // acted before the history starts (it is then refused)
    };
    const Case cases[] = {
        {"a voice sounding", [](Mixer& m, platform::Voice* v, CountingStream&) { m.play(v, true); }, true},
        {"a command waiting", [](Mixer& m, platform::Voice* v, CountingStream&) { m.setLevel(v, -300); }, true},
        {"a command applied", [](Mixer& m, platform::Voice* v, CountingStream&) {
             m.setLevel(v, -300);
             mixCalls(m, 1);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m(kRate);
        CountingStream stream(0.3f);
        m.setStream(&stream);
        platform::Voice* v = m.createVoice(click());
        mixCalls(m, 2);
        if (c.before) {
            c.act(m, v, stream);
            if (m.status(v)) mixCalls(m, 1);
            EXPECT_FALSE(m.keepHistory(kRate / 2));
            m.setStream(nullptr);
            continue;
        }
        ASSERT_TRUE(m.keepHistory(kRate / 2));
        mixCalls(m, 4);
        c.act(m, v, stream);
        EXPECT_FALSE(m.historyIntact());
        EXPECT_EQ(m.takeBack(3 * kCall), 0u);
        m.setStream(nullptr);
    }
}

// The end in sight keeps what was kept good (nothing but the stream sounded) and asks the output
// to go back to plain writing; no history starts while the end is in sight.
TEST(MixTakeBack, TheStreamsEndInSightAsksForATakeBack) {
    StreamOnly only;
    Mixer& m = only.m;
    CountingStream& stream = only.stream;
    ASSERT_TRUE(m.keepHistory(kRate / 2));
    mixCalls(m, 4);
    EXPECT_FALSE(m.streamEndInSight());
    stream.setEndAhead(true);
    mixCalls(m, 1);
    EXPECT_TRUE(m.streamEndInSight());
    EXPECT_TRUE(m.historyIntact());
    EXPECT_EQ(m.takeBack(2 * kCall), size_t{2 * kCall});
    EXPECT_FALSE(m.streamEndInSight());
    EXPECT_FALSE(m.keepHistory(kRate / 2)) << "begun with the end in sight";
    stream.setEndAhead(false);
    EXPECT_TRUE(m.keepHistory(kRate / 2));
}

TEST(MixTakeBack, AStreamChangedAtTheJoinDropsTheFramesTakenBack) {
    StreamOnly only;
    Mixer& m = only.m;
    const CountingStream& stream = only.stream;
    ASSERT_TRUE(m.keepHistory(kRate / 2));
    mixCalls(m, 10);
    m.streamChanged();
    const uint64_t rendered = stream.rendered();
    ASSERT_EQ(m.takeBack(3 * kCall), size_t{3 * kCall});
    mixCalls(m, 3);
    EXPECT_EQ(stream.rendered(), rendered + 3 * kCall) << "rendered afresh, not the old song's frames";
}

TEST(MixTakeBack, QuietFramesCountFromTheLastCommandOrVoice) {
    Mixer m(kRate);
    platform::Voice* v = m.createVoice(std::make_shared<const PcmSamples>(1, kRate, std::vector<int16_t>(300, 1000)));
    mixCalls(m, 1);
    EXPECT_EQ(m.quietFrames(), uint64_t{kCall}) << "counted from the start of the call that applied the creation";
    mixCalls(m, 3);
    EXPECT_EQ(m.quietFrames(), uint64_t{4 * kCall});
    // 300 frames: sounding in the first two calls, ended in the second.
    m.play(v, false);
    mixCalls(m, 3);
    EXPECT_EQ(m.quietFrames(), uint64_t{kCall});
}

TEST(MixTakeBack, AnArmedWakeCallsOnceAtTheGamesNextCommand) {
    Mixer m(kRate);
    int woken = 0;
    m.setCommandWake([&] { ++woken; });
    platform::Voice* v = m.createVoice(click());
    EXPECT_EQ(woken, 0) << "not asked for";
    m.armCommandWake();
    m.setLevel(v, -100);
    m.setLevel(v, -200);
    EXPECT_EQ(woken, 1);
    m.setCommandWake(nullptr);
}

}  // namespace
