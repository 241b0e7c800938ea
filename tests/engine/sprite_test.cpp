// Sprites: loading, frames, copies that share or own their images, and drawing.
#include <gtest/gtest.h>

#include <csignal>

#include "engine/scene/Image.h"
#include "engine/facade/EngineState.h"
#include "engine/scene/Sprite.h"
#include "platform/process/StopSignals.h"
#include "scene_support.h"

namespace {

// A scene fixture with one helper for making frames that need no image file.
class Sprites : public SceneTest {
protected:
    // Creates an image of the given size and clears it to all-zero channels, so its width is known
    // and it draws as fully clear.
    Image* blank(int w, int h) {
        Image* img = e.createImage();
        e.imageSetSize(img, w, h);
        e.imageClear(img, 0, 0, 0, 0);
        return img;
    }
};

// The description sets position, depth, colour, blend and two frames, and the sprite is hung as
// the first child of the start-up root; a second load of the same name comes back as "pair1".
TEST_F(Sprites, LoadsItsDescriptionFile) {
    Sprite* s = e.loadSprite("pair");
    EXPECT_STREQ(s->getName(), "pair");
    EXPECT_EQ(e.shapeGetPosX(s), 400.0f);
    EXPECT_EQ(e.shapeGetPosY(s), 300.0f);
    EXPECT_EQ(e.shapeGetDepth(s), 5.0f);
    EXPECT_EQ(e.spriteGetColorG(s), 0.5f);
    EXPECT_EQ(e.spriteGetColorB(s), 0.25f);
    EXPECT_EQ(e.shapeGetBlendFunc(s), kBlendAdd);
    ASSERT_EQ(e.spriteGetFrameCount(s), 2);
    EXPECT_EQ(e.imageGetWidth(e.spriteGetFrame(s, 0)), 2);
    EXPECT_EQ(e.imageGetWidth(e.spriteGetFrame(s, 1)), 3);
    EXPECT_EQ(e.shapeGetChild(e.state().startupRoot_, 0), s);
    Sprite* again = e.loadSprite("pair");
    EXPECT_STREQ(again->getName(), "pair1");
}

// With no description, the image named like the sprite becomes its one owned frame; with neither
// present there is still one frame, of zero width.
TEST_F(Sprites, WithoutADescriptionTheImageOfTheSameNameIsTheOnlyFrame) {
    Sprite* s = e.loadSprite("rgb24");
    ASSERT_EQ(e.spriteGetFrameCount(s), 1);
    EXPECT_EQ(e.spriteGetWidth(s), 2.0f);
    EXPECT_EQ(e.spriteGetHeight(s), 2.0f);
    EXPECT_TRUE(s->ownsFrames_);
    Sprite* none = e.loadSprite("nothing_at_all");
    EXPECT_EQ(e.spriteGetFrameCount(none), 1);
    EXPECT_EQ(e.spriteGetWidth(none), 0.0f);
    // The draw list is reset, rebuilt and drawn in this order, the same sequence the drawing tests
    // use.
    e.state().drawList_.reset();
    e.concatenate();
    e.drawDrawList();  // an empty frame draws nothing
}

// A run asked to end loads nothing more: a stop during loading is answered at once.
TEST_F(Sprites, AfterAStopSignalNothingMoreIsRead) {
    // Once a stop is pending, the load reads neither the description (position stays 0) nor the
    // image (one empty frame).
    platform::catchStopSignals();
    raise(SIGTERM);
    Sprite* s = e.loadSprite("pair");
    EXPECT_EQ(e.shapeGetPosX(s), 0.0f) << "the description was read";
    ASSERT_EQ(e.spriteGetFrameCount(s), 1);
    EXPECT_EQ(e.spriteGetWidth(s), 0.0f) << "the image was read";
    // Releasing and catching again leaves no stop pending, so the next load reads both frames.
    platform::releaseStopSignals();
    platform::catchStopSignals();
    Sprite* again = e.loadSprite("pair");
    EXPECT_EQ(e.spriteGetFrameCount(again), 2);
}

// The active frame is chosen from the value's magnitude, truncated and taken modulo the frame
// count: 5.7 gives 5 mod 3 = 2, -1.2 gives 1, and 3.0 gives 0.
TEST_F(Sprites, ActiveFrameWrapsOnItsMagnitude) {
    Sprite* s = e.createSprite();
    Image* f[3] = {blank(1, 1), blank(2, 1), blank(3, 1)};
    for (Image* i : f) e.spriteAddFrame(s, i);
    const struct {
        float active;
        int frame;
    } cases[] = {{0.0f, 0}, {5.7f, 2}, {-1.2f, 1}, {3.0f, 0}, {1e30f, 0}};
    for (const auto& c : cases) {
        e.spriteSetActiveFrame(s, c.active);
        EXPECT_EQ(e.spriteGetFrameImage(s), f[c.frame]) << c.active;
    }
    // An index past the end replaces the last slot, so the frames become f0 f1 f0 and any read
    // past the end returns that last one.
    e.spriteSetFrame(s, f[0], 10);
    EXPECT_EQ(e.spriteGetFrame(s, 2), f[0]);
    EXPECT_EQ(e.spriteGetFrame(s, 99), f[0]);
    e.spriteRemoveFrame(s, f[0]);  // stands twice: both entries go
    EXPECT_EQ(e.spriteGetFrameCount(s), 1);
    EXPECT_EQ(e.spriteGetFrame(s, 0), f[1]);
}

// Releasing an image takes it out of every frame list that held it, so the sprite is left with no
// frames at all.
TEST_F(Sprites, ReleasedImagesLeaveTheFramesThatShowedThem) {
    Sprite* s = e.createSprite();
    Image* img = blank(2, 2);
    e.spriteAddFrame(s, img);
    e.releaseImage(img);
    EXPECT_EQ(e.spriteGetFrameCount(s), 0);
    EXPECT_EQ(e.spriteGetFrameImage(s), nullptr);
}

// A shallow copy points at the source's images and does not own them; a deep copy gets its own
// images. Both take the active frame, position and blend, but not the angle.
TEST_F(Sprites, ShallowCopiesKeepSharedFramesAliveDeepCopiesOwnTheirs) {
    Sprite* source = e.loadSprite("pair");
    e.spriteSetActiveFrame(source, 1);
    e.shapeSetAngle(source, 45);
    Sprite* shallow = e.createSprite();
    Sprite* deep = e.createSprite();
    e.spriteCopy(source, shallow, false);
    e.spriteCopy(source, deep, true);
    EXPECT_EQ(e.spriteGetFrame(shallow, 0), e.spriteGetFrame(source, 0));
    EXPECT_NE(e.spriteGetFrame(deep, 0), e.spriteGetFrame(source, 0));
    EXPECT_FALSE(shallow->ownsFrames_);
    EXPECT_TRUE(deep->ownsFrames_);
    EXPECT_EQ(e.spriteGetActiveFrame(shallow), 1.0f);
    EXPECT_EQ(e.shapeGetAngle(shallow), 0.0f);  // angle is not copied
    EXPECT_EQ(e.shapeGetPosX(deep), 400.0f);
    EXPECT_EQ(e.shapeGetBlendFunc(deep), kBlendAdd);

    // Clearing the copy leaves the source's images; releasing the source leaves the copy's.
    Sprite* second = e.createSprite();
    // Deleting the frames of a non-owning copy must not free the images, and releasing the owning
    // source must not free images the shallow copy still shows.
    e.spriteCopy(source, second, false);
    e.spriteDeleteFrames(second);
    EXPECT_EQ(e.imageGetWidth(e.spriteGetFrame(source, 0)), 2);
    e.releaseSprite(source);
    EXPECT_EQ(e.imageGetWidth(e.spriteGetFrame(shallow, 0)), 2);
    EXPECT_EQ(e.imageGetWidth(e.spriteGetFrame(deep, 1)), 3);
    // Copying a sprite onto itself must not empty it by clearing the destination before reading
    // the source.
    e.spriteCopy(shallow, shallow, false);  // onto itself: nothing changes
    EXPECT_EQ(e.spriteGetFrameCount(shallow), 2);
}

// Each rebuilt frame is a new owned image whose side is the source frame's diagonal, truncated, so
// 2x2 gives 2 and 3x2 gives 3.
TEST_F(Sprites, RebuiltFramesAreTurnedCopies) {
    Sprite* source = e.loadSprite("pair");
    Sprite* turned = e.createSprite();
    e.spriteRebuildFrames(source, turned, 90);
    ASSERT_EQ(e.spriteGetFrameCount(turned), 2);
    EXPECT_EQ(e.imageGetWidth(e.spriteGetFrame(turned, 0)), 2);  // trunc(sqrt(8))
    EXPECT_EQ(e.imageGetWidth(e.spriteGetFrame(turned, 1)), 3);  // trunc(sqrt(13))
    EXPECT_TRUE(turned->ownsFrames_);
}

// Colour values are kept outside 0 to 1 as given. Centring uses integer halves: 800/2 - 101/2 =
// 350 and 601/2 - 31/2 = 285.
TEST_F(Sprites, ColourIsStoredAsGivenAndCentringUsesHalves) {
    Sprite* s = e.createSprite();
    e.spriteSetColor(s, 2, -1, 0.5f, 1);
    EXPECT_EQ(e.spriteGetColorR(s), 2.0f);
    EXPECT_EQ(e.spriteGetColorG(s), -1.0f);
    setDisplay(800, 601);
    e.spriteAddFrame(s, blank(101, 31));
    e.spriteCenterHoriz(s);
    e.spriteCenterVert(s);
    EXPECT_EQ(e.shapeGetPosX(s), 350.0f);
    EXPECT_EQ(e.shapeGetPosY(s), 285.0f);
    // The point lies inside the frame's area, yet this frame of all-zero pixels is expected not to
    // be hit.
    EXPECT_FALSE(e.spriteHitTest(s, 360, 290));
    e.spriteSetMask(s, 3.0f);
    EXPECT_EQ(e.spriteGetMask(s), 3.0f);
    // clear() puts back a red of 1 and a mask of 0 and drops every frame.
    s->clear();
    EXPECT_EQ(e.spriteGetColorR(s), 1.0f);
    EXPECT_EQ(e.spriteGetMask(s), 0.0f);
    EXPECT_EQ(e.spriteGetFrameCount(s), 0);
}

// The 2x1 white frame is tinted red and drawn at (3, 4) at its own size, because scale is ignored.
// Column 5 stays empty, and the render mode is back to normal afterwards.
TEST_F(Sprites, DrawsItsCurrentFrameWithItsBlendAndWorldColour) {
    Sprite* s = e.createSprite();
    Image* img = blank(2, 1);
    e.imageClear(img, 1, 1, 1, 1);
    e.spriteAddFrame(s, img);
    e.shapeSetPosX(s, 3);
    e.shapeSetPosY(s, 4);
    e.shapeSetScaleX(s, 5);  // scale is not applied
    e.spriteSetColor(s, 1, 0, 0, 1);
    fill(0);
    e.state().drawList_.reset();
    e.concatenate();
    e.drawDrawList();
    EXPECT_EQ(px(3, 4), bgra(0, 0, 252, 0));
    EXPECT_EQ(px(4, 4), bgra(0, 0, 252, 0));
    EXPECT_EQ(px(5, 4), 0u);
    EXPECT_EQ(e.getRenderMode(), kBlendNormal);
}

}  // namespace
