// The letterboxing bilinear scaler: within a rounding of a floating-point reference at every size,
// black bars, a redraw of only the changed part equal to a whole redraw, and close to what SDL's
// software renderer showed players before.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/x11/FrameScaler.h"
#include "platform/x11/ReferenceScale.h"

namespace {

struct Sizes {
    int fw, fh, ww, wh;
};

const Sizes kSizes[] = {
    {320, 240, 320, 240},    // one to one
    {320, 240, 640, 480},    // twice, no bars
    {640, 480, 1920, 1080},  // bars left and right
    {320, 240, 400, 600},    // bars above and below
    {7, 5, 23, 11},          // odd sizes, a scale that is no fraction of small numbers
    {640, 480, 1000, 750},   // 1.5625, one to one in neither axis
    {640, 480, 320, 200},    // smaller than the frame
    {3, 2, 5, 3},            // a few pixels
    // The AVX2 across mix reads eight neighbouring source pixels at once where a block's taps allow:
    {640, 480, 1024, 768},   // the title's window
    {640, 480, 1023, 767},   // a row that ends inside a block
    {640, 480, 600, 450},    // smaller, every block too wide for one load
    {7, 5, 13, 20},          // a row narrower than one load
    {9, 6, 16, 12},          // a load that starts left of its block's taps to stay inside the row
};

std::vector<uint32_t> picture(int w, int h, uint32_t seed) {
    std::vector<uint32_t> f(static_cast<size_t>(w) * h);
    uint32_t v = seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            v = v * 1664525u + 1013904223u;
            // Smooth ramps with noise and hard edges, so both the weights and the taps are checked.
            const uint32_t low = (x / 3 + y / 2) % 2 ? (v >> 24) : 0x10u;
            f[static_cast<size_t>(y) * w + x] = 0xFF000000u | ((x * 255 / w) << 16) | (((y * 7) & 0xFF) << 8) | low;
        }
    return f;
}

std::vector<uint32_t> drawWhole(platform::FrameScaler& s, const std::vector<uint32_t>& frame, const Sizes& z) {
    std::vector<uint32_t> image(static_cast<size_t>(z.ww) * z.wh, 0xDEADBEEFu);
    s.setSizes(z.fw, z.fh, z.ww, z.wh);
    s.fillBars(image.data(), z.ww);
    s.draw(frame.data(), z.fw, RECT{0, 0, z.fw, z.fh}, image.data(), z.ww);
    return image;
}

class FrameScalerSizes : public ::testing::TestWithParam<Sizes> {};

TEST_P(FrameScalerSizes, WholeFrameIsWithinARoundingOfTheReferenceWithBlackBars) {
    const Sizes z = GetParam();
    const std::vector<uint32_t> frame = picture(z.fw, z.fh, 1);
    platform::FrameScaler s;
    const std::vector<uint32_t> image = drawWhole(s, frame, z);
    const std::vector<uint32_t> expected = pelmo_test::referenceScale(frame, z.fw, z.fh, z.ww, z.wh);
    EXPECT_LE(pelmo_test::largestDifference(image.data(), expected.data(), image.size()), 2);
    // Outside the area the image is black, nothing of what it held before.
    const RECT a = s.area();
    for (int y = 0; y < z.wh; ++y)
        for (int x = 0; x < z.ww; ++x)
            if (x < a.left || x >= a.right || y < a.top || y >= a.bottom)
                ASSERT_EQ(image[static_cast<size_t>(y) * z.ww + x] & 0xFFFFFFu, 0u) << x << "," << y;
}

TEST_P(FrameScalerSizes, RedrawingTheChangedPartEqualsAWholeRedraw) {
    const Sizes z = GetParam();
    std::vector<uint32_t> frame = picture(z.fw, z.fh, 2);
    platform::FrameScaler s;
    std::vector<uint32_t> image = drawWhole(s, frame, z);
    // Changes at an edge, inside, a single pixel and a wide span that starts and ends off the
    // vector mixes' eight-pixel blocks: each redrawn alone over the last picture.
    const RECT changes[] = {{0, 0, 1, 1},
                            {z.fw / 3, z.fh / 2, std::min(z.fw, z.fw / 3 + 3), std::min(z.fh, z.fh / 2 + 2)},
                            {z.fw - 1, z.fh - 1, z.fw, z.fh},
                            {std::min(13, z.fw - 1), 0, std::min(517, z.fw), std::min(300, z.fh)}};
    uint32_t seed = 3;
    for (const RECT& c : changes) {
        const std::vector<uint32_t> other = picture(z.fw, z.fh, seed++);
        ASSERT_TRUE(c.right <= z.fw && c.bottom <= z.fh);
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x)
                frame[static_cast<size_t>(y) * z.fw + x] = other[static_cast<size_t>(y) * z.fw + x];
        const RECT drawn = s.draw(frame.data(), z.fw, c, image.data(), z.ww);
        EXPECT_LT(drawn.left, drawn.right);
        platform::FrameScaler fresh;
        const std::vector<uint32_t> whole = drawWhole(fresh, frame, z);
        ASSERT_EQ(image, whole) << "after a change at " << c.left << "," << c.top;
    }
}

TEST_P(FrameScalerSizes, EveryRoutineFormDrawsThePlainOnesPixels) {
    const Sizes z = GetParam();
    const std::vector<uint32_t> frame = picture(z.fw, z.fh, 4);
    platform::forceFrameScalingForm(platform::FrameScalingForm::Plain);
    platform::FrameScaler plain;
    const std::vector<uint32_t> byPlain = drawWhole(plain, frame, z);
    for (const platform::FrameScalingForm form : {platform::FrameScalingForm::Sse2, platform::FrameScalingForm::Avx2}) {
        if (!platform::frameScalingFormAvailable(form)) continue;
        platform::forceFrameScalingForm(form);
        platform::FrameScaler vector;
        EXPECT_EQ(drawWhole(vector, frame, z), byPlain) << "form " << static_cast<int>(form);
    }
    platform::forceFrameScalingForm(platform::FrameScalingForm::Best);
}

// The comparison above passes over a form said to be missing: a processor's own widest form must
// be said to be there, or its routines would go unchecked.
TEST(FrameScaler, EveryFormTheProcessorRunsIsAvailable) {
    EXPECT_TRUE(platform::frameScalingFormAvailable(platform::FrameScalingForm::Plain));
    EXPECT_TRUE(platform::frameScalingFormAvailable(platform::FrameScalingForm::Sse2));
    EXPECT_EQ(platform::frameScalingFormAvailable(platform::FrameScalingForm::Avx2),
              __builtin_cpu_supports("avx2") != 0);
}

// What players saw before: SDL's software renderer scaling with linear filtering to a logical size.
std::vector<uint32_t> sdlScale(const std::vector<uint32_t>& frame, const Sizes& z) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, z.ww, z.wh, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* t =
        r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, z.fw, z.fh) : nullptr;
    if (!t) return {};
    SDL_RenderSetLogicalSize(r, z.fw, z.fh);
    SDL_UpdateTexture(t, nullptr, frame.data(), z.fw * 4);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    std::vector<uint32_t> out(static_cast<size_t>(z.ww) * z.wh);
    for (int y = 0; y < z.wh; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * z.ww],
                    static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(y) * target->pitch,
                    static_cast<size_t>(z.ww) * 4);
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return out;
}

TEST_P(FrameScalerSizes, WithinAFewStepsOfWhatSdlsSoftwareRendererShowed) {
    const Sizes z = GetParam();
    const std::vector<uint32_t> frame = picture(z.fw, z.fh, 1);
    platform::FrameScaler s;
    const std::vector<uint32_t> image = drawWhole(s, frame, z);
    const std::vector<uint32_t> sdl = sdlScale(frame, z);
    ASSERT_EQ(sdl.size(), image.size()) << SDL_GetError();
    // Measured at 4 at most with SDL 2.26, bars and the area's place included.
    EXPECT_LE(pelmo_test::largestDifference(image.data(), sdl.data(), image.size()), 6);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameScalerSizes, ::testing::ValuesIn(kSizes));

TEST(FrameScaler, MixIsExactAtTheEndsAndHalfwayBetween) {
    EXPECT_EQ(platform::mixPixels(0x00102030u, 0x00FFFFFFu, 0), 0x00102030u);
    EXPECT_EQ(platform::mixPixels(0xFF000000u, 0x00FFFFFFu, 128) & 0xFFFFFFu, 0x808080u);
    EXPECT_EQ(platform::mixPixels(0x00000000u, 0x00FEFEFEu, 128) & 0xFFFFFFu, 0x7F7F7Fu);
    EXPECT_EQ(platform::mixPixels(0x00000000u, 0x00FFFFFFu, 255) & 0xFFFFFFu, 0xFEFEFEu);
}

}  // namespace
