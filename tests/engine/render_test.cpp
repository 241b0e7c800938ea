// Render settings and composite.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/scene/Image.h"
#include "engine/facade/EngineState.h"
#include "engine/scene/Sprite.h"
#include "scene_support.h"

namespace {

class RenderSettings : public SceneTest {};

// Setting the whole colour clamps each channel into 0 to 1, so 2 becomes 1 and -1 becomes 0, but
// setGlobalColorR on its own stores 2 unchanged.
TEST_F(RenderSettings, GlobalColourClampsOnlyWhenSetWhole) {
    e.setGlobalColor(2, 0.5f, -1, 1);
    EXPECT_EQ(e.getGlobalColorR(), 1.0f);
    EXPECT_EQ(e.getGlobalColorG(), 0.5f);
    EXPECT_EQ(e.getGlobalColorB(), 0.0f);
    EXPECT_EQ(e.getGlobalColorA(), 1.0f);
    e.setGlobalColorR(2);
    EXPECT_EQ(e.getGlobalColorR(), 2.0f);
    // The gradient is stored in reverse argument order: -1, clamped to 0, lands at index 2, and
    // 0.5 lands at index 0.
    e.setGradientStart(-1, 2, 0.5f, 1);
    EXPECT_EQ(e.state().scene_.gradientStart[2], 0.0f);
    EXPECT_EQ(e.state().scene_.gradientStart[1], 1.0f);
    EXPECT_EQ(e.state().scene_.gradientStart[0], 0.5f);
}

TEST_F(RenderSettings, SpecularRampIgnoresIndicesOutsideIt) {
    // Index 255 is the last valid entry. Its channels are also stored in reverse argument order,
    // with 0.5 becoming 127, and 1 becoming 255 at index 2.
    e.setSpecularRamp(255, 1, 0.5f, 0);
    EXPECT_EQ(e.state().specularRamp_[255][0], 0);
    EXPECT_EQ(e.state().specularRamp_[255][1], 127);
    EXPECT_EQ(e.state().specularRamp_[255][2], 255);
    const uint8_t before[4] = {e.state().specularRamp_[0][0], e.state().specularRamp_[0][1], e.state().specularRamp_[0][2], 0};
    // Indices 256 and -1 lie outside 0 to 255 and are expected to change nothing; entry 0 is
    // checked to confirm this.
    e.setSpecularRamp(256, 1, 1, 1);
    e.setSpecularRamp(-1, 1, 1, 1);
    EXPECT_EQ(e.state().specularRamp_[0][0], before[0]);
}

TEST_F(RenderSettings, QualityTakesEffectAtTheNextSelection) {
    e.setDisplayQuality(0);
    EXPECT_EQ(e.getDisplayQuality(), 0);
    EXPECT_EQ(e.getVarInt("quality"), 0);
    Sprite* s = e.createSprite();
    Image* img = e.createImage();
    e.imageSetSize(img, 2, 1);
    // The two alpha values sit on either side of 128.
    img->pixels()[0] = bgra(10, 20, 30, 129);
    img->pixels()[1] = bgra(10, 20, 30, 128);
    e.spriteAddFrame(s, img);
    e.shapeSetBlendFunc(s, kBlendMultiply);
    fill(bgra(1, 1, 1, 1));
    e.state().drawList_.reset();
    e.concatenate();
    e.drawDrawList();
    // With quality 0, the multiply sprite's alpha-129 pixel is copied whole, while its alpha-128
    // pixel leaves the background as it was.
    EXPECT_EQ(px(0, 0), bgra(10, 20, 30, 129));
    EXPECT_EQ(px(1, 0), bgra(1, 1, 1, 1));
}

// Each rendered frame starts from the clear colour: a node that no longer draws leaves nothing
// behind; without auto-draw the frame stays as the game left it.
TEST_F(RenderSettings, WhereNoNodeDrawsAFrameShowsTheClearColour) {
    const struct {
        const char* name;
        bool clearRed;   // clearScreen(1, 0, 0) before the frames
        bool autoDraw;
        uint32_t left;   // at the dot's place once it is hidden
        uint32_t elsewhere;
    } cases[] = {
        {"black by default", false, true, bgra(0, 0, 0, 255), bgra(0, 0, 0, 255)},
        {"the colour of the last clear", true, true, bgra(0, 0, 255, 255), bgra(0, 0, 255, 255)},
        {"auto-draw off keeps the frame", false, false, bgra(0, 255, 0, 255), bgra(0, 0, 0, 255)},
    };
    for (const auto& c : cases) {
        // Each case builds a fresh green dot at (3, 2) and releases it at the end, so no case
        // inherits another's shapes.
        Sprite* dot = e.createSprite();
        Image* image = e.createImage();
        e.imageSetSize(image, 1, 1);
        e.imageClear(image, 0, 1, 0, 1);  // green
        e.spriteAddFrame(dot, image);
        e.shapeSetBlendFunc(dot, kBlendCopy);
        e.shapeSetPosX(dot, 3);
        e.shapeSetPosY(dot, 2);
        e.state().drawList_.reset();
        e.concatenate();
        e.render();  // the last frame of an earlier screen: nothing of the loop's own is pending
        fill(bgra(7, 7, 7, 7));  // what that screen left
        if (c.clearRed) e.clearScreen(1.0f, 0.0f, 0.0f);
        e.state().drawList_.reset();
        e.concatenate();
        // This render must show the dot and fill the rest of the frame with the clear colour in
        // place of the 7s left by the earlier screen.
        e.render();
        EXPECT_EQ(px(3, 2), bgra(0, 255, 0, 255)) << c.name;
        e.setAutoDraw(c.autoDraw);
        // Making the sprite invisible means that the only thing left at (3, 2) is whatever this
        // frame starts from.
        e.shapeSetVisible(dot, 0.0f);
        e.state().drawList_.reset();
        e.concatenate();
        e.render();
        EXPECT_EQ(px(3, 2), c.left) << c.name;
        EXPECT_EQ(px(0, 0), c.elsewhere) << c.name;
        EXPECT_EQ(px(7, 7), c.elsewhere) << c.name;
        // Auto-draw and the black clear colour are restored, so that the next case's expectations
        // hold.
        e.setAutoDraw(true);
        e.clearScreen(0.0f, 0.0f, 0.0f);
        e.releaseSprite(dot);
        e.releaseImage(image);
    }
}

// What the loop put into the frame itself between two frames (a clear of its own, a pixel set on
// the screen) is what render draws the scene over: it is neither wiped nor filled a second time.
TEST_F(RenderSettings, AFrameTheLoopPreparedIsDrawnOverAsItStands) {
    const struct {
        const char* name;
        bool clearBlue;  // clearScreen(0, 0, 1) before the frame
        bool setPixel;   // setScreenPixel(5, 5) white before the frame
        uint32_t at55;
        uint32_t elsewhere;
    } cases[] = {
        {"nothing: the clear colour", false, false, bgra(0, 0, 0, 255), bgra(0, 0, 0, 255)},
        {"a clear of its own", true, false, bgra(255, 0, 0, 255), bgra(255, 0, 0, 255)},
        {"a pixel set on the screen", false, true, bgra(255, 255, 255, 7), bgra(7, 7, 7, 7)},
        {"a clear, then a pixel", true, true, bgra(255, 255, 255, 255), bgra(255, 0, 0, 255)},
    };
    for (const auto& c : cases) {
        // Each case starts after a rendered black frame, so only what the loop does between this
        // frame and the next is pending.
        e.clearScreen(0.0f, 0.0f, 0.0f);
        e.state().drawList_.reset();
        e.concatenate();
        e.render();  // a frame drawn: nothing of the loop's own is pending
        fill(bgra(7, 7, 7, 7));
        if (c.clearBlue) e.clearScreen(0.0f, 0.0f, 1.0f);
        // The white pixel is written before render; in the pixel-only case it keeps the alpha 7
        // from the fill, which shows that render neither cleared the frame nor filled it a second
        // time.
        if (c.setPixel) e.setScreenPixel(5, 5, 1.0f, 1.0f, 1.0f);
        e.state().drawList_.reset();
        e.concatenate();
        e.render();
        EXPECT_EQ(px(5, 5), c.at55) << c.name;
        EXPECT_EQ(px(0, 0), c.elsewhere) << c.name;
    }
    // The clear colour is set back to black so that later tests start from the default.
    e.clearScreen(0.0f, 0.0f, 0.0f);
}

TEST_F(RenderSettings, CompositeBakesANodeIntoTheSpritesFrame) {
    Sprite* target = e.createSprite();
    Image* canvas = e.createImage();
    e.imageSetSize(canvas, 3, 2);
    // Blue is packed as bgra(255, 0, 0, 255), which is what the untouched canvas pixels are
    // expected to keep.
    e.imageClear(canvas, 0, 0, 1, 1);  // blue
    e.spriteAddFrame(target, canvas);
    e.shapeSetBlendFunc(target, kBlendNone);

    Sprite* mark = e.createSprite();
    Image* dot = e.createImage();
    e.imageSetSize(dot, 1, 1);
    e.imageClear(dot, 1, 0, 0, 1);
    e.spriteAddFrame(mark, dot);
    e.shapeSetBlendFunc(mark, kBlendCopy);
    e.shapeSetPosX(mark, 2);
    e.shapeSetPosY(mark, 1);
    e.setDisplayQuality(1);
    e.state().drawList_.reset();
    e.concatenate();
    fill(0);
    // The display is filled black beforehand, yet the canvas keeps blue where the dot does not
    // land. The dot at (2, 1) lands at index 1 * 3 + 2 = 5.
    e.composite(mark, target);
    // Compositing must leave the chosen display quality as it was.
    EXPECT_EQ(e.getDisplayQuality(), 1);
    const uint32_t* p = canvas->pixels();
    EXPECT_EQ(p[0], bgra(255, 0, 0, 255));
    EXPECT_EQ(p[5], bgra(0, 0, 255, 255));  // the red dot at (2, 1)
    EXPECT_EQ(p[4], bgra(255, 0, 0, 255));
}

TEST_F(RenderSettings, CompositeOfAnImageLargerThanTheDisplayTakesWhatThereIs) {
    Sprite* target = e.createSprite();
    Image* canvas = e.createImage();
    e.imageSetSize(canvas, 20, 20);
    e.imageClear(canvas, 0, 1, 0, 1);
    e.spriteAddFrame(target, canvas);
    e.shapeSetBlendFunc(target, kBlendNone);
    Shape* nothing = e.createShape();
    // The 20 x 20 canvas is larger than the 8 x 8 display; composite of an empty shape must leave
    // the canvas green in both its first and its last corner.
    e.composite(nothing, target);
    EXPECT_EQ(canvas->pixels()[0], bgra(0, 255, 0, 255));
    EXPECT_EQ(canvas->pixels()[19 * 20 + 19], bgra(0, 255, 0, 255));
}

}  // namespace

namespace {

// A small scene drawn through the whole path (walk, sort, routines) and compared with the
// committed picture. Set PELMO_UPDATE_GOLDEN=1 to write the picture again after a deliberate
// change.
class GoldenScene : public SceneTest {
protected:
    // Builds deterministic colour stripes from x, y and seed, with an alpha that varies so that
    // every blend sees partial coverage. For example, with seed 2, pixel (0, 0) is b 22, g 58, r
    // 14, a 74.
    Image* pattern(int w, int h, int seed) {
        Image* img = e.createImage();
        e.imageSetSize(img, w, h);
        uint32_t* p = img->pixels();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t b = static_cast<uint32_t>((x * 37 + seed * 11) & 0xFF);
                const uint32_t g = static_cast<uint32_t>((y * 53 + seed * 29) & 0xFF);
                const uint32_t r = static_cast<uint32_t>(((x + y) * 23 + seed * 7) & 0xFF);
                const uint32_t a = static_cast<uint32_t>((x * 17 + y * 31 + seed * 5 + 64) & 0xFF);
                p[y * w + x] = bgra(b, g, r, a);
            }
        return img;
    }
    // Creates a sprite with one frame, a position, a depth and a blend mode, so the scene can be
    // built in one line per sprite.
    Sprite* sprite(Image* frame, float x, float y, float depth, int blend) {
        Sprite* s = e.createSprite();
        e.spriteAddFrame(s, frame);
        e.shapeSetPosX(s, x);
        e.shapeSetPosY(s, y);
        e.shapeSetDepth(s, depth);
        e.shapeSetBlendFunc(s, blend);
        return s;
    }
};

// Encodes pixels as an uncompressed 32-bit TGA: header byte 2 is 2, bytes 12 to 15 hold width and
// height low byte first, and byte 16 is 32. Rows are written from the bottom up, with each pixel's
// bytes from lowest to highest.
std::vector<uint8_t> tgaOf(const uint32_t* pixels, int w, int h) {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = static_cast<uint8_t>(w);
    out[13] = static_cast<uint8_t>(w >> 8);
    out[14] = static_cast<uint8_t>(h);
    out[15] = static_cast<uint8_t>(h >> 8);
    out[16] = 32;
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) out.push_back(static_cast<uint8_t>(pixels[y * w + x] >> (8 * c)));
    return out;
}

TEST_F(GoldenScene, MatchesTheReferencePicture) {
    setDisplay(32, 24);
    Image* back = e.createImage();
    e.imageSetSize(back, 32, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) back->pixels()[y * 32 + x] = bgra(x * 8, y * 10, 64, 255);
    // The 32 x 24 gradient sits at depth 100, so it is drawn first and lies under every other
    // sprite.
    sprite(back, 0, 0, 100, kBlendBlock);
    Sprite* turned = sprite(pattern(10, 6, 2), 8, 6, 10, kBlendNormal);
    e.shapeSetAngle(turned, 30);
    e.spriteSetColor(turned, 1, 0.5f, 0.25f, 0.8f);
    Shape* group = e.createShape();
    e.shapeSetPosX(group, 16);
    e.shapeSetPosY(group, 4);
    e.shapeSetDepth(group, 5);
    Sprite* added = sprite(pattern(8, 8, 3), 2, 2, 1, kBlendAdd);
    // This sprite is a child of the group at (16, 4), which tests that the walk carries the
    // parent's placement down to it.
    e.shapeAddChild(group, added);
    sprite(pattern(9, 5, 4), 20, 16, 2, kBlendMultiply);
    sprite(pattern(6, 6, 5), -3, 17, 3, kBlendScreen);
    Sprite* shade = sprite(pattern(7, 7, 6), 27, -2, 4, kBlendShadow);
    e.spriteSetColor(shade, 0, 0, 0.3f, 0.6f);
    sprite(pattern(5, 9, 7), 12, 14, 6, kBlendIntensity);

    fill(0);
    e.state().drawList_.reset();
    e.concatenate();
    // The whole path runs here: a black start, then reset, concatenate and drawDrawList.
    e.drawDrawList();
    const std::vector<uint8_t> drawn = tgaOf(e.state().frameBuffer_, 32, 24);

    const std::string path = std::string(PELMO_TEST_INPUTS) + "/golden/scene.tga";
    // Only a value starting with '1' rewrites the picture. That run then reads back what it just
    // wrote, so it passes.
    if (const char* update = std::getenv("PELMO_UPDATE_GOLDEN"); update && update[0] == '1') {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(drawn.data(), 1, drawn.size(), f);
        std::fclose(f);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    std::vector<uint8_t> want;
    int c;
    while ((c = std::fgetc(f)) != EOF) want.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    TgaImage ref;
    // The reference is parsed with readTga, so the comparison is pixel by pixel rather than byte
    // for byte.
    ASSERT_TRUE(readTga(want.data(), want.size(), "golden", ref));
    ASSERT_EQ(ref.width, 32);
    ASSERT_EQ(ref.height, 24);
    int differ = 0;
    // Every mismatch is counted, but only the first five are reported, keeping a broken run's
    // output short.
    for (int i = 0; i < 32 * 24; ++i)
        if (ref.block->pixels[i] != e.state().frameBuffer_[i] && differ++ < 5)
            ADD_FAILURE() << "pixel " << i % 32 << "," << i / 32 << std::hex << " drawn 0x" << e.state().frameBuffer_[i]
                          << " reference 0x" << ref.block->pixels[i];
    EXPECT_EQ(differ, 0);
}

}  // namespace
