// Stand-alone frames: option setters, the post-load fix-up and the load chain they build.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "storefront/graphics/BlitTypeRegistry.h"
#include "storefront/graphics/CStandAloneFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/object/CObject.h"

namespace {

// Walks from the chain's first filter (the chain object itself is not counted) along GetNext until
// nullptr, so the vector lists each filter's kind in the order the chain runs them; an empty chain
// gives an empty vector.
std::vector<uint32_t> Kinds(const LoadFilterChain& chain)
{
    std::vector<uint32_t> kinds;
    for (LoadFilter* f = chain.GetNext(); f != nullptr; f = f->GetNext())
        kinds.push_back(f->GetKind());
    return kinds;
}

// The enumeration's later entries come with their registries; the names are all these tests need.
void EnsureBlitTypeNames()
{
    BlitTypeRegistry& types = BlitTypeRegistry::Instance();
    // Each name is registered only when IndexOf reports it missing, so calling this from every
    // test never adds a name twice to the shared registry.
    for (const char* name : {"Transparent Mask", "Blend Black Bias", "Blend Test Light", "Blend Amplify Light"})
        if (types.IndexOf(name) < 0)
            types.Register(name, nullptr);
}

// Saves the display bit depth, sets the given one and puts the saved one back on destruction, so
// an ASSERT that leaves the test early still restores the depth for later tests.
struct DisplayDepth {
    explicit DisplayDepth(uint32_t bits) : saved(GetDisplayBitDepth()) { SetDisplayBitDepth(bits); }
    ~DisplayDepth() { SetDisplayBitDepth(saved); }
    uint32_t saved;
};

}  // namespace

TEST(CStandAloneFrame, BlitTypeAndBlackBiasFollowEachOther)
{
    EnsureBlitTypeNames();
    BlitTypeRegistry& types = BlitTypeRegistry::Instance();
    CStandAloneFrame frame;
    EXPECT_EQ(frame.GetFlags(), CStandAloneFrame::kRunLengthEncode | CStandAloneFrame::kCropColour0 |
                                    CStandAloneFrame::kDoDither);
    // Blit type and black-bias flag are kept in step both ways; note that clearing the flag
    // afterwards selects "Transparent Mask", not the "Normal" type set before.
    frame.SetBlitType(types.IndexOf("Blend Black Bias"));
    EXPECT_NE(frame.GetFlags() & CStandAloneFrame::kLoadBlackBiased, 0u);
    frame.SetBlitType(types.IndexOf("Normal"));
    EXPECT_EQ(frame.GetFlags() & CStandAloneFrame::kLoadBlackBiased, 0u);
    frame.SetLoadBlackBiased(true);
    EXPECT_EQ(frame.GetBlitTypeIndex(), types.IndexOf("Blend Black Bias"));
    frame.SetLoadBlackBiased(false);
    EXPECT_EQ(frame.GetBlitTypeIndex(), types.IndexOf("Transparent Mask"));
}

TEST(CStandAloneFrame, FileWithBlackBiasAndNoBlitTypeEndsBiased)
{
    EnsureBlitTypeNames();
    {
        std::ofstream out("biased.txt", std::ios::binary | std::ios::trunc);
        // Only the black-bias entry is given and no blit type, so the expected "Blend Black Bias"
        // index has to come from the fix-up after loading.
        out << "CStandAloneFrame\r\n{\r\n\tLoad Black Biased=1\r\n}\r\n";
    }
    std::unique_ptr<CObject> object(CreateObjectFromFile("biased.txt", 0, false, nullptr));
    ASSERT_NE(object, nullptr);
    auto* frame = static_cast<CStandAloneFrame*>(object.get());
    EXPECT_EQ(frame->GetBlitTypeIndex(), BlitTypeRegistry::Instance().IndexOf("Blend Black Bias"));
}

TEST(CStandAloneFrame, LoadChainByOptions)
{
    EnsureBlitTypeNames();
    // The chain's kinds depend on the display depth; these cases expect a 16-bit display.
    DisplayDepth depth(16);
    struct Case {
        const char* name;
        bool rle, dither, centre, biased;
        std::vector<uint32_t> kinds;
        bool dithers;
    } cases[] = {
        {"defaults", true, true, false, false, {3, 6, 7, 8, 11}, true},
        {"no run-length", false, true, false, false, {3, 6, 7, 11}, true},
        {"no dither", true, false, false, false, {3, 6, 7, 8, 11}, false},
        {"centred", true, true, true, false, {2, 3, 6, 7, 8, 11}, true},
        {"black biased", true, true, false, true, {3, 4, 6, 7, 8, 11}, true},
    };
    // Read against "defaults": run-length off drops kind 8, centring puts kind 2 first, black bias
    // adds kind 4 after 3, and dither off keeps the kinds but makes Dithers false.
    for (const Case& c : cases) {
        CStandAloneFrame frame;
        frame.SetRunLengthEncode(c.rle);
        frame.SetDoDither(c.dither);
        frame.SetCentreHotSpot(c.centre);
        frame.SetLoadBlackBiased(c.biased);
        std::unique_ptr<LoadFilterChain> chain(frame.BuildLoadChain(nullptr));
        ASSERT_NE(chain, nullptr) << c.name;
        EXPECT_EQ(Kinds(*chain), c.kinds) << c.name;
        EXPECT_EQ(chain->Dithers(), c.dithers) << c.name;
    }
}

TEST(CStandAloneFrame, RleAllCopyNeedsRunLengthAndIsRestored)
{
    CStandAloneFrame frame;
    frame.SetRunLengthEncode(false);
    frame.SetRleAllCopy(true);
    uint32_t before = GetMinimumFillLength();
    (void)frame.LoadByName("Nowhere", "Nothing", nullptr, true, 0);
    EXPECT_EQ(GetMinimumFillLength(), before);
}
