// The block dither towards 5-6-5 gives the per-pixel ditherer's levels exactly, retry guard included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "storefront/graphics/Filters/ColourQuantiser.h"
#include "storefront/graphics/Filters/Dither565.h"

namespace {

struct Levels {
    uint32_t r5, g6, b5;
    // Compares all three levels, so whole vectors of Levels can be compared with ==.
    bool operator==(const Levels& o) const { return r5 == o.r5 && g6 == o.g6 && b5 == o.b5; }
};

// Pixels of every kind the pictures hold: smooth ramps, flat areas and noise, so that error
// carries across rows, wraps the ring and (with a low threshold) trips the retry guard.
std::vector<uint8_t> Picture(uint32_t width, uint32_t height, size_t step)
{
    // Step is the bytes per pixel, 3 or 4; the first three bytes are blue, green and red, as the
    // reference call below reads them.
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * step);
    uint32_t seed = 12345;
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        // The seed advances for every pixel, not only in noise rows, so the noise depends on each
        // pixel's position.
        seed = seed * 1103515245u + 12345u;
        const uint32_t x = static_cast<uint32_t>(i % width), y = static_cast<uint32_t>(i / width);
        uint8_t* p = &bytes[i * step];
        // Rows take turns by y modulo 3: a ramp along x, a flat colour (blue 0x80, green 0x41, red
        // 0xFF), then noise from the seed's upper bytes.
        if (y % 3 == 0) {
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(x * 3);
            p[2] = static_cast<uint8_t>(255 - x * 5);
        } else if (y % 3 == 1) {
            p[0] = 0x80;
            p[1] = 0x41;
            p[2] = 0xFF;
        } else {
            p[0] = static_cast<uint8_t>(seed >> 8);
            p[1] = static_cast<uint8_t>(seed >> 16);
            p[2] = static_cast<uint8_t>(seed >> 24);
        }
        // Four-byte pixels get full alpha.
        if (step == 4) p[3] = 255;
    }
    return bytes;
}

}  // namespace

TEST(Dither565, BlockGivesThePerPixelLevels)
{
    struct Case {
        const char* name;
        uint32_t width, height;
        size_t step;
        float threshold;
    } cases[] = {
        {"one column", 1, 9, 4, 0.5f},         {"two columns", 2, 9, 3, 0.5f},
        {"three columns", 3, 7, 4, 0.5f},      {"odd width", 37, 11, 3, 0.5f},
        {"wide, 32-bit", 300, 6, 4, 0.5f},     {"catalogue threshold", 64, 12, 4, 100.8f},
        {"retries often", 50, 12, 4, 0.05f},   {"retries always", 17, 5, 3, 0.0f},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Picture(c.width, c.height, c.step);
        const size_t count = static_cast<size_t>(c.width) * c.height;
        std::vector<Levels> want(count), got(count);
        // The reference is the per-pixel ditherer, fed every pixel in order as red, green, blue
        // scaled to 0..1.
        ErrorDiffusionDither reference(c.width, c.threshold, nullptr, nullptr);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* in = &bytes[i * c.step];
            reference.PickLevels565(in[2] / 255.0f, in[1] / 255.0f, in[0] / 255.0f, want[i].r5, want[i].g6, want[i].b5);
        }
        // The callback receives each pixel's index with its levels, so the block may report them
        // in any order and still be compared pixel by pixel.
        ASSERT_TRUE(DitherBlockTo565(bytes.data(), c.step, count, c.width, c.threshold,
                                     [&](size_t i, uint32_t r5, uint32_t g6, uint32_t b5) { got[i] = {r5, g6, b5}; }))
            << c.name;
        // The ASSERT stops at the first pixel that differs, and the message names both triples.
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(got[i] == want[i]) << c.name << ": pixel " << i << " gives " << got[i].r5 << "," << got[i].g6
                                           << "," << got[i].b5 << " instead of " << want[i].r5 << "," << want[i].g6
                                           << "," << want[i].b5;
    }
}

// Taken a stretch at a time (stretches that end inside rows, and past the end), the block gives the
// levels it gives whole, as its state carries over between calls.
TEST(Dither565, StretchesGiveTheLevelsOfTheWholeBlock)
{
    // An odd width that none of the stretch lengths divide, so stretches end inside rows.
    const uint32_t width = 23, height = 17;
    const std::vector<uint8_t> picture = Picture(width, height, 4);
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<Levels> whole(count), stretched(count);
    ASSERT_TRUE(DitherBlockTo565(picture.data(), 4, count, width, 0.2f,
                                 [&](size_t i, uint32_t r, uint32_t g, uint32_t b) { whole[i] = {r, g, b}; }));
    // Stretches of 1, 7, three rows (69) and one longer than the whole picture (count + 5).
    for (const size_t stretch : {size_t{1}, size_t{7}, size_t{width * 3}, count + 5}) {
        auto sink = [&](size_t i, uint32_t r, uint32_t g, uint32_t b) { stretched[i] = {r, g, b}; };
        Dither565Steps<decltype(sink)> steps(picture.data(), 4, count, width, 0.2f, sink);
        // Ok reports whether the stepper was set up; stepping a stepper that was not set up is not
        // tried.
        ASSERT_TRUE(steps.Ok());
        size_t calls = 1;
        while (!steps.Continue(stretch)) ++calls;
        EXPECT_EQ(calls, (count + stretch - 1) / stretch) << stretch;
        // Equal to the whole-block levels only if the error carried over between calls survives
        // each stretch boundary.
        EXPECT_TRUE(stretched == whole) << stretch;
    }
}
