// The 8-bit load paths with real palettes: black bias (kind 4) and depth conversion (kind 11/12) to
// palette indices, plain and run-length coded, and the default chain at an 8-bit display drawn back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

uint32_t Pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return b | g << 8 | r << 16 | a << 24; }

// Entry i of the palettes: a colour no other entry shares, with entries 1 to 9 darker than 40.
void EntryColour(uint32_t i, uint32_t& r, uint32_t& g, uint32_t& b)
{
    if (i >= 1 && i <= 9) {
        r = i * 3;
        g = i * 2;
        b = i;
        return;
    }
    r = i;
    g = 255 - i;
    b = (i * 7) & 255;
}

// The global palette and the built-in lookup palette both hold the same real colours.
class EightBitLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = GetDisplayBitDepth();
        for (CPalette* p : {&GetGlobalPalette(), &GetDefaultPalette()}) {
            p->Create(CPalette::kColours);
            for (uint32_t i = 0; i < 256; ++i) {
                uint32_t r, g, b;
                EntryColour(i, r, g, b);
                p->SetEntry(i, r, g, b);
            }
        }
        RebuildGlobalPaletteTables();
    }
    void TearDown() override
    {
        SetDisplayBitDepth(saved);
        GetDefaultPalette().Free();
        GetDefaultPalette().kind = CPalette::kNone;
        ClearGlobalPalettes();
    }
    uint32_t saved = 16;
};

// The nearest entry over 1 to 254 by the palettes' own distance, searched here independently.
uint32_t Nearest(uint32_t r, uint32_t g, uint32_t b)
{
    uint32_t best = 1, bestDistance = ~0u;
    for (uint32_t i = 1; i < 255; ++i) {
        uint32_t er, eg, eb;
        EntryColour(i, er, eg, eb);
        const uint32_t d = ColourDistance(r, g, b, er, eg, eb);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

CFrame* Frame32(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels)
{
    auto* frame = new CFrame;
    frame->Create(w, h, 32);
    std::memcpy(frame->GetPixels(), pixels.data(), pixels.size() * 4);
    return frame;
}

TEST_F(EightBitLoad, PlainFramesBecomeTheirNearestEntries)
{
    SetDisplayBitDepth(8);
    struct Case {
        const char* name;
        uint32_t bits;
    } cases[] = {{"32 bits", 32}, {"24 bits", 24}, {"16 bits (widened first)", 16}};
    const uint32_t entries[] = {10, 17, 64, 128, 200, 254};
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels;
        for (uint32_t e : entries) {
            uint32_t r, g, b;
            EntryColour(e, r, g, b);
            pixels.push_back(Pixel(r, g, b, 255));
        }
        pixels.push_back(Pixel(250, 3, 9, 255));  // between entries
        std::unique_ptr<CFrame> frame(Frame32(static_cast<uint32_t>(pixels.size()), 1, pixels));
        if (c.bits != 32) {
            CFrame converted;
            converted.Create(frame->GetWidth(), 1, c.bits);
            ASSERT_TRUE(converted.DrawFrame(frame.get(), 0, 0, &NormalRegistry::Instance())) << c.name;
            frame->CopyFrame(converted);
        }
        // The colour each pixel holds at its own depth, as the conversion sees it.
        std::vector<uint32_t> expected;
        for (uint32_t x = 0; x < frame->GetWidth(); ++x) {
            CColour seen;
            ASSERT_TRUE(frame->GetPixelColour(x, 0, seen)) << c.name;
            expected.push_back(Nearest(seen.Red(), seen.Green(), seen.Blue()));
        }
        LoadFilterChain chain;
        ASSERT_TRUE(chain.Add(11));
        EXPECT_TRUE(chain.Apply(*frame)) << c.name;
        ASSERT_EQ(frame->GetBitsPerPixel(), 8u) << c.name;
        for (uint32_t x = 0; x < frame->GetWidth(); ++x)
            EXPECT_EQ(frame->GetPixels()[x], expected[x]) << c.name << " pixel " << x;
        if (c.bits != 16) {
            for (uint32_t x = 0; x < 6; ++x)
                EXPECT_EQ(frame->GetPixels()[x], entries[x]) << c.name << ": an entry's own colour finds it";
        }
    }
}

TEST_F(EightBitLoad, DitheredConversionKeepsPaletteColoursAndSpreadsOthers)
{
    SetDisplayBitDepth(8);
    struct Case {
        const char* name;
        uint32_t r, g, b;
        bool single;  // an entry's own colour: every pixel takes that entry
    } cases[] = {{"entry 77", 77, 178, (77 * 7) & 255, true}, {"between 100 and 101", 100, 155, 190, false}};
    for (const Case& c : cases) {
        std::unique_ptr<CFrame> frame(Frame32(16, 16, std::vector<uint32_t>(256, Pixel(c.r, c.g, c.b, 255))));
        LoadFilterChain chain;
        ASSERT_TRUE(chain.Add(12));
        ASSERT_TRUE(chain.Apply(*frame)) << c.name;
        ASSERT_EQ(frame->GetBitsPerPixel(), 8u) << c.name;
        double sum[3] = {};
        std::vector<bool> used(256);
        for (uint32_t i = 0; i < 256; ++i) {
            const uint32_t index = frame->GetPixels()[i];
            ASSERT_GE(index, 1u) << c.name;
            used[index] = true;
            uint32_t r, g, b;
            EntryColour(index, r, g, b);
            sum[0] += r;
            sum[1] += g;
            sum[2] += b;
        }
        if (c.single) {
            EXPECT_TRUE(used[77]) << c.name;
        }
        EXPECT_EQ(std::count(used.begin(), used.end(), true) == 1, c.single) << c.name;
        // Error diffusion keeps the picture's average colour.
        EXPECT_NEAR(sum[0] / 256, c.r, 6.0) << c.name;
        EXPECT_NEAR(sum[1] / 256, c.g, 6.0) << c.name;
        EXPECT_NEAR(sum[2] / 256, c.b, 10.0) << c.name;
    }
}

TEST_F(EightBitLoad, BlackBiasAtEightBitsClearsDarkColours)
{
    SetDisplayBitDepth(8);
    // An 8-bit frame: entries 1 to 9 are darker than 40 and become transparent (0); others stay.
    CFrame indexed;
    indexed.Create(6, 1, 8);
    const uint8_t before[6] = {0, 3, 9, 10, 40, 255};
    std::memcpy(indexed.GetPixels(), before, 6);
    LoadFilterChain chain;
    ASSERT_TRUE(chain.Add(4));
    EXPECT_TRUE(chain.Apply(indexed));
    const uint8_t after[6] = {0, 0, 0, 10, 40, 255};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indexed.GetPixels()[i], after[i]) << "index " << int(before[i]);

    // A 32-bit frame under black bias then conversion: dark pixels are cleared to black first (plain
    // 8-bit rows keep no transparency, so they take black's nearest entry); the others their entries.
    uint32_t r, g, b;
    EntryColour(150, r, g, b);
    const uint32_t dark = Nearest(20, 30, 39), black = Nearest(0, 0, 0);
    ASSERT_NE(dark, black);
    std::unique_ptr<CFrame> frame(Frame32(3, 1, {Pixel(20, 30, 39, 255), Pixel(r, g, b, 255), Pixel(0, 0, 0, 255)}));
    LoadFilterChain both;
    ASSERT_TRUE(both.Add(4));
    ASSERT_TRUE(both.Add(11));
    EXPECT_TRUE(both.Apply(*frame));
    ASSERT_EQ(frame->GetBitsPerPixel(), 8u);
    EXPECT_EQ(frame->GetPixels()[0], black);
    EXPECT_EQ(frame->GetPixels()[1], 150);
    EXPECT_EQ(frame->GetPixels()[2], black);
}

TEST_F(EightBitLoad, DefaultChainAtAnEightBitDisplayDrawsBackThePicture)
{
    // The default frame chain (3, 6, 7, 8, 11 at an 8-bit display) on a picture of palette colours
    // with a transparent border and translucent pixels: the result is a coded 8-bit frame whose
    // planes draw back each opaque pixel's entry into 8 and 16-bit frames.
    SetDisplayBitDepth(8);
    const uint32_t w = 40, h = 12;
    std::vector<uint32_t> pixels(w * h, 0);
    std::vector<uint32_t> entryAt(w * h, 0);
    for (uint32_t y = 2; y < h - 2; ++y)
        for (uint32_t x = 3; x < w - 3; ++x) {
            const uint32_t e = 10 + (x / 4 + y) % 200;
            uint32_t r, g, b;
            EntryColour(e, r, g, b);
            const bool translucent = x == 3 || x == w - 4;
            pixels[y * w + x] = Pixel(r, g, b, translucent ? 140 : 255);
            if (!translucent)
                entryAt[y * w + x] = e;
        }
    std::unique_ptr<CFrame> frame(Frame32(w, h, pixels));
    LoadFilterChain* chain = BuildFrameLoadFilterChain();
    ASSERT_NE(chain, nullptr);
    chain->Apply(*frame);
    ASSERT_EQ(frame->GetBitsPerPixel(), 8u);
    ASSERT_NE(frame->GetFormat() & PixelFormat::kRunLength8, 0u) << "coded rows";
    // Cropped to the opaque area: the frame's position says where its pixels were.
    const int32_t left = frame->GetX(), top = frame->GetY();
    for (uint32_t destBits : {8u, 16u}) {
        CFrame dest;
        dest.Create(w, h, destBits);
        ASSERT_TRUE(dest.DrawFrame(frame.get(), 0, 0, &NormalRegistry::Instance()));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t e = entryAt[y * w + x];
                if (e == 0)
                    continue;
                const uint32_t got = dest.GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
                const uint32_t want = destBits == 8 ? e : (g_EightTo16[e] & 0xFFFF);
                ASSERT_EQ(got, want) << destBits << " bits at " << x << ", " << y << " (frame at " << left << ", "
                                     << top << ")";
            }
    }
}

} // namespace
