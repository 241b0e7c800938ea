// The load-filter chain's ordering and refusal rules and the single-pixel filter kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"

namespace {

// Walks the chain's singly linked filters from the head's GetNext() until nullptr, so the kinds
// come back in the order the chain will run them.
std::vector<uint32_t> Kinds(const LoadFilterChain& chain)
{
    std::vector<uint32_t> kinds;
    for (LoadFilter* f = chain.GetNext(); f != nullptr; f = f->GetNext())
        kinds.push_back(f->GetKind());
    return kinds;
}

// Sets the global display bit depth for one scope and puts the saved depth back on destruction, so
// one case's depth never reaches the next case or test.
struct DisplayDepth {
    explicit DisplayDepth(uint32_t bits) : saved(GetDisplayBitDepth()) { SetDisplayBitDepth(bits); }
    ~DisplayDepth() { SetDisplayBitDepth(saved); }
    uint32_t saved;
};

// Copies pixels.size() * 4 bytes into the new frame, so the vector must hold exactly w * h values.
void Fill32(CFrame& frame, uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels)
{
    frame.Create(w, h, 32);
    std::memcpy(frame.GetPixels(), pixels.data(), pixels.size() * 4);
}

// Lays the channels out so that the bytes in memory read B, G, R, A on a little-endian machine;
// for example, Pixel(9, 9, 9, 4) is 0x04090909.
uint32_t Pixel(uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    return static_cast<uint32_t>(b) | g << 8 | r << 16 | static_cast<uint32_t>(a) << 24;
}

}  // namespace

TEST(LoadFilterChain, KeepsKindOrderAndRefusesDuplicates)
{
    DisplayDepth depth(16);
    LoadFilterChain chain;
    // Kinds are added out of order, but the chain keeps them ascending, as the check of 3, 6, 8
    // shows.
    EXPECT_TRUE(chain.Add(8));
    EXPECT_TRUE(chain.Add(3));
    EXPECT_TRUE(chain.Add(6));
    EXPECT_EQ(Kinds(chain), (std::vector<uint32_t>{3, 6, 8}));
    EXPECT_FALSE(chain.Add(9)) << "9 is stored as 8";
    EXPECT_TRUE(chain.Add(11));
    EXPECT_FALSE(chain.Add(12)) << "12 is stored as 11";
    // Kinds 1 and 13 are refused even though the chain is unlocked.
    EXPECT_FALSE(chain.Add(1));
    EXPECT_FALSE(chain.Add(13));
    // While the chain is locked, Add and Remove both answer false; after unlocking, Remove works
    // again.
    chain.SetLocked(true);
    EXPECT_FALSE(chain.Add(2));
    EXPECT_FALSE(chain.Remove(3));
    chain.SetLocked(false);
    EXPECT_TRUE(chain.Remove(6));
    EXPECT_EQ(Kinds(chain), (std::vector<uint32_t>{3, 8, 11}));
}

// At a 16-bit display, adding kind 4 also brings kind 7. At an 8-bit display, kind 4 comes alone.
TEST(LoadFilterChain, BlackBiasBringsUnpremultiplyExceptAtEightBits)
{
    struct Case {
        const char* name;
        uint32_t display;
        std::vector<uint32_t> expected;
    } cases[] = {{"16-bit display", 16, {4, 7}}, {"8-bit display", 8, {4}}};
    for (const Case& c : cases) {
        // Each case gets a fresh depth guard and a fresh chain, so the two cases do not share
        // state.
        DisplayDepth depth(c.display);
        LoadFilterChain chain;
        EXPECT_TRUE(chain.Add(4)) << c.name;
        EXPECT_EQ(Kinds(chain), c.expected) << c.name;
    }
}

TEST(LoadFilterChain, DefaultFrameChainAtSixteenBits)
{
    DisplayDepth depth(16);
    LoadFilterChain* chain = BuildFrameLoadFilterChain();
    // The default chain built at 16 bits holds these five kinds, dithers, and targets 16 bits.
    // CopyTo must copy the same kinds in the same order.
    EXPECT_EQ(Kinds(*chain), (std::vector<uint32_t>{3, 6, 7, 8, 11}));
    EXPECT_TRUE(chain->Dithers());
    EXPECT_EQ(chain->GetTargetDepth(), 16);
    LoadFilterChain copy;
    chain->CopyTo(copy);
    EXPECT_EQ(Kinds(copy), Kinds(*chain));
}

TEST(LoadFilterChain, AlphaThresholdAndUnpremultiply)
{
    struct Case {
        const char* name;
        uint32_t kind;
        uint32_t in;
        uint32_t out;
    } cases[] = {
        {"alpha 4 cleared", 3, Pixel(9, 9, 9, 4), Pixel(9, 9, 9, 0)},
        {"alpha 5 kept", 3, Pixel(9, 9, 9, 5), Pixel(9, 9, 9, 5)},
        {"half alpha", 7, Pixel(30, 60, 90, 128), Pixel(60, 120, 179, 128)},
        {"divisor raised", 7, Pixel(0, 0, 200, 100), Pixel(0, 0, 255, 100)},
        {"opaque untouched", 7, Pixel(1, 2, 3, 255), Pixel(1, 2, 3, 255)},
        {"dark cleared", 5, Pixel(14, 3, 0, 200), Pixel(0, 0, 0, 0)},
        {"bright kept", 5, Pixel(15, 3, 0, 200), Pixel(15, 3, 0, 200)},
    };
    // Kind 3 clears alpha 4 but keeps alpha 5. Kind 7 scales colour by 255 / alpha: 30 * 255 / 128
    // = 59.8 gives 60, 60 * 255 / 128 = 119.5 gives 120, and 90 * 255 / 128 = 179.3 gives 179.
    // That is consistent with rounding to nearest. A result above 255, such as 200 * 255 / 100 =
    // 510, comes out as 255.
    for (const Case& c : cases) {
        LoadFilterChain chain;
        // ASSERT, so a refused kind stops this case instead of applying a chain that lacks it.
        ASSERT_TRUE(chain.Add(c.kind)) << c.name;
        CFrame frame;
        Fill32(frame, 1, 1, {c.in});
        EXPECT_TRUE(chain.Apply(frame)) << c.name;
        uint32_t got;
        std::memcpy(&got, frame.GetPixels(), 4);
        EXPECT_EQ(got, c.out) << c.name;
    }
}

TEST(LoadFilterChain, CropToOpaqueAndCentre)
{
    LoadFilterChain chain;
    // Kind 2 is added after kind 6, yet it runs first because the chain is ordered by kind.
    ASSERT_TRUE(chain.Add(6));
    ASSERT_TRUE(chain.Add(2));
    CFrame frame;
    std::vector<uint32_t> pixels(5 * 4, 0);
    // Indexing is y * 5 + x, so the opaque pixels sit at (2, 1) and (3, 2), and their bounding box
    // is 2 x 2 with its corner at (2, 1).
    pixels[1 * 5 + 2] = Pixel(1, 1, 1, 255);
    pixels[2 * 5 + 3] = Pixel(1, 1, 1, 255);
    Fill32(frame, 5, 4, pixels);
    frame.SetPosition(10, 20);
    EXPECT_TRUE(chain.Apply(frame));
    EXPECT_EQ(frame.GetWidth(), 2u);
    EXPECT_EQ(frame.GetHeight(), 2u);
    // Kind 2 runs first (half of 5 x 4 off), then the crop adds the opaque corner (2, 1).
    EXPECT_EQ(frame.GetX(), 10 - 2 + 2);
    EXPECT_EQ(frame.GetY(), 20 - 2 + 1);

    // A frame with no opaque pixel still answers true, but it ends with no pixel buffer.
    CFrame empty;
    Fill32(empty, 3, 3, std::vector<uint32_t>(9, 0));
    LoadFilterChain crop;
    ASSERT_TRUE(crop.Add(6));
    EXPECT_TRUE(crop.Apply(empty));
    EXPECT_EQ(empty.GetPixels(), nullptr) << "no opaque pixel leaves no pixels";
}

// Kind 3 fails on a 24-bit frame, so Apply answers false. Kind 2 still shifts X by half of the
// width 4, which gives -2.
TEST(LoadFilterChain, TwentyFourBitFrameFailsThirtyTwoBitKindsButRunsTheRest)
{
    LoadFilterChain chain;
    ASSERT_TRUE(chain.Add(3));
    ASSERT_TRUE(chain.Add(2));
    CFrame frame;
    frame.Create(4, 2, 24);
    frame.SetPosition(0, 0);
    EXPECT_FALSE(chain.Apply(frame));
    EXPECT_EQ(frame.GetX(), -2) << "the centring still ran";
}
