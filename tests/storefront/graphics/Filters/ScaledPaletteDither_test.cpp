// The scaled 8-bit blit's dither to the palette: error diffusion, and its hand-over to the blitters.
#include <gtest/gtest.h>

#include <vector>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/PixelView.h"
#include "storefront/blit/ScaledRegistry.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/ScaledPaletteDither.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

// A palette of five greys: entry k (1 to 5) is grey (k - 1) x 64 (255 for entry 5); every other
// entry is black too.
constexpr uint32_t kGrey[6] = {0, 0, 64, 128, 192, 255};

class FiveGreys : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPalette& global = GetGlobalPalette();
        global.Create(CPalette::kColours);
        for (uint32_t i = 0; i < 256; ++i)
            global.SetEntry(i, 0, 0, 0);
        for (uint32_t k = 1; k <= 5; ++k)
            global.SetEntry(k, kGrey[k], kGrey[k], kGrey[k]);
        RebuildGlobalPaletteTables();
    }
    void TearDown() override { ClearGlobalPalettes(); }
};

TEST_F(FiveGreys, FlatGreyBecomesAMixWhoseAverageIsTheGrey)
{
    struct Case {
        const char* name;
        uint16_t value;
        double red;       // the grey's red channel as widened from 5-6-5
        bool mixed;       // lies between two entries
    };
    const Case cases[] = {
        {"black stays black", 0x0000, 0.0, false},
        {"white stays white", 0xFFFF, 255.0, false},
        {"grey 132 between 128 and 192", 0x8410, 132.0, true},
        {"grey 165 between 128 and 192", 0xA514, 165.0, true},
    };
    for (const Case& c : cases) {
        const uint32_t w = 32, h = 32;
        std::vector<uint16_t> picture(w * h, c.value);
        std::vector<uint8_t> indices(w * h, 99);
        ASSERT_TRUE(DitherRgb565ToPalette(picture.data(), w, h, indices.data())) << c.name;
        double sum = 0;
        bool seen[6] = {};
        for (uint8_t i : indices) {
            ASSERT_TRUE(i >= 1 && i <= 5) << c.name << ": index " << int(i);
            sum += kGrey[i];
            seen[i] = true;
        }
        EXPECT_EQ(seen[3] && seen[4], c.mixed) << c.name;
        EXPECT_NEAR(sum / (w * h), c.red, 3.0) << c.name;
    }
}

TEST_F(FiveGreys, EmptyPicturesAndMissingBuffers)
{
    uint16_t one = 0;
    uint8_t index = 7;
    EXPECT_TRUE(DitherRgb565ToPalette(&one, 0, 5, &index));
    EXPECT_EQ(index, 7);
    EXPECT_FALSE(DitherRgb565ToPalette(nullptr, 1, 1, &index));
    EXPECT_FALSE(DitherRgb565ToPalette(&one, 1, 1, nullptr));
}

TEST_F(FiveGreys, ScaledEightBitBlitsDitherBackToThePalette)
{
    // A checkerboard of greys 64 and 255 halved: the filter makes it grey 159.5, nearer 128 than 192,
    // so a nearest-entry pass would give entry 3 alone; the dither handed to the blitters at start-up
    // mixes entries 3 and 4 about half and half.
    CFrame source, dest;
    source.Create(32, 32, 8);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            source.GetPixels()[y * 32 + x] = ((x + y) & 1) != 0 ? 2 : 5;
    dest.Create(16, 16, 8);
    const PixelView sv = source.GetPixelView(), dv = dest.GetPixelView();
    const Rect sr{0, 0, 32, 32}, dr{0, 0, 16, 16};
    ConverterRoutine routine = ScaledRegistry::Instance().Lookup(8, 0, 8, 0);
    ASSERT_NE(routine, nullptr);
    routine(&sv, &sr, &dv, &dr, &ScaledRegistry::Instance());
    uint32_t count[6] = {};
    for (uint32_t i = 0; i < 16 * 16; ++i) {
        const uint8_t index = dest.GetPixels()[i];
        ASSERT_TRUE(index >= 1 && index <= 5) << int(index);
        ++count[index];
    }
    EXPECT_GT(count[3], 50u);
    EXPECT_GT(count[4], 50u);
}

} // namespace
