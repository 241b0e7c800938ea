// The four-lane 5-6-5 blend step against its closed form, and the plain blend's known values.
#include <gtest/gtest.h>

#include "storefront/blit/Blend565.h"

namespace {

// Closed form for a 5-bit channel: (2x + 31) / 62 rounds x / 31 to the nearest integer, with
// halves rounding up, where x = s·k + d·(31 − k). For example, s = 1, d = 0, k = 16 gives (32 +
// 31) / 62 = 1, since 16/31 is about 0.52.
uint32_t ClosedRB(uint32_t s, uint32_t d, uint32_t k) { return (2 * (s * k + d * (31 - k)) + 31) / 62; }
// The same rounding for the 6-bit green channel over 63 weight steps. For example, s = 63, d = 0,
// k = 32 gives x = 2016, and (4032 + 63) / 126 = 32.
uint32_t ClosedG(uint32_t s, uint32_t d, uint32_t k) { return (2 * (s * k + d * (63 - k)) + 63) / 126; }

// Red takes the 5-bit part of the green value, blue its complement, so the 64 x 64 green pairs
// also run through all 32 x 32 red and blue pairs.
uint16_t Pixel(uint32_t g) { return static_cast<uint16_t>(((g & 31) << 11) | (g << 5) | (31 - (g & 31))); }

// Exhaustive check: all 256 weights, all 64 source greens and all 64 destination greens, with red
// and blue covering their 32 x 32 pairs through Pixel.
TEST(Blend565Step, EveryWeightAndChannelPairMatchesClosedForm)
{
    for (uint32_t w = 0; w < 256; ++w) {
        // The 8-bit weight keeps its top six bits for green and its top five for red and blue. At
        // w = 255 this gives 63 and 31, so the closed form returns the source channel unchanged.
        uint32_t kG = w >> 2, kRB = w >> 3;
        for (uint32_t sg = 0; sg < 64; ++sg) {
            // The destination green steps by 4 so that each call blends four different
            // destinations in its four lanes, which makes 16 calls per source green.
            for (uint32_t dg = 0; dg < 64; dg += 4) {
                uint16_t source[4], dest[4], weights[4];
                for (uint32_t j = 0; j < 4; ++j) {
                    source[j] = Pixel(sg);
                    dest[j] = Pixel(dg + j);
                    weights[j] = static_cast<uint16_t>(w);
                }
                // The blended pixels come back in dest; the loop below reads them as r.
                Blend565Quad(source, dest, weights);
                for (uint32_t j = 0; j < 4; ++j) {
                    // d is rebuilt from Pixel because dest now holds the results.
                    uint32_t d = Pixel(dg + j), s = source[j], r = dest[j];
                    // The expected pixel is put together channel by channel: red in bits 11–15,
                    // green in bits 5–10, blue in bits 0–4.
                    uint32_t want = (ClosedRB(s >> 11, d >> 11, kRB) << 11) | (ClosedG((s >> 5) & 63, (d >> 5) & 63, kG) << 5) |
                                    ClosedRB(s & 31, d & 31, kRB);
                    ASSERT_EQ(r, want) << "w=" << w << " s=" << s << " d=" << d;
                    // The one-pixel lane form must match the four-lane step bit for bit.
                    ASSERT_EQ(Blend565QuadLane(s, d, w), want) << "lane form, w=" << w << " s=" << s << " d=" << d;
                }
            }
        }
    }
}

// Each lane gets a different weight. At w = 64, red is (496 + 31) / 62 = 8 and green is (2016 +
// 63) / 126 = 16, which gives 0x4208. At 128, red is 16 and green is 32, which gives 0x8410.
TEST(Blend565Step, LanesUseTheirOwnWeights)
{
    uint16_t source[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    uint16_t dest[4] = {0, 0, 0, 0};
    uint16_t weights[4] = {0, 64, 128, 255};
    Blend565Quad(source, dest, weights);
    EXPECT_EQ(dest[0], 0x0000);
    EXPECT_EQ(dest[1], 0x4208);
    EXPECT_EQ(dest[2], 0x8410);
    EXPECT_EQ(dest[3], 0xFFFF);
}

// Unlike the step, the plain blend at 255 does not reach white over black (30, 62, 30), yet it
// reaches black over white.
TEST(Blend565Plain, KnownValues)
{
    struct Case {
        const char* name;
        uint32_t s, d, w, want;
    } cases[] = {
        {"white over black at 255 stops short", 0xFFFF, 0x0000, 255, (30u << 11) | (62u << 5) | 30u},
        {"black over white at 255 arrives", 0x0000, 0xFFFF, 255, 0x0000},
        {"white over black at 128", 0xFFFF, 0x0000, 128, (15u << 11) | (31u << 5) | 15u},
        {"white over black at 64", 0xFFFF, 0x0000, 64, 0x39E7},
        {"black over white at 128", 0x0000, 0xFFFF, 128, (15u << 11) | (31u << 5) | 15u},
        {"weight 0 keeps the destination", 0x1234, 0xABCD, 0, 0xABCD},
    };
    // Each case names itself in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(Blend565Plain(c.s, c.d, c.w), c.want) << c.name;
    // Black over white at 128: the step rounds the same way.
    EXPECT_EQ(Blend565QuadLane(0x0000, 0xFFFF, 128), (15u << 11) | (31u << 5) | 15u);
}

// The weight steps by 5, so 255 (51 × 5) is the last weight tested.
TEST(Blend565Plain, DiffersFromStepByAtMostTwo)
{
    for (uint32_t w = 0; w < 256; w += 5)
        for (uint32_t s = 0; s < 64; ++s)
            for (uint32_t d = 0; d < 64; ++d) {
                uint32_t sp = Pixel(s), dp = Pixel(d);
                uint32_t a = Blend565Plain(sp, dp, w), b = Blend565QuadLane(sp, dp, w);
                // The absolute difference is taken on unsigned values, ordering them first so it
                // cannot wrap.
                auto diff = [](uint32_t x, uint32_t y) { return x > y ? x - y : y - x; };
                ASSERT_LE(diff(a >> 11, b >> 11), 2u);
                ASSERT_LE(diff((a >> 5) & 63, (b >> 5) & 63), 2u);
                ASSERT_LE(diff(a & 31, b & 31), 2u);
            }
}

} // namespace
