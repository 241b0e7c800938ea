// A frame fitted to a window of another size: the area it covers (scaled by the smaller ratio,
// centred, bars on the other axis) and window pixels taken back to frame pixels and out again, at
// the sizes players' screens have and with the pixels on the bars.
#include <gtest/gtest.h>

#include "platform/WindowFit.h"

namespace {

struct FitCase {
    const char* name;
    int windowWidth, windowHeight, frameWidth, frameHeight;
    RECT area;
};

const FitCase kFits[] = {
    {"one to one", 640, 480, 640, 480, {0, 0, 640, 480}},
    {"1.6", 1024, 768, 640, 480, {0, 0, 1024, 768}},
    {"2", 1280, 960, 640, 480, {0, 0, 1280, 960}},
    {"2.25, bars left and right", 1920, 1080, 640, 480, {240, 0, 1680, 1080}},
    {"bars above and below", 800, 1000, 640, 480, {0, 200, 800, 800}},
    {"800 x 600 frame at 1.28", 1024, 768, 800, 600, {0, 0, 1024, 768}},
    {"smaller window", 320, 200, 640, 480, {27, 0, 293, 200}},
    {"no window area", 0, 0, 640, 480, {0, 0, 640, 480}},
};

TEST(WindowFit, TheFrameCoversTheCentredAreaOfTheSmallerRatio) {
    for (const FitCase& c : kFits) {
        const platform::WindowFit fit = platform::fitFrame(c.windowWidth, c.windowHeight, c.frameWidth, c.frameHeight);
        EXPECT_EQ(fit.area.left, c.area.left) << c.name;
        EXPECT_EQ(fit.area.top, c.area.top) << c.name;
        EXPECT_EQ(fit.area.right, c.area.right) << c.name;
        EXPECT_EQ(fit.area.bottom, c.area.bottom) << c.name;
    }
}

// A window for a frame larger than the display's area is the frame scaled down into it, whole and
// in its aspect; a frame that fits keeps its own size.
TEST(WindowFit, AWindowLargerThanTheDisplayIsTheFrameScaledDownToFit) {
    struct Case {
        const char* name;
        int frameWidth, frameHeight, areaWidth, areaHeight;
        int width, height;
    } cases[] = {
        {"fits", 640, 480, 1024, 768, 640, 480},
        {"fits exactly", 640, 480, 640, 480, 640, 480},
        {"4:3 display of 512 x 384", 640, 480, 512, 384, 512, 384},
        {"a panel takes 30 rows", 640, 480, 512, 354, 472, 354},
        {"narrow display", 640, 480, 400, 600, 400, 300},
        {"one side too large", 640, 480, 800, 400, 533, 400},
        {"no area known", 640, 480, 0, 0, 640, 480},
    };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        platform::windowSizeWithin(c.frameWidth, c.frameHeight, c.areaWidth, c.areaHeight, &width, &height);
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
    }
}

struct PointCase {
    const char* name;
    int windowWidth, windowHeight;
    POINT window;
    POINT frame;
};

// A 640 x 480 frame throughout.
const PointCase kPoints[] = {
    {"one to one", 640, 480, {400, 324}, {400, 324}},
    {"1.6, the title's button", 1024, 768, {512, 603}, {320, 377}},
    {"2.25, right of the left bar", 1920, 1080, {240, 0}, {0, 0}},
    {"2.25, the frame's last pixel", 1920, 1080, {1679, 1079}, {639, 479}},
    {"2.25, on the left bar", 1920, 1080, {239, 500}, {-1, 222}},
    {"2.25, on the right bar", 1920, 1080, {1680, 500}, {640, 222}},
    {"bar above", 800, 1000, {400, 199}, {320, -1}},
};

TEST(WindowFit, WindowPixelsAreTheFramePixelsDrawnThere) {
    for (const PointCase& c : kPoints) {
        const platform::WindowFit fit = platform::fitFrame(c.windowWidth, c.windowHeight, 640, 480);
        const POINT p = platform::windowToFrame(fit, c.window.x, c.window.y);
        EXPECT_EQ(p.x, c.frame.x) << c.name;
        EXPECT_EQ(p.y, c.frame.y) << c.name;
    }
}

TEST(WindowFit, TheMiddleOfEachFramePixelComesBackToItInAnEnlargedFrame) {
    for (const FitCase& c : kFits) {
        const platform::WindowFit fit = platform::fitFrame(c.windowWidth, c.windowHeight, c.frameWidth, c.frameHeight);
        // A window smaller than the frame shows several frame pixels in one of its own.
        if (fit.scale < 1.0f) continue;
        for (int y = 0; y < c.frameHeight; y += 7)
            for (int x = 0; x < c.frameWidth; x += 5) {
                const POINT w = platform::frameToWindow(fit, x, y);
                const POINT back = platform::windowToFrame(fit, w.x, w.y);
                ASSERT_EQ(back.x, x) << c.name << " at " << x << "," << y;
                ASSERT_EQ(back.y, y) << c.name << " at " << x << "," << y;
            }
    }
}

}  // namespace
