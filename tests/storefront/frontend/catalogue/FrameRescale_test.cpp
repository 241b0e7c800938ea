// Library frames copied to another size: the size asked for, the picture kept, and no copy for no
// source or an empty size.
#include <gtest/gtest.h>

#include "storefront/frontend/catalogue/FrameRescale.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"

namespace {

// The library runs at 16 bits, which it sets at start-up.
class RescaledFrameCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The depth in force before the case is kept so TearDown can restore it and later tests do
        // not inherit 16 bits.
        m_previous = GetDisplayBitDepth();
        SetDisplayBitDepth(16);
    }
    void TearDown() override { SetDisplayBitDepth(m_previous); }

private:
    // Holds the depth SetUp found; it is zero only until SetUp runs.
    uint32_t m_previous = 0;
};

TEST_F(RescaledFrameCopyTest, MakesTheSizeAskedForAndKeepsAPlainPicture) {
    CFrame source;
    source.Create(8, 6, 16);
    CColour teal(0, 128, 128, 255);
    // A source of one colour makes every pixel of any rescale the same colour, whatever the
    // sampling.
    source.Fill(teal);
    // The expected value comes from a 1x1 frame filled the same way, so packed 16-bit values are
    // compared without knowing the packing.
    CFrame sample;
    sample.Create(1, 1, 16);
    sample.Fill(teal);
    const struct {
        const char* name;
        int32_t width, height;
    } cases[] = {{"half", 4, 3}, {"same", 8, 6}, {"larger", 20, 9}, {"one pixel", 1, 1}};
    for (const auto& c : cases) {
        auto copy = RescaledFrameCopy(&source, c.width, c.height);
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_EQ(copy->GetBitsPerPixel(), 16u) << c.name;
        EXPECT_EQ(copy->GetWidth(), static_cast<uint32_t>(c.width)) << c.name;
        EXPECT_EQ(copy->GetHeight(), static_cast<uint32_t>(c.height)) << c.name;
        // Every pixel is checked, so a row or column the copy leaves unfilled fails with its
        // coordinates.
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(copy->GetPixel(x, y), sample.GetPixel(0, 0)) << c.name << " at " << x << "," << y;
    }
}

TEST_F(RescaledFrameCopyTest, NoSourceOrAnEmptySizeGivesNoCopy) {
    CFrame source;
    source.Create(4, 4, 16);
    // Four refusals: no source, zero width, negative height, and a source frame never created.
    EXPECT_EQ(RescaledFrameCopy(nullptr, 4, 4), nullptr);
    EXPECT_EQ(RescaledFrameCopy(&source, 0, 4), nullptr);
    EXPECT_EQ(RescaledFrameCopy(&source, 4, -1), nullptr);
    CFrame empty;
    EXPECT_EQ(RescaledFrameCopy(&empty, 4, 4), nullptr);
}

}  // namespace
