// Image pixels: access, conversion, sharing, copies, soften and rotation.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Image.h"
#include "engine/scene/ImageLimits.h"
#include "engine/scene/PixelArray.h"
#include "anim_support.h"
#include "scene_support.h"

namespace {

class ImageOps : public SceneTest {};

TEST_F(ImageOps, PixelsAreWrittenAsTruncatedBytesAndReadBackScaled) {
    Image* img = e.createImage();
    e.imageSetSize(img, 3, 2);
    EXPECT_EQ(e.imageGetBitDepth(img), 32);
    e.imageSetPixel(img, 1, 1, 1.0f, 0.5f, 0.25f, 0.999f);
    const uint32_t* p = reinterpret_cast<const uint32_t*>(e.imageGetPixels(img));
    EXPECT_EQ(p[4], bgra(63, 127, 255, 254));
    e.imageSetPixelG(img, 1, 1, 0.0f);
    EXPECT_EQ(p[4], bgra(63, 0, 255, 254));
    EXPECT_FLOAT_EQ(e.imageGetPixelR(img, 1, 1), 255 * 0.003921569f);
    EXPECT_FLOAT_EQ(e.imageGetPixelB(img, 1, 1), 63 * 0.003921569f);
    // Outside the image: nothing written, 0 read.
    const struct {
        int x, y;
    } outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {100000, 5}};
    // These points lie left of, right of, below, above and far past the 3x2 image.
    for (const auto& o : outside) {
        e.imageSetPixel(img, o.x, o.y, 1, 1, 1, 1);
        EXPECT_EQ(e.imageGetPixelA(img, o.x, o.y), 0.0f) << o.x << "," << o.y;
    }
    // The channels come in R, G, B, A order, so a clear to blue gives bgra(255, 0, 0, 255) in all
    // six pixels.
    e.imageClear(img, 0, 0, 1, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p[i], bgra(255, 0, 0, 255)) << i;
}

TEST_F(ImageOps, SizesNoMachineCanHoldAreRefusedWithALine) {
    const struct {
        const char* name;
        int width, height;
        bool refused;
    } cases[] = {
        {"a console's 65535 a side", 65535, 65535, true},
        {"one side too wide", 16385, 1, true},
        {"one side too tall", 1, 20000, true},
        {"the largest side", 16384, 1, false},
        {"a negative side is empty", -4, 3, false},
        // Sides within bounds whose area is not: a gigabyte, zero-filled while the game waits.
        {"16384 a side", 16384, 16384, true},
        {"the largest side by a quarter of it", 16384, 4097, true},
        {"one more row than the largest square", 8192, 8193, true},
    };
    for (const auto& c : cases) {
        // Each case starts from 2x3, so a refused size shows up as that size left unchanged. A
        // negative side is stored as width 0 and is not refused.
        Image* img = e.createImage();
        e.imageSetSize(img, 2, 3);
        DebugLines debug;
        e.imageSetSize(img, c.width, c.height);
        EXPECT_EQ(debug.contains("larger than an image may be"), c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(e.imageGetWidth(img), 2) << c.name;
            EXPECT_EQ(e.imageGetHeight(img), 3) << c.name;
        } else {
            EXPECT_EQ(e.imageGetWidth(img), c.width < 0 ? 0 : c.width) << c.name;
        }
        e.releaseImage(img);
    }
    // The single-side setters are held alike.
    Image* img = e.createImage();
    e.imageSetSize(img, 2, 3);
    DebugLines debug;
    // Each single-side setter that is refused writes its own line, hence two.
    e.imageSetWidth(img, 65535);
    e.imageSetHeight(img, 65535);
    EXPECT_EQ(debug.lines().size(), 2u);
    EXPECT_EQ(e.imageGetWidth(img), 2);
    EXPECT_EQ(e.imageGetHeight(img), 3);
}

TEST(ImageLimits, TheAreaIsBoundedAsWellAsTheSide) {
    const struct {
        int width, height;
        bool allowed;
    } cases[] = {
        {kMaxSquareSide, kMaxSquareSide, true},   {kMaxSquareSide, kMaxSquareSide + 1, false},
        {kMaxImageSide, kMaxImagePixels / kMaxImageSide, true}, {kMaxImageSide, 1 + kMaxImagePixels / kMaxImageSide, false},
        {kMaxImageSide + 1, 1, false},            {0, 0, true},
        {-1, 1, false},
    };
    // The cases sit on both sides of each bound: the largest square and one row more, the largest
    // side with as many rows as the pixel bound allows and one more, and one column past the
    // largest side. imageSizeAllowed refuses a negative side outright, though imageSetSize turns
    // one into an empty image.
    for (const auto& c : cases)
        EXPECT_EQ(imageSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
}

// Memory that cannot be had is refused with a line; the game goes on with the image as it was.
TEST_F(ImageOps, AnAllocationThatFailsIsRefusedWithALine) {
    Image* img = e.createImage();
    e.imageSetSize(img, 2, 3);
    // The hook makes every pixel allocation fail until it is reset just after. The image keeps its
    // 2x3 pixels, and the second resize then succeeds.
    pixel_memory::setAllocatorForTests([](size_t, size_t) -> void* { return nullptr; });
    DebugLines debug;
    e.imageSetSize(img, 640, 480);
    pixel_memory::setAllocatorForTests(nullptr);
    EXPECT_TRUE(debug.contains("imageSetSize: no memory for 640 x 480 pixels")) << debug.lines().size();
    EXPECT_EQ(e.imageGetWidth(img), 2);
    EXPECT_EQ(e.imageGetHeight(img), 3);
    EXPECT_NE(e.imageGetPixels(img), nullptr);
    e.imageSetSize(img, 640, 480);
    EXPECT_EQ(e.imageGetWidth(img), 640);
    e.releaseImage(img);
}

TEST_F(ImageOps, ImagesOfOneFileSharePixelsAndOutliveEachOther) {
    Image* a = e.loadImage("logo");
    ASSERT_EQ(e.imageGetWidth(a), 1);
    // The lookup ignores case, so both images share one set of pixels. The second image still gets
    // a name distinct from the first.
    Image* b = e.loadImage("LOGO");
    ASSERT_EQ(e.imageGetWidth(b), 1);
    EXPECT_TRUE(a->sharesPixelsWith(*b));
    EXPECT_STREQ(b->getName(), "LOGO1");
    e.imageSetPixelR(a, 0, 0, 0.0f);
    EXPECT_EQ(e.imageGetPixelR(b, 0, 0), 0.0f);
    e.releaseImage(a);
    // The survivor still has its pixels.
    EXPECT_EQ(e.imageGetPixelB(b, 0, 0), 9 * 0.003921569f);
}

TEST_F(ImageOps, ShallowCopiesShareDeepCopiesDoNot) {
    Image* a = e.createImage();
    Image* b = e.createImage();
    e.imageSetSize(a, 2, 1);
    e.imageSetPixel(a, 0, 0, 1, 0, 0, 1);
    // The second argument picks a deep copy. A shallow copy shares pixels, and a deep one owns a
    // duplicate.
    b->copyFrom(*a, false);
    EXPECT_TRUE(a->sharesPixelsWith(*b));
    b->copyFrom(*a, true);
    EXPECT_FALSE(a->sharesPixelsWith(*b));
    EXPECT_EQ(e.imageGetPixelR(b, 0, 0), 1.0f);
    e.imageSetSize(a, 1, 1);  // new pixels for a; b keeps its own
    EXPECT_EQ(e.imageGetWidth(b), 2);
}

// The centre is the only interior pixel of a 3x3 image, so it averages all nine alphas:
// (255+255)/9 = 56. Edge pixels keep their alpha, and the colour channels are not touched.
TEST_F(ImageOps, SoftenAveragesInteriorAlphasFromTheOriginal) {
    Image* img = e.createImage();
    e.imageSetSize(img, 3, 3);
    e.imageClear(img, 0.1f, 0.2f, 0.3f, 0);
    e.imageSetPixelA(img, 0, 0, 1.0f);  // 255
    e.imageSetPixelA(img, 2, 2, 1.0f);  // 255
    e.imageSoftenAlpha(img);
    const uint32_t* p = reinterpret_cast<const uint32_t*>(e.imageGetPixels(img));
    EXPECT_EQ(p[4] >> 24, 510u / 9);
    EXPECT_EQ(p[0] >> 24, 255u);
    EXPECT_EQ(p[1] >> 24, 0u);
    EXPECT_EQ(p[4] & 0xFFFFFFu, p[1] & 0xFFFFFFu);
}

// The square's side is the source diagonal, sqrt(3*3 + 4*4) = 5. Source pixel (x,y) holds R=x and
// G=y, since x/255+0.001 truncates back to x.
TEST_F(ImageOps, RotatedCopyTurnsIntoASquareOfTheDiagonal) {
    Image* src = e.createImage();
    e.imageSetSize(src, 3, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) e.imageSetPixel(src, x, y, x / 255.0f + 0.001f, y / 255.0f + 0.001f, 0, 1);
    Image* dst = e.createImage();
    dst->rotatedCopyFrom(*src, 0.0f);
    ASSERT_EQ(dst->width(), 5);
    ASSERT_EQ(dst->height(), 5);
    // Angle 0: destination (i, j) reads source (i - 2.5 + 1.5, j - 2.5 + 2), truncated.
    EXPECT_EQ(*dst->pixelAt(1, 1), bgra(0, 0, 0, 255));
    EXPECT_EQ(*dst->pixelAt(1, 0), 0u);
    EXPECT_EQ(*dst->pixelAt(0, 0), 0u);
    EXPECT_EQ(*dst->pixelAt(3, 3), bgra(0, 2, 2, 255));
    EXPECT_EQ(*dst->pixelAt(4, 4), 0u);
}

TEST_F(ImageOps, ClearedImagesForgetEverything) {
    Image* img = e.loadImage("rgb24");
    ASSERT_EQ(e.imageGetWidth(img), 2);
    // clear drops the size and the pixels and marks the image unloaded.
    img->clear();
    EXPECT_EQ(img->width(), 0);
    EXPECT_EQ(img->pixels(), nullptr);
    EXPECT_FALSE(img->isLoaded());
}

}  // namespace
