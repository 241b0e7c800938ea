// The 5-6-5 "Normal" converters give the same frames whether they run their plain or SIMD forms:
// random frames of widths 1 to 19 drawn inside larger ones (the untouched border stands guard), and a
// frame blended onto itself where source and destination rows overlap.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/graphics/CFrame.h"

namespace {

void Randomise(CFrame& frame, std::mt19937& rng)
{
    const uint32_t bytes = frame.GetWidth() * frame.GetHeight() * frame.GetBytesPerPixel();
    for (uint32_t i = 0; i < bytes; ++i)
        frame.GetPixels()[i] = static_cast<uint8_t>(rng());
}

std::vector<uint8_t> Bytes(CFrame& frame)
{
    const uint8_t* p = frame.GetPixels();
    return std::vector<uint8_t>(p, p + frame.GetWidth() * frame.GetHeight() * frame.GetBytesPerPixel());
}

// Draws source into a copy of dest at (2, 1) with the plain forms forced or not; answers the bytes.
std::vector<uint8_t> DrawWith(bool plain, const CFrame& source, const std::vector<uint8_t>& destBytes, uint32_t destW,
                              uint32_t destH, uint32_t destBits, float alpha)
{
    CFrame dest;
    dest.Create(destW, destH, destBits);
    std::copy(destBytes.begin(), destBytes.end(), dest.GetPixels());
    ForcePlainBlitRoutines(plain);
    NormalRegistry registry;
    registry.SetAlpha(alpha);
    dest.DrawFrame(&source, 2, 1, &registry);
    ForcePlainBlitRoutines(false);
    return Bytes(dest);
}

TEST(NormalConverterForms, PlainAndSimdFormsDrawTheSameFrames)
{
    struct Case {
        const char* name;
        uint32_t destBits;
        float alpha;
    };
    const Case cases[] = {{"565 to 32", 32, 1.0f}, {"565 to 24", 24, 1.0f}, {"565 blend at 0.5", 16, 0.5f},
                          {"565 blend at 0.3", 16, 0.3f}};
    std::mt19937 rng(21);
    for (const Case& c : cases)
        for (uint32_t w = 1; w <= 19; ++w) {
            CFrame source;
            source.Create(w, 3, 16);
            Randomise(source, rng);
            CFrame dest;
            dest.Create(w + 5, 5, c.destBits);
            Randomise(dest, rng);
            const std::vector<uint8_t> before = Bytes(dest);
            EXPECT_EQ(DrawWith(true, source, before, w + 5, 5, c.destBits, c.alpha),
                      DrawWith(false, source, before, w + 5, 5, c.destBits, c.alpha))
                << c.name << " width " << w;
        }
}

TEST(NormalConverterForms, AFrameBlendedOntoItselfKeepsThePlainOrder)
{
    std::mt19937 rng(22);
    CFrame original;
    original.Create(37, 4, 16);
    Randomise(original, rng);
    std::vector<std::vector<uint8_t>> results;
    for (bool plain : {true, false}) {
        CFrame frame;
        frame.Create(37, 4, 16);
        const std::vector<uint8_t> start = Bytes(original);
        std::copy(start.begin(), start.end(), frame.GetPixels());
        ForcePlainBlitRoutines(plain);
        NormalRegistry registry;
        registry.SetAlpha(0.5f);
        frame.DrawFrame(&frame, 3, 0, &registry);
        ForcePlainBlitRoutines(false);
        results.push_back(Bytes(frame));
    }
    EXPECT_EQ(results[0], results[1]);
}

} // namespace
