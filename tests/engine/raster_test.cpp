// Blits into the frame buffer: clipping at every edge, rotation, palette transparency, glyphs and
// the depth order of the draw list.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/scene/Image.h"
#include "engine/facade/EngineState.h"
#include "engine/base/Matrix.h"
#include "engine/scene/Sprite.h"
#include "scene_support.h"

namespace {

// Each case draws into the fixture's 8 x 8 display and reads it back through px.
class RasterBlits : public SceneTest {
protected:
    // Every pixel is opaque, and its low bits hold its 1-based row-major index, so a display pixel
    // shows exactly which source pixel landed on it. For example, in an 8-wide picture, (5, 0)
    // holds 6.
    Image* numbered(int w, int h) {
        Image* img = e.createImage();
        e.imageSetSize(img, w, h);
        uint32_t* p = img->pixels();
        for (int i = 0; i < w * h; ++i) p[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
        return img;
    }
};

// The screen clear's fill: every start alignment and length, nothing written outside.
TEST(RasterFill, FillsExactlyTheAskedPixels) {
    // Start offsets 0 to 3 combined with lengths around 4, 16 and 32 reach every head and tail
    // split. The 12 spare pixels leave room both before and after the filled run to catch stray
    // writes.
    for (size_t start = 0; start < 4; ++start)
        for (size_t count : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(15), size_t(16),
                             size_t(17), size_t(31), size_t(64), size_t(70)}) {
            std::vector<uint32_t> pixels(count + 12, 0x11223344u);
            fillPixels(pixels.data() + start, count, 0xFF000000u);
            for (size_t i = 0; i < pixels.size(); ++i) {
                // Only the count pixels from start on may change, and every other pixel must keep
                // 0x11223344.
                const bool inside = i >= start && i < start + count;
                ASSERT_EQ(pixels[i], inside ? 0xFF000000u : 0x11223344u)
                    << "start " << start << ", count " << count << ", pixel " << i;
            }
        }
}

TEST_F(RasterBlits, ImagesAreClippedAtEveryEdge) {
    const struct {
        const char* name;
        int x, y;
    } cases[] = {
        {"inside", 2, 3},         {"left", -5, 1},          {"top", 1, -2},     {"right", 6, 0},
        {"bottom", 0, 6},         {"top left", -1, -1},     {"bottom right", 7, 7},
        {"wholly left", -8, 0},   {"wholly above", 0, -3},  {"wholly right", 8, 0}, {"wholly below", 0, 8},
    };
    Image* img = numbered(8, 3);
    // kBlendNone is expected to copy source pixels unchanged, so each drawn display pixel equals
    // the picture's number.
    e.selectRasterRoutines(kBlendNone);
    for (const auto& c : cases) {
        fill(0xDEADBEEF);
        drawImage(e.rasterTarget(), img, Matrix4::translation(static_cast<float>(c.x), static_cast<float>(c.y), 0));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Each display pixel is mapped back into the picture by subtracting the placement.
                // For the "left" case at (-5, 1), display (0, 1) reads source (5, 0), which holds
                // 6; anything that falls outside the 8 x 3 picture must keep the DEADBEEF fill.
                const int sx = x - c.x, sy = y - c.y;
                const uint32_t want =
                    sx >= 0 && sx < 8 && sy >= 0 && sy < 3 ? 0xFF000000u | static_cast<uint32_t>(sy * 8 + sx + 1)
                                                           : 0xDEADBEEFu;
                ASSERT_EQ(px(x, y), want) << c.name << " at " << x << "," << y;
            }
    }
    // Placed at x = -5 the picture starts with its sixth column.
    fill(0);
    drawImage(e.rasterTarget(), img, Matrix4::translation(-5, 0, 0));
    EXPECT_EQ(px(0, 0), 0xFF000000u | 6u);
}

TEST_F(RasterBlits, RotatedImagesUseTheFixedPointSteps) {
    Image* img = numbered(3, 1);  // pixels 1, 2, 3
    e.selectRasterRoutines(kBlendNone);
    fill(0xDEADBEEF);
    // The picture is given a quarter turn about z, and m[12] and m[13] then move it so that its
    // pixels land in columns 2 to 4 of rows 1 to 3 of the expected grid.
    Matrix4 m = Matrix4::rotation(90, 0, 0, 1);
    m.m[12] = 2;
    m.m[13] = 2;
    drawImage(e.rasterTarget(), img, m);
    // The 3 x 3 square lands at (2, 1); 65535ths make a quarter turn read one pixel short.
    const uint32_t A = 0xFF000001u, B = 0xFF000002u, D = 0xDEADBEEFu;
    const uint32_t want[4][5] = {{D, D, D, D, D}, {D, D, 0, B, B}, {D, D, 0, B, B}, {D, D, 0, A, A}};
    // Only the 5 x 4 corner is compared, because the expected grid holds the whole turned picture
    // plus a border of untouched pixels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(px(x, y), want[y][x]) << x << "," << y;
}

// A 600 x 500 picture turned 30 degrees and shifted back by about half its size overlaps the whole
// display. Since every numbered pixel is opaque and non-zero, any display pixel still 0 would mean
// the turned walk skipped it.
TEST_F(RasterBlits, LargeRotatedImagesStayInBounds) {
    Image* img = numbered(600, 500);
    e.selectRasterRoutines(kBlendNormal);
    fill(0);
    Matrix4 m = Matrix4::rotation(30, 0, 0, 1);
    m.m[12] = -300;
    m.m[13] = -250;
    drawImage(e.rasterTarget(), img, m);
    // The turned picture covers the whole small display.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_NE(px(x, y), 0u) << x << "," << y;
}

TEST_F(RasterBlits, PureGreenOfAPaletteImageShowsTheBackground) {
    Image* img = e.loadImage("indexed8");
    e.selectRasterRoutines(kBlendNormal);
    // A white global colour leaves the picture's own colours untouched, so only the palette's
    // transparency decides which background pixels show through.
    e.setGlobalColor(1, 1, 1, 1);
    fill(bgra(9, 9, 9, 9));
    drawImage(e.rasterTarget(), img, Matrix4::translation(0, 0, 0));
    EXPECT_EQ(px(1, 0), bgra(9, 9, 9, 9));
    EXPECT_EQ(px(0, 1), bgra(9, 9, 9, 9));
    // The drawn pixel takes its colour from the picture but keeps the background's alpha of 9.
    EXPECT_EQ(px(0, 0), bgra(0, 0, 252, 9));
}

TEST_F(RasterBlits, GlyphsAreCutToTheirSheetAndTheDisplay) {
    // In the 4 x 4 sheet, the pixel at (x, y) holds y * 4 + x + 1, so glyph (2, 1) starts with 7
    // and its lower right pixel (3, 2) holds 12.
    Image* sheet = numbered(4, 4);
    e.selectRasterRoutines(kBlendNone);  // glyphs use the full-quality routine of the mode
    fill(0);
    // Glyph (2, 1, 2 x 2) at pen (6, 3) with offset 1: lands at (6, 3).
    blitGlyph(e.rasterTarget(), sheet, 6, 3, 2, 1, 2, 2, 1);
    EXPECT_EQ(px(6, 3), 0xFF000000u | 7u);
    EXPECT_EQ(px(7, 4), 0xFF000000u | 12u);
    // A record reaching past the sheet and the display is cut to both.
    fill(0);
    blitGlyph(e.rasterTarget(), sheet, 7, 7, 3, 3, 10, 10, 3);
    // Cut to the sheet, this glyph keeps only sheet pixel (3, 3), which holds 16, and cut to the
    // display, it keeps only pixel (7, 7).
    EXPECT_EQ(px(7, 7), 0xFF000000u | 16u);
    blitGlyph(e.rasterTarget(), sheet, 0, 0, 9, 9, 2, 2, 0);  // wholly outside the sheet: nothing
    // A null sheet must return without drawing anything.
    blitGlyph(e.rasterTarget(), nullptr, 0, 0, 0, 0, 2, 2, 0);
}

// Every glyph field is pushed to the int limits, and the cases count the display pixels drawn
// rather than checking positions alone. For example, a glyph of kMax x kMax from the sheet's left
// is cut to the 4 x 4 sheet, lights 16 pixels, and shows 1 at (0, 0).
TEST_F(RasterBlits, GlyphFieldsAtTheIntLimitsDrawOnlyWhatLiesOnTheSheetAndDisplay) {
    Image* sheet = numbered(4, 4);
    e.selectRasterRoutines(kBlendNone);
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        int penX, penY, gx, gy, gw, gh, offset;
        int lit;         // display pixels drawn
        int atX, atY;    // a display pixel that shows the sheet's number `value` (0: none checked)
        uint32_t value;
    };
    const Case cases[] = {
        {"widest glyph from the sheet's left", 0, 0, 0, 0, kMax, kMax, 0, 16, 0, 0, 1},
        {"widest glyph from the sheet's last pixel", 0, 0, 3, 3, kMax, kMax, 0, 1, 0, 3, 16},
        {"far right x", 0, 0, kMax, 0, kMax, 2, 0, 0, 0, 0, 0},
        {"far left x", 0, 0, kMin, 0, kMax, 2, 0, 0, 0, 0, 0},
        {"far left corner of the widest glyph", 0, 0, kMin, kMin, kMax, kMax, 0, 0, 0, 0, 0},
        {"lowest offset", 0, 0, 0, 0, 2, 2, kMin, 0, 0, 0, 0},
        {"highest offset", 0, 0, 0, 0, 2, 2, kMax, 0, 0, 0, 0},
        {"far pen and far offset", kMin, kMax, 0, 0, 2, 2, kMin, 0, 0, 0, 0},
        {"pen far right", kMax, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0},
        {"pen near the limit, glyph left of the sheet", kMax - 5, 0, -10, 0, 12, 2, 0, 0, 0, 0, 0},
        {"pen far down, the offset pulls it back", 0, kMax, 0, 0, 2, 2, kMax, 4, 0, 0, 1},
        {"least width", 0, 0, 0, 0, kMin, 2, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a black display. The sheet's pixels are opaque and therefore
        // non-zero, so lit counts only pixels that this blit wrote.
        fill(0);
        blitGlyph(e.rasterTarget(), sheet, c.penX, c.penY, c.gx, c.gy, c.gw, c.gh, c.offset);
        int lit = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) lit += px(x, y) != 0;
        EXPECT_EQ(lit, c.lit) << c.name;
        if (c.value) EXPECT_EQ(px(c.atX, c.atY), 0xFF000000u | c.value) << c.name;
    }
}

// Records every shape in the order the draw list visits it, just before that shape is drawn.
struct OrderListener : ScreenListener {
    std::vector<Shape*> drawn;
    void onPreDrawNode(Shape* shape) override { drawn.push_back(shape); }
};

TEST_F(RasterBlits, DeeperShapesDrawFirstAndEqualDepthsKeepTheirOrder) {
    OrderListener listener;
    e.setListener(&listener);
    Image* red = e.createImage();
    e.imageSetSize(red, 1, 1);
    e.imageClear(red, 1, 0, 0, 1);
    Image* blue = e.createImage();
    e.imageSetSize(blue, 1, 1);
    e.imageClear(blue, 0, 0, 1, 1);
    Sprite* near = e.createSprite();
    Sprite* far = e.createSprite();
    e.spriteAddFrame(near, red);
    e.spriteAddFrame(far, blue);
    e.shapeSetDepth(near, 1);
    e.shapeSetDepth(far, 2);
    e.shapeSetBlendFunc(near, kBlendCopy);
    e.shapeSetBlendFunc(far, kBlendCopy);
    Shape* same[4];
    for (Shape*& s : same) s = e.createShape();
    // The draw list is emptied and rebuilt by concatenate before each draw; without the reset,
    // entries from an earlier walk could remain.
    e.state().drawList_.reset();
    e.concatenate();
    e.drawDrawList();
    EXPECT_EQ(px(0, 0), bgra(0, 0, 255, 255));  // the nearer red one on top
    // Depth 2 first, then depth 1, then the depth-0 shapes (root first) in list order.
    ASSERT_EQ(listener.drawn.size(), 7u);
    EXPECT_EQ(listener.drawn[0], far);
    EXPECT_EQ(listener.drawn[1], near);
    EXPECT_EQ(listener.drawn[2], e.state().startupRoot_);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(listener.drawn[3 + i], same[i]) << i;
    // The listener is a local variable, so it is unhooked before it goes out of scope.
    e.setListener(nullptr);
}

}  // namespace
