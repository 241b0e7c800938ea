// Anims: evaluation of plays forward and backward, loops, reports and the ".anm" reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "anim_support.h"
#include "engine/facade/EngineState.h"
#include "engine/anim/Anim.h"
#include "scene_support.h"

namespace {

// The engine `e` and the recording `listener` come from the base fixture.
class AnimTest : public ListeningSceneTest<RecordingListener> {
protected:
    // An engine anim read from the given ".anm" text.
    Anim* animOf(const char* text) {
        // "absent" names no file, so the load gives an anim with no tracks, which the parse then
        // fills from the text.
        Anim* a = e.loadAnim("absent");
        a->parse(reinterpret_cast<const uint8_t*>(text), std::strlen(text), "test");
        return a;
    }
    // Advancing comes before reporting, so the reports for this step are already in the listener
    // when the call returns.
    void frame(float dt) {
        e.state().frameDelta_ = dt;
        e.advanceAnimations();
        e.reportAnimEvents();
    }
    std::string events() const {
        std::string all;
        for (const std::string& ev : listener.events) all += (all.empty() ? "" : ", ") + ev;
        return all;
    }
};

// The layout, as the cases bear out, is the track count and the looping flag, then for each track
// its plug name, its key count and time-value pairs; here posX has keys (0,0) and (1,10).
constexpr const char* kRamp = "1 0 posX 2 0 0 1 10";        // 0 to 10 in one second, once
constexpr const char* kRampLoop = "1 1 posX 2 0 0 1 10";    // the same, looping
// The keys are (0,0), (1,10) and (2,0), giving a length of 2.
constexpr const char* kThreeKeys = "1 0 posX 3 0 0 1 10 2 0";

struct PlayCase {
    const char* name;
    const char* anim;
    float rate;
    float scale;
    std::vector<float> deltas;
    float expectedPosX;
    const char* expectedEvents;
    bool stillAnimated;
};

TEST_F(AnimTest, PlaysEvaluateAsTheTableSays) {
    // Worked rows: a looping 2.5 wraps twice to 0.5, giving 5 and two loop reports. Rate -1 after
    // 0.25 starts at 1 and reaches 0.75, giving 7.5. Looping backward by 1.25 from time 1 wraps
    // -0.25 to 0.75, giving 7.5.
    const PlayCase cases[] = {
        {"a loop of length 1 advanced by 2.5", kRampLoop, 1, 1, {2.5f}, 5.0f, "L0 n, L0 n", true},
        {"part of the way", kRamp, 1, 1, {0.25f}, 2.5f, "", true},
        {"a one-shot reaching its end sets the last key", kRamp, 1, 1, {0.5f, 0.75f}, 10.0f, "F0 n", false},
        {"scale 2 plays twice as fast", kRamp, 1, 2, {0.25f}, 5.0f, "", true},
        {"rate 2 plays twice as fast", kRamp, 2, 1, {0.25f}, 5.0f, "", true},
        {"rate -1 starts at the end and falls", kRamp, -1, 1, {0.25f}, 7.5f, "", true},
        {"rate -1 finishes at the first key", kRamp, -1, 1, {0.25f, 1.0f}, 0.0f, "F0 n", false},
        {"backward play passes the middle key", kThreeKeys, -1, 1, {1.0f}, 10.0f, "", true},
        {"backward looping wraps to the end", kRampLoop, -1, 1, {1.25f}, 7.5f, "L0 n", true},
        {"rate 0 finishes at once without a report", kRamp, 0, 1, {0.5f}, 0.0f, "", false},
    };
    // Each row clears the events and uses a new shape and anim, releasing both at the end, so no
    // plays carry over into the next row.
    for (const PlayCase& c : cases) {
        listener.events.clear();
        Shape* n = e.createShape();
        e.nodeSetName(n, "n");
        Anim* a = animOf(c.anim);
        e.animSetScale(a, c.scale);
        e.nodePlayAnimAt(n, a, c.rate);
        for (float dt : c.deltas) frame(dt);
        EXPECT_FLOAT_EQ(n->posX_, c.expectedPosX) << c.name;
        EXPECT_EQ(events(), c.expectedEvents) << c.name;
        EXPECT_EQ(e.nodeIsAnimated(n), c.stillAnimated) << c.name;
        e.releaseShape(n);
        e.releaseAnim(a);
    }
}

// 2.5 seconds over a loop of length 1 wraps twice, leaving time 0.5 and two loop reports.
TEST_F(AnimTest, LoopOfLengthOneKeepsTimeHalf) {
    Shape* n = e.createShape();
    Anim* a = animOf(kRampLoop);
    e.nodePlayAnim(n, a);
    frame(2.5f);
    ASSERT_EQ(a->plays().size(), 1u);
    EXPECT_FLOAT_EQ(a->plays()[0].time, 0.5f);
    EXPECT_EQ(listener.events.size(), 2u);
}

// Starting a second anim on the node removes the first one's play with no finish report; posX
// keeps the 5 it had reached after half a second.
TEST_F(AnimTest, ASecondAnimStopsTheFirstWithoutAReport) {
    Shape* n = e.createShape();
    Anim* first = animOf(kRamp);
    Anim* second = animOf("1 0 posY 2 0 3 1 4");
    e.nodePlayAnim(n, first);
    frame(0.5f);
    e.nodePlayAnim(n, second);
    EXPECT_TRUE(first->plays().empty());
    EXPECT_FLOAT_EQ(n->posY_, 3.0f);  // the first key is set at the start
    frame(2.0f);
    EXPECT_FLOAT_EQ(n->posX_, 5.0f);
    EXPECT_EQ(events(), "F0 shape");
}

// The report index is the play's place in the anim's list: fast was added second, so it finishes
// as F1 after one second while slow is at 0.5, giving 5.
TEST_F(AnimTest, ReportsCarryThePlayIndex) {
    Shape* slow = e.createShape();
    Shape* fast = e.createShape();
    Anim* a = animOf(kRamp);
    e.nodePlayAnimAt(slow, a, 0.5f);
    e.nodePlayAnim(fast, a);
    frame(1.0f);
    EXPECT_EQ(events(), "F1 shape1");
    EXPECT_FLOAT_EQ(slow->posX_, 5.0f);  // separate times
    frame(1.0f);
    EXPECT_EQ(events(), "F1 shape1, F0 shape");
}

// The call is given 1.5 and sets no value until a frame runs; then 1.5 lies between (1,10) and
// (2,0), giving 5. Stopping leaves the value where it was, and animStopAll ends the play with no
// report.
TEST_F(AnimTest, StopRewindAndStopAll) {
    Shape* n = e.createShape();
    Anim* a = animOf(kThreeKeys);
    e.nodePlayAnimAlt(n, a, 1.5f);
    EXPECT_FLOAT_EQ(n->posX_, 0.0f);
    frame(0.0f);
    EXPECT_FLOAT_EQ(n->posX_, 5.0f);
    e.nodeStopAnimAlt(n);
    frame(0.5f);
    EXPECT_FLOAT_EQ(n->posX_, 5.0f);
    e.nodeStopAnim(n);
    EXPECT_FALSE(e.nodeIsAnimated(n));
    e.nodePlayAnim(n, a);
    e.animStopAll();
    frame(5.0f);
    EXPECT_FALSE(e.nodeIsAnimated(n));
    EXPECT_TRUE(listener.events.empty());
}

// The node has no wobble plug, so the value, 5 at half a second, lands in the scene's scratch. The
// DebugLines object must exist before the frame so that its sink catches the line.
TEST_F(AnimTest, AMissingPlugDrivesTheSharedScratch) {
    DebugLines debug;
    Shape* n = e.createShape();
    e.nodePlayAnim(n, animOf("1 1 wobble 2 0 0 1 10"));
    frame(0.5f);
    EXPECT_FLOAT_EQ(e.state().scene_.plugScratch, 5.0f);
    EXPECT_TRUE(debug.contains("Unable to locate plug wobble in node shape"));
}

// At scale 1e30 the time after one step is so large that taking away the length of 1 leaves the
// float unchanged, yet the case expects one report and a time back within [0,1).
TEST_F(AnimTest, HugeStepsEndTheUpdate) {
    const struct {
        const char* name;
        float scale;
        float dt;
        size_t expectedEvents;
    } cases[] = {
        {"more loops than one update reports", 1.0f, 5000.5f, Anim::kMaxLoopsPerUpdate},
        {"a step the length no longer changes", 1e30f, 1.0f, 1},
    };
    for (const auto& c : cases) {
        listener.events.clear();
        Shape* n = e.createShape();
        Anim* a = animOf(kRampLoop);
        e.animSetScale(a, c.scale);
        e.nodePlayAnim(n, a);
        frame(c.dt);
        EXPECT_EQ(listener.events.size(), c.expectedEvents) << c.name;
        ASSERT_EQ(a->plays().size(), 1u) << c.name;
        EXPECT_GE(a->plays()[0].time, 0.0f) << c.name;
        EXPECT_LT(a->plays()[0].time, 1.0f) << c.name;
        e.releaseShape(n);
        e.releaseAnim(a);
    }
}

TEST_F(AnimTest, LoadsTracksFromTheAnimsFolder) {
    Anim* a = e.loadAnim("bob");
    EXPECT_STREQ(a->getName(), "bob");
    EXPECT_EQ(e.nodeGetType(a), kTypeAnim);
    EXPECT_TRUE(e.animGetLooping(a));
    ASSERT_EQ(a->trackCount(), 2);
    EXPECT_STREQ(a->track(0).plugName, "posY");
    EXPECT_FLOAT_EQ(a->track(0).length, 2.0f);
    EXPECT_FLOAT_EQ(a->length_, 2.0f);
    Anim* move = e.loadAnim("move");
    EXPECT_FALSE(e.animGetLooping(move));
    EXPECT_FLOAT_EQ(move->length_, 0.5f);
    // The lookup is expected to find "bob" under "BOB", so names match whatever their case.
    EXPECT_EQ(e.findNode("BOB"), a);
}

TEST_F(AnimTest, TracksBreakingTheLimitsAreDroppedAtLoad) {
    // Only the malformed folder stays mounted, so every load below reads its files.
    e.state().files_.packs.unmountAll();
    e.state().files_.packs.mount(PELMO_TEST_INPUTS "/malformed");
    DebugLines debug;
    Anim* a = e.loadAnim("limits");
    ASSERT_EQ(a->trackCount(), 1);
    EXPECT_STREQ(a->track(0).plugName, "depth");
    EXPECT_TRUE(debug.contains("track posX dropped: fewer than two keys"));
    EXPECT_TRUE(debug.contains("track posY dropped"));
    EXPECT_TRUE(debug.contains("track angle dropped"));

    Anim* counts = e.loadAnim("counts");
    ASSERT_EQ(counts->trackCount(), 1);
    EXPECT_EQ(counts->track(0).keys.size(), 2u);

    Anim* noHeader = e.loadAnim("noheader");
    EXPECT_EQ(noHeader->trackCount(), 0);
    EXPECT_TRUE(debug.contains("Anim noheader: no header"));
}

// The count in the header limits what is read: extra tracks are ignored, and a count larger than
// the tracks written keeps only those written. The length is that of the longest kept track, e.g.
// a (1) and b (2) give 2 while c (4) is never read.
TEST_F(AnimTest, TheHeadersTrackCountLimitsWhatIsRead) {
    const struct {
        const char* name;
        const char* text;
        size_t tracks;
        float length;
    } cases[] = {
        {"one announced, two written", "1 0\nposX 2 0 0 1 10\nposY 2 0 5 3 6\n", 1, 1.0f},
        {"none announced", "0 1\nposX 2 0 0 1 10\n", 0, 0.0f},
        {"two announced, three written", "2 0\na 2 0 0 1 1\nb 2 0 0 2 1\nc 2 0 0 4 1\n", 2, 2.0f},
        {"as many as written", "2 0\na 2 0 0 1 1\nb 2 0 0 2 1\n", 2, 2.0f},
        {"more announced than written", "3 0\na 2 0 0 1 1\n", 1, 1.0f},
    };
    for (const auto& c : cases) {
        Anim* a = animOf(c.text);
        EXPECT_EQ(static_cast<size_t>(a->trackCount()), c.tracks) << c.name;
        EXPECT_FLOAT_EQ(a->length_, c.length) << c.name;
        e.releaseAnim(a);
    }
    e.state().files_.packs.unmountAll();
    e.state().files_.packs.mount(PELMO_TEST_INPUTS "/malformed");
    Anim* fewer = e.loadAnim("fewer_tracks");
    ASSERT_EQ(fewer->trackCount(), 1);
    EXPECT_STREQ(fewer->track(0).plugName, "posX");
    EXPECT_FLOAT_EQ(fewer->length_, 1.0f);
}

// A missing file still gives a named anim; since it has no tracks, the node is no longer animated
// after one frame.
TEST_F(AnimTest, AMissingFileGivesAnEmptyAnimAndADebugLine) {
    DebugLines debug;
    Anim* a = e.loadAnim("nowhere");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->getName(), "nowhere");
    EXPECT_EQ(a->trackCount(), 0);
    EXPECT_TRUE(debug.contains("Unable to locate anim file"));
    Shape* n = e.createShape();
    e.nodePlayAnim(n, a);
    frame(1.0f);
    EXPECT_FALSE(e.nodeIsAnimated(n));
}

}  // namespace
