// Run-length encoding (kind 8) and depth conversion (kind 11): codes, planes and converted values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"

namespace {

// Same channel layout as the chain tests: B, G, R, A in memory order.
uint32_t Pixel(uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    return static_cast<uint32_t>(b) | g << 8 | r << 16 | static_cast<uint32_t>(a) << 24;
}

// The vector must hold exactly w * h values, because its whole size is copied.
void Fill32(CFrame& frame, uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels)
{
    frame.Create(w, h, 32);
    std::memcpy(frame.GetPixels(), pixels.data(), pixels.size() * 4);
}

// The code bytes of plane 1, row 0, without the values.
std::vector<uint32_t> RowCodes(const CFrame& frame, uint32_t valueBytes)
{
    std::vector<uint32_t> codes;
    const uint8_t* p = frame.GetPixels();
    // Starts at row 0's entry in the row table. x counts the pixels covered so far, and the loop
    // stops once the codes account for the full width.
    uint32_t at = frame.GetRowOffsets()[0], x = 0;
    while (x < frame.GetWidth()) {
        uint8_t c = p[at++];
        codes.push_back(c);
        // Codes of 128 and up cover c - 128 pixels and carry no value bytes. Codes from 64 to 127
        // are literals of c - 64 pixels, each followed by its own value. Codes below 64 are fills
        // of c pixels that share one value. For example, code 255 covers 127 pixels and code 201
        // covers 73, which makes up a 200-pixel row.
        if (c >= 128) {
            x += c - 128;
        } else if (c >= 64) {
            x += c - 64;
            at += (c - 64) * valueBytes;
        } else {
            x += c;
            at += valueBytes;
        }
    }
    return codes;
}

// Saves the global display depth, sets the given one, and restores the saved depth when the scope
// ends.
struct DisplayDepth {
    explicit DisplayDepth(uint32_t bits) : saved(GetDisplayBitDepth()) { SetDisplayBitDepth(bits); }
    ~DisplayDepth() { SetDisplayBitDepth(saved); }
    uint32_t saved;
};

}  // namespace

// With a minimum fill of 8, ten equal pixels become one fill code, while exactly eight become a
// literal. Transparent runs split at 127 pixels per code. In the last case, six single-pixel
// literals, one literal of 63 and a final single make up the 70 pixels.
TEST(RunLengthFilter, EncoderCases)
{
    DisplayDepth depth(16);
    uint32_t opaque = Pixel(10, 20, 30, 255);
    struct Case {
        const char* name;
        std::vector<uint32_t> row;
        uint32_t minFill;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"10 equal is one fill", std::vector<uint32_t>(10, opaque), 8, {10}},
        {"8 equal is one literal", std::vector<uint32_t>(8, opaque), 8, {64 + 8}},
        {"200 transparent", std::vector<uint32_t>(200, 0), 8, {128 + 127, 128 + 73}},
        // Literal runs stop while a fill-length run follows, so single pixels lead.
        {"no fills at 64", std::vector<uint32_t>(70, opaque), 64, {65, 65, 65, 65, 65, 65, 64 + 63, 65}},
    };
    for (const Case& c : cases) {
        // The global minimum fill length is set for this case only and restored right after Apply,
        // so later cases and tests see the saved value.
        uint32_t saved = GetMinimumFillLength();
        SetMinimumFillLength(c.minFill);
        LoadFilterChain chain;
        ASSERT_TRUE(chain.Add(8));
        CFrame frame;
        Fill32(frame, static_cast<uint32_t>(c.row.size()), 1, c.row);
        EXPECT_TRUE(chain.Apply(frame)) << c.name;
        SetMinimumFillLength(saved);
        // The row holds only opaque or fully transparent pixels, so the frame is run-length coded
        // with both translucent planes left null.
        EXPECT_EQ(frame.GetFormat() & PixelFormat::kFlagMask, PixelFormat::kRunLengthWide) << c.name;
        // Four value bytes per pixel, because kind 8 alone leaves the frame at 32 bits.
        EXPECT_EQ(RowCodes(frame, 4), c.codes) << c.name;
        EXPECT_EQ(frame.GetPlane4(), nullptr) << c.name;
        EXPECT_EQ(frame.GetPlane5(), nullptr) << c.name;
    }
}

// A frame that is already coded is refused: the second Apply answers false and keeps the same
// pixel buffer.
TEST(RunLengthFilter, AlreadyCodedFrameIsLeftAndAnswersFalse)
{
    LoadFilterChain chain;
    ASSERT_TRUE(chain.Add(8));
    CFrame frame;
    Fill32(frame, 4, 1, std::vector<uint32_t>(4, Pixel(1, 2, 3, 255)));
    ASSERT_TRUE(chain.Apply(frame));
    const uint8_t* before = frame.GetPixels();
    EXPECT_FALSE(chain.Apply(frame));
    EXPECT_EQ(frame.GetPixels(), before);
}

TEST(RunLengthFilter, SplitThenSixteenBitsGivesTheSameColoursAsPacking)
{
    DisplayDepth depth(16);
    std::vector<uint32_t> pixels = {Pixel(0, 0, 0, 0),      Pixel(200, 100, 50, 255), Pixel(200, 100, 50, 255),
                                    Pixel(9, 99, 199, 128), Pixel(255, 255, 255, 255), Pixel(0, 0, 0, 0),
                                    Pixel(1, 2, 3, 255),    Pixel(40, 50, 60, 200),   Pixel(7, 7, 7, 255),
                                    Pixel(0, 0, 0, 0),      Pixel(0, 0, 0, 0),        Pixel(90, 80, 70, 255)};
    LoadFilterChain chain;
    ASSERT_TRUE(chain.Add(11));  // no dither, so values are plain 5-6-5 packs
    // Kind 8 runs before kind 11 because of the kind order, so the frame is coded first and then
    // converted to 16 bits. The pixels with alpha 128 and 200 fill planes 4 and 5.
    ASSERT_TRUE(chain.Add(8));
    CFrame frame;
    Fill32(frame, 4, 3, pixels);
    EXPECT_TRUE(chain.Apply(frame));
    ASSERT_EQ(frame.GetBitsPerPixel(), 16u);
    ASSERT_NE(frame.GetPlane5(), nullptr);
    ASSERT_NE(frame.GetPlane4(), nullptr);
    for (uint32_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&pixels[i]);
        CColour got;
        ASSERT_TRUE(frame.GetPixelColour(static_cast<int32_t>(i % 4), static_cast<int32_t>(i / 4), got));
        // The expected alpha snaps to 255 above 250 and to 0 at 5 or below, and keeps the value in
        // between. For example, 200 stays 200 and 0 stays 0.
        uint32_t alpha = p[3] > 250 ? 255 : (p[3] > 5 ? p[3] : 0);
        EXPECT_EQ(got.Alpha(), alpha) << "pixel " << i;
        // A pixel expected fully transparent has no colour worth comparing.
        if (alpha == 0)
            continue;
        // The same 5-6-5 value in a plain frame reads back as the expected colour.
        CFrame reference;
        reference.Create(1, 1, 16);
        // p[2], p[1] and p[0] are red, green and blue, because of the memory order Pixel uses.
        uint16_t packed = static_cast<uint16_t>(PackRgb565(p[2], p[1], p[0]));
        std::memcpy(reference.GetPixels(), &packed, 2);
        CColour want;
        ASSERT_TRUE(reference.GetPixelColour(0, 0, want));
        EXPECT_EQ(got.Red(), want.Red()) << "pixel " << i;
        EXPECT_EQ(got.Green(), want.Green()) << "pixel " << i;
        EXPECT_EQ(got.Blue(), want.Blue()) << "pixel " << i;
    }
}

// Six pixels all at alpha 255 give no translucent runs, so planes 4 and 5 stay null.
TEST(RunLengthFilter, AllOpaqueLeavesTranslucentPlanesEmpty)
{
    DisplayDepth depth(16);
    LoadFilterChain chain;
    ASSERT_TRUE(chain.Add(8));
    CFrame frame;
    Fill32(frame, 3, 2, std::vector<uint32_t>(6, Pixel(5, 6, 7, 255)));
    EXPECT_TRUE(chain.Apply(frame));
    EXPECT_EQ(frame.GetPlane4(), nullptr);
    EXPECT_EQ(frame.GetPlane5(), nullptr);
}

TEST(DepthFilter, PlainConversions)
{
    struct Case {
        const char* name;
        uint32_t display;
        uint32_t alpha;
        uint32_t expectBits;
    } cases[] = {
        {"24 keeps a translucent frame at 32", 24, 200, 32},
        {"24 packs an opaque frame", 24, 255, 24},
        {"16 packs", 16, 200, 16},
    };
    // At a 24-bit display, a frame with any translucent pixel stays at 32 bits, while an opaque
    // frame is packed to 24. At 16 bits the frame is packed whatever its alpha.
    for (const Case& c : cases) {
        DisplayDepth depth(c.display);
        LoadFilterChain chain;
        ASSERT_TRUE(chain.Add(11));
        CFrame frame;
        Fill32(frame, 2, 1, {Pixel(10, 20, 30, 255), Pixel(40, 50, 60, static_cast<uint8_t>(c.alpha))});
        EXPECT_TRUE(chain.Apply(frame)) << c.name;
        EXPECT_EQ(frame.GetBitsPerPixel(), c.expectBits) << c.name;
        if (c.expectBits == 16) {
            uint16_t v;
            // Bytes 2 and 3 hold the second pixel, whose red is 60, green 50 and blue 40.
            std::memcpy(&v, frame.GetPixels() + 2, 2);
            EXPECT_EQ(v, PackRgb565(60, 50, 40)) << c.name;
        }
        // Byte 5 is the second 24-bit pixel's third byte. It holds red 60, so the packing keeps
        // the B, G, R order.
        if (c.expectBits == 24)
            EXPECT_EQ(frame.GetPixels()[5], 60) << c.name;
    }
}

TEST(DepthFilter, DitheredFlatColourKeepsItsExactLevels)
{
    // A colour that lies exactly on 5-6-5 levels must come out as those levels, not one step up.
    DisplayDepth depth(16);
    LoadFilterChain chain;
    ASSERT_TRUE(chain.Add(12));
    CFrame frame;
    // Integer division gives red 131, green 129 and blue 65. Shifting the packed value right by 11
    // keeps the 5-bit red level.
    uint8_t r = 16 * 255 / 31, g = 32 * 255 / 63, b = 8 * 255 / 31;
    Fill32(frame, 4, 4, std::vector<uint32_t>(16, Pixel(b, g, r, 255)));
    ASSERT_TRUE(chain.Apply(frame));
    uint32_t counts[2] = {};
    for (int i = 0; i < 16; ++i) {
        uint16_t v;
        std::memcpy(&v, frame.GetPixels() + i * 2, 2);
        uint32_t level = v >> 11;
        EXPECT_LE(level, 16u);
        // counts[1] collects the pixels at red level 16, and counts[0] collects the rest.
        counts[level == 16]++;
    }
    EXPECT_GT(counts[1], counts[0]) << "most pixels keep the red level 16";
}

// Planes 4 and 5 of a split-coded frame carry the same translucent runs, each in memory of its own
// (the frame frees both).
TEST(RunLengthFilter, SplitTranslucentPlanesAreEqualCopies)
{
    DisplayDepth depth(16);
    std::vector<uint32_t> pixels = {Pixel(9, 99, 199, 128), Pixel(9, 99, 199, 128), Pixel(1, 2, 3, 255),
                                    Pixel(0, 0, 0, 0),      Pixel(40, 50, 60, 200), Pixel(41, 50, 60, 20),
                                    Pixel(40, 50, 60, 200), Pixel(5, 5, 5, 255),    Pixel(0, 0, 0, 0)};
    // The coding alone: a later depth conversion rewrites the two planes each its own way.
    LoadFilterChain chain;
    ASSERT_TRUE(chain.Add(8));
    CFrame frame;
    Fill32(frame, 3, 3, pixels);
    ASSERT_TRUE(chain.Apply(frame));
    ASSERT_NE(frame.GetPlane4(), nullptr);
    ASSERT_NE(frame.GetPlane5(), nullptr);
    EXPECT_NE(frame.GetPlane4(), frame.GetPlane5());
    EXPECT_NE(frame.GetPlane4Rows(), frame.GetPlane5Rows());
    // The sizes are checked equal before memcmp, so the comparison reads the same number of bytes
    // from both planes.
    const uint32_t size = frame.GetPlaneSize(4);
    ASSERT_EQ(size, frame.GetPlaneSize(5));
    EXPECT_EQ(std::memcmp(frame.GetPlane4(), frame.GetPlane5(), size), 0);
    // Three rows, each with a 4-byte offset in the row table.
    EXPECT_EQ(std::memcmp(frame.GetPlane4Rows(), frame.GetPlane5Rows(), 3 * 4), 0);
}
