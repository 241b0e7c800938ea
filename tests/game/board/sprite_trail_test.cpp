// The sprite trail: ages and alphas of the copies, hiding at rest, and switching off and on.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Sprite.h"
#include "game/FakeEngine.h"
#include "game/board/SpriteTrail.h"

namespace {

// The source is given depth -20, blend function 7 and frame 3, so the tests can check that the
// copies take these values. The trail has 5 copies and is enabled.
class SpriteTrailTest : public ::testing::Test {
protected:
    SpriteTrailTest() {
        source = engine.loadSprite(FixedString("glorper_male"));
        engine.shapeSetDepth(source, -20.0f);
        engine.shapeSetBlendFunc(source, 7);
        engine.spriteSetActiveFrame(source, 3.0f);
        trail.create(source, 5);
        trail.enable();
    }
    // `update` reads the source's position, so each test moves the source through this helper.
    void moveTo(float x, float y) {
        engine.shapeSetPosX(source, x);
        engine.shapeSetPosY(source, y);
    }
    int visibleCopies() {
        int n = 0;
        for (int i = 0; i < trail.getCount(); ++i)
            if (engine.shapeGetVisible(trail.getCopy(i)) != 0.0f) ++n;
        return n;
    }

    FakeEngine engine;
    Sprite* source = nullptr;
    SpriteTrail trail{engine};
};

// Creating a trail shows none of its copies, even when the source is visible. The first update
// after `enable` shows only the copy it has just moved.
TEST_F(SpriteTrailTest, ANewTrailShowsNoCopyOfAVisibleSourceBeforeItsFirstUpdate) {
    engine.shapeSetVisible(source, 1.0f);
    SpriteTrail fresh{engine};
    fresh.create(source, 5);
    for (int i = 0; i < fresh.getCount(); ++i) EXPECT_EQ(engine.shapeGetVisible(fresh.getCopy(i)), 0.0f) << i;
    fresh.enable();
    moveTo(30.0f, 40.0f);
    fresh.update();
    int shown = 0;
    for (int i = 0; i < fresh.getCount(); ++i) shown += engine.shapeGetVisible(fresh.getCopy(i)) != 0.0f ? 1 : 0;
    EXPECT_EQ(shown, 1) << "the update shows the copy it moved";
    fresh.release();
}

TEST_F(SpriteTrailTest, CopiesTakeTheSourcesFrames) {
    ASSERT_EQ(trail.getCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(engine.framesOf(trail.getCopy(i)), "glorper_male") << i;
}

// After five updates, copy i sits where the source was at step i. Its alpha rises by 0.1 and its
// depth falls by one step for each copy from oldest to newest, except copy 4, which was written
// last and keeps alpha 0 and the source's depth. All copies keep the source's frame and blend
// function.
TEST_F(SpriteTrailTest, AlphasRiseFromTheNewestToTheOneWrittenAStepAgo) {
    for (int step = 0; step < 5; ++step) {
        moveTo(10.0f * (step + 1), 5.0f * step);
        trail.update();
    }
    // The fifth update wrote copy 4 (k = 0, clear); copy 3, written a step before, is the most
    // opaque and copy 0, the oldest position, the faintest.
    EXPECT_EQ(trail.getHead(), 0);
    const float alphas[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.0f};
    const float depths[5] = {-21.0f, -22.0f, -23.0f, -24.0f, -20.0f};
    for (int i = 0; i < 5; ++i) {
        Sprite* copy = trail.getCopy(i);
        EXPECT_FLOAT_EQ(engine.spriteGetColorA(copy), alphas[i]) << i;
        EXPECT_FLOAT_EQ(engine.shapeGetDepth(copy), depths[i]) << i;
        EXPECT_FLOAT_EQ(engine.spriteGetActiveFrame(copy), 3.0f) << i;
        EXPECT_EQ(engine.shapeGetBlendFunc(copy), 7) << i;
        EXPECT_FLOAT_EQ(engine.shapeGetPosX(copy), 10.0f * (i + 1)) << i;
    }
}

// While the source stays still, each update after the first five hides one more copy: two updates
// leave 3 copies shown, and three more leave none.
TEST_F(SpriteTrailTest, AtRestEveryCopyHidesInTurn) {
    moveTo(50.0f, 60.0f);
    for (int step = 0; step < 5; ++step) trail.update();
    EXPECT_EQ(visibleCopies(), 5);  // each copy has caught up with the source once
    trail.update();
    trail.update();
    EXPECT_EQ(visibleCopies(), 3);
    for (int step = 0; step < 3; ++step) trail.update();
    EXPECT_EQ(visibleCopies(), 0);
}

// `disable` hides every copy, and `enable` alone shows none. The next update shows one copy. An
// update while disabled shows nothing.
TEST_F(SpriteTrailTest, DisableHidesAllAndEnableWaitsForTheNextUpdate) {
    for (int step = 0; step < 5; ++step) {
        moveTo(10.0f * step + 1.0f, 0.0f);
        trail.update();
    }
    EXPECT_EQ(visibleCopies(), 5);
    trail.disable();
    EXPECT_EQ(visibleCopies(), 0);
    trail.enable();
    EXPECT_EQ(visibleCopies(), 0);
    moveTo(99.0f, 0.0f);
    trail.update();
    EXPECT_EQ(visibleCopies(), 1);
    trail.disable();
    trail.update();
    EXPECT_EQ(visibleCopies(), 0);
}

// `setSource` sets the head back to 0 and gives every copy the new sprite's frames.
TEST_F(SpriteTrailTest, ANewSourceRestartsTheRing) {
    trail.update();
    trail.update();
    Sprite* other = engine.loadSprite(FixedString("chomper"));
    trail.setSource(other);
    EXPECT_EQ(trail.getHead(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(engine.framesOf(trail.getCopy(i)), "chomper");
}

// `first` is taken before `release` so the test can check it was freed. An update after release
// finds no copies and has no effect.
TEST_F(SpriteTrailTest, ReleaseEmptiesTheTrail) {
    Sprite* first = trail.getCopy(0);
    trail.release();
    EXPECT_EQ(trail.getCount(), 0);
    EXPECT_TRUE(engine.isReleased(first));
    trail.update();  // nothing to do
}

}  // namespace
