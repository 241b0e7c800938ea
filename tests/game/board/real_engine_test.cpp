// Board pieces on the real engine (no window): a mirrored sprite's pixels, and the route arrows
// laid with the engine's own nodes.
#include <gtest/gtest.h>

#include <csignal>

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "game/GameDoubles.h"
#include "game/board/BoardProjection.h"
#include "game/board/MirrorSprite.h"
#include "game/board/PathArrows.h"
#include "platform/process/StopSignals.h"

namespace {

// Each test registers its own engine with `setEngine` and clears it again in `TearDown`.
class RealEngineBoard : public ::testing::Test {
protected:
    void SetUp() override { setEngine(&engine); }
    void TearDown() override { setEngine(nullptr); }
    Engine engine;
};

// The source is a 3 x 2 image whose pixels all differ. The mirror must create a new image as the
// target's frame 0, in which pixel (x,y) of the source appears at (2-x,y).
TEST_F(RealEngineBoard, MirrorTurnsTheFirstFrameLeftForRight) {
    Sprite* source = engine.createSprite();
    Image* image = engine.createImage();
    engine.imageSetSize(image, 3, 2);
    engine.spriteAddFrame(source, image);
    // Pixels are written between `imageLock` and `imageUnlock`, and the mirrored image is locked
    // in the same way before it is read.
    ASSERT_TRUE(engine.imageLock(image));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            engine.imageSetPixel(image, x, y, x / 4.0f, y / 4.0f, 1.0f, (x + 3 * y) / 8.0f);
    engine.imageUnlock(image);
    Sprite* target = engine.createSprite();
    mirrorSprite(engine, source, target);
    Image* mirrored = engine.spriteGetFrame(target, 0);
    ASSERT_NE(mirrored, nullptr);
    ASSERT_NE(mirrored, image);
    ASSERT_TRUE(engine.imageLock(mirrored));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_FLOAT_EQ(engine.imageGetPixelR(mirrored, 2 - x, y), engine.imageGetPixelR(image, x, y)) << x << "," << y;
            EXPECT_FLOAT_EQ(engine.imageGetPixelG(mirrored, 2 - x, y), engine.imageGetPixelG(image, x, y)) << x << "," << y;
            EXPECT_FLOAT_EQ(engine.imageGetPixelA(mirrored, 2 - x, y), engine.imageGetPixelA(image, x, y)) << x << "," << y;
        }
    }
    // The source is left as it was.
    EXPECT_NEAR(engine.imageGetPixelR(image, 0, 0), 0.0f, 1e-6f);
    // Red was set to x/4, so the untouched source still has 0 at (0,0) and 0.5 at (2,0).
    EXPECT_NEAR(engine.imageGetPixelR(image, 2, 0), 0.5f, 0.01f);
    engine.imageUnlock(mirrored);
    // The test releases both sprites and also the image it created itself.
    engine.releaseSprite(target);
    engine.releaseSprite(source);
    engine.releaseImage(image);
}

// A damaged pack can make the mirrored picture huge: a stop signal leaves the rest of it unmirrored,
// so start-up ends at once instead of finishing the picture first.
TEST_F(RealEngineBoard, AStopSignalLeavesTheMirrorUndone) {
    Sprite* source = engine.createSprite();
    Image* image = engine.createImage();
    engine.imageSetSize(image, 4, 3);
    engine.spriteAddFrame(source, image);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) engine.imageSetPixel(image, x, y, x / 4.0f, y / 4.0f, 0.5f, 1.0f);
    // Catching the stop signals and then raising SIGTERM leaves a stop pending before
    // `mirrorSprite` runs.
    platform::catchStopSignals();
    std::raise(SIGTERM);
    Sprite* target = engine.createSprite();
    mirrorSprite(engine, source, target);
    platform::releaseStopSignals();
    platform::catchStopSignals();
    platform::releaseStopSignals();
    // The target still gets a frame, but its pixels match the source unflipped, so the copy was
    // made and the mirroring was skipped.
    Image* copied = engine.spriteGetFrame(target, 0);
    ASSERT_NE(copied, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_FLOAT_EQ(engine.imageGetPixelR(copied, x, y), engine.imageGetPixelR(image, x, y)) << x << "," << y;
    engine.releaseSprite(target);
    engine.releaseSprite(source);
    engine.releaseImage(image);
}

// Rows of a wide picture turn whole, pixel for pixel (the mirror works on rows).
TEST_F(RealEngineBoard, MirrorTurnsWideRowsExactly) {
    Sprite* source = engine.createSprite();
    Image* image = engine.createImage();
    const int w = 37;
    engine.imageSetSize(image, w, 2);
    engine.spriteAddFrame(source, image);
    // Each pixel is read as one 32-bit word, so a whole pixel can be compared at once.
    uint32_t* px = reinterpret_cast<uint32_t*>(engine.imageGetPixels(image));
    ASSERT_NE(px, nullptr);
    // The values (i + 1) * 0x01020304 make every pixel word different, so a pixel that ends up in
    // the wrong place fails the comparison.
    for (int i = 0; i < 2 * w; ++i) px[i] = 0x01020304u * static_cast<uint32_t>(i + 1);
    Sprite* target = engine.createSprite();
    mirrorSprite(engine, source, target);
    const uint32_t* out = reinterpret_cast<const uint32_t*>(engine.imageGetPixels(engine.spriteGetFrame(target, 0)));
    ASSERT_NE(out, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < w; ++x) EXPECT_EQ(out[y * w + (w - 1 - x)], px[y * w + x]) << x << "," << y;
    engine.releaseSprite(target);
    engine.releaseSprite(source);
    engine.releaseImage(image);
}

// On the real engine, a four-cell route along x = 0 leaves node 0 hidden. Nodes 1 to 3 are shown
// at cells (0,1) to (0,3), one depth step in front of the placement and with blend function 12.
TEST_F(RealEngineBoard, ArrowsLieAlongARoute) {
    PathArrows arrows(engine);
    arrows.load();
    PathGrid& grid = arrows.getGrid();
    setAllCosts(grid, 10);
    grid.setStart(0, 0);
    grid.setGoal(0, 3);
    ASSERT_TRUE(grid.findPath());
    arrows.showRoute();
    ASSERT_EQ(arrows.getNodesInUse(), 4);
    EXPECT_EQ(engine.shapeGetVisible(arrows.getNode(0)), 0.0f);
    for (int i = 1; i < 4; ++i) {
        Sprite* node = arrows.getNode(i);
        const SpritePlacement at = placeSprite(engine, {0, i}, node);
        EXPECT_EQ(engine.shapeGetVisible(node), 1.0f) << i;
        EXPECT_FLOAT_EQ(engine.shapeGetPosX(node), at.x) << i;
        EXPECT_FLOAT_EQ(engine.shapeGetDepth(node), at.depth + 1.0f) << i;
        EXPECT_EQ(engine.shapeGetBlendFunc(node), 12) << i;
    }
    arrows.hideAll();
    EXPECT_EQ(engine.shapeGetVisible(arrows.getNode(3)), 0.0f);
    // Unlike the fake-engine tests, this one releases the arrow nodes itself.
    arrows.release();
}

}  // namespace
