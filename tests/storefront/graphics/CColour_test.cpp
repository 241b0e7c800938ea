// Colours, the colour property's forms and the blit-type enumeration.
#include <gtest/gtest.h>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/core/text/CRefString.h"
#include "storefront/graphics/BlitTypeRegistry.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/ColourProperty.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

// Tests that install a global palette leave it in place, so each test clears it afterwards to keep
// later tests independent.
class ColourTest : public ::testing::Test {
protected:
    void TearDown() override { ClearGlobalPalettes(); }
};

TEST_F(ColourTest, SettersFillEveryForm)
{
    CColour c(255, 128, 0, 200);
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green24, 128);
    EXPECT_EQ(c.blue24, 0);
    EXPECT_EQ(c.alpha, 200);
    EXPECT_EQ(c.value565, PackRgb565(255, 128, 0));
    // Pixel32 puts alpha in the top byte: 200 is 0xC8, then red 255 (0xFF), green 128 (0x80) and
    // blue 0 (0x00).
    EXPECT_EQ(c.Pixel32(), 0xC8FF8000u);
    // The four-value constructor marks the colour as belonging to the default palette.
    EXPECT_TRUE(c.flags & CColour::kDefaultPalette);
    // Setting the colour for the current palette clears the default-palette mark.
    c.SetRgbaForCurrentPalette(1, 2, 3, 4);
    EXPECT_FALSE(c.flags & CColour::kDefaultPalette);
    c.SetOpaqueBlack();
    EXPECT_EQ(c.Pixel32(), 0xFF000000u);
    // Opaque black is alpha 0xFF with zero channels, and its 565 form is 0.
    EXPECT_EQ(c.value565, 0);
}

TEST_F(ColourTest, PaletteIndexSearchesTheCurrentPaletteFromEntryOne)
{
    // The test palette holds entry i = (i, 255 - i, i / 2), with entry 0 black.
    SetTestGlobalPalette();
    CColour c;
    c.SetRgbaForCurrentPalette(0, 0, 0, 255);
    // Black is entry 0, but the current palette is searched from entry 1 on.
    EXPECT_NE(c.GetPaletteIndex(), 0);
    EXPECT_TRUE(c.flags & CColour::kIndexValid);
    c.SetRgbaForCurrentPalette(100, 155, 50, 255);
    // (100, 155, 50) is exactly entry 100 of the test palette.
    EXPECT_EQ(c.GetPaletteIndex(), 100);
    // With the default-palette flag the (empty) default palette answers 0.
    CColour d(100, 155, 50, 255);
    // d carries the default-palette mark from its constructor, so the lookup goes to the default
    // palette and not the test one.
    EXPECT_EQ(d.GetPaletteIndex(), 0);
}

TEST_F(ColourTest, FromPaletteIndexCachesTheIndex)
{
    SetTestGlobalPalette();
    CColour c;
    // Entry 40 of the test palette is (40, 255 - 40 = 215, 40 / 2 = 20), and it is opaque.
    c.SetFromPaletteIndex(40);
    EXPECT_EQ(c.red, 40);
    EXPECT_EQ(c.green, 215);
    EXPECT_EQ(c.blue, 20);
    EXPECT_EQ(c.alpha, 255);
    EXPECT_EQ(c.IndexForDrawing(), 40);
}

TEST(ColourProperty, TextForms)
{
    // Each case parses `text` with alpha on or off, checks the four channels, then checks the text
    // written back.
    struct Case {
        const char* name;
        bool withAlpha;
        const char* text;
        uint32_t r, g, b, a;
        const char* written;
    } cases[] = {
        {"without alpha", false, "255,0,0", 255, 0, 0, 255, "255,0,0"},
        {"with alpha", true, "0,0,0,128", 0, 0, 0, 128, "0,0,0,128"},
        {"with alpha, three given", true, "1,2,3", 1, 2, 3, 255, "1,2,3,255"},
    };
    for (const Case& c : cases) {
        // The property's own defaults (all 9) must not leak into a parse that supplies its values.
        ColourProperty property(9, 9, 9, 9);
        property.SetWithAlpha(c.withAlpha);
        CColour field;
        ASSERT_TRUE(property.FromText(c.text, field)) << c.name;
        EXPECT_EQ(field.red, c.r) << c.name;
        EXPECT_EQ(field.green, c.g) << c.name;
        EXPECT_EQ(field.blue, c.b) << c.name;
        EXPECT_EQ(field.alpha, c.a) << c.name;
        CRefString out;
        property.ToText(field, out);
        EXPECT_STREQ(out.c_str(), c.written) << c.name;
    }
    ColourProperty property(0, 0, 0, 0);
    CColour field(7, 7, 7, 7);
    // Text that is not numbers is refused, and the field keeps its earlier value.
    EXPECT_FALSE(property.FromText("red", field));
    EXPECT_EQ(field.red, 7);
}

TEST(ColourProperty, ByteFormsDefaultsAndSetter)
{
    ColourProperty plain(10, 20, 30, 40);
    CColour field;
    plain.SetToDefault(field);
    // The default packs as alpha 40 (0x28), red 10 (0x0A), green 20 (0x14) and blue 30 (0x1E).
    EXPECT_EQ(field.Pixel32(), 0x280A141Eu);
    uint8_t bytes[4] = {};
    // Without alpha the binary form is three bytes, blue first (30) and red last (10).
    EXPECT_EQ(plain.WriteBinary(field, bytes), 3u);
    EXPECT_EQ(bytes[0], 30);
    EXPECT_EQ(bytes[2], 10);
    CColour back;
    plain.ReadBinary(bytes, back);
    // Reading three bytes back gives an opaque colour.
    EXPECT_EQ(back.alpha, 255);

    ColourProperty alpha(0, 0, 0, 0);
    alpha.SetWithAlpha();
    // With alpha a fourth byte follows, carrying the alpha of 40.
    EXPECT_EQ(alpha.WriteBinary(field, bytes), 4u);
    EXPECT_EQ(bytes[3], 40);

    // Static, so the lambda can write it without a capture.
    static CColour stored;
    alpha.SetSetter([](void*, const CColour& c) { stored = c; });
    CColour untouched(1, 1, 1, 1);
    ColourProperty* copy = alpha.Clone();
    // The clone keeps the setter: the copied value goes to `stored`, while the destination
    // argument `untouched` stays as it was.
    copy->CopyValue(nullptr, untouched, field);
    EXPECT_EQ(stored.Pixel32(), field.Pixel32());
    EXPECT_EQ(untouched.red, 1);
    delete copy;
}

TEST(BlitTypeRegistry, NormalComesFirst)
{
    BlitTypeRegistry& list = BlitTypeRegistry::Instance();
    ASSERT_GE(list.GetCount(), 1u);
    // The process-wide list must start with Normal, backed by the NormalRegistry singleton.
    EXPECT_STREQ(list.GetNameAt(0).c_str(), "Normal");
    EXPECT_EQ(list.GetRegistryAt(0), &NormalRegistry::Instance());
    // Name lookup ignores case: "normal" finds entry 0.
    EXPECT_EQ(list.IndexOf("normal"), 0);
    // An index past the end gives no registry rather than failing.
    EXPECT_EQ(list.GetRegistryAt(99), nullptr);
}

TEST(BlitTypeRegistry, NamesMapToTheirIndex)
{
    // A separate local list, independent of the process-wide one, filled in the standard order.
    BlitTypeRegistry list;
    const char* names[] = {"Normal", "Transparent Mask", "Blend Black Bias", "Blend Test Light", "Blend Amplify Light"};
    for (const char* name : names)
        list.Register(name, nullptr);
    EXPECT_EQ(list.IndexOf("Blend Amplify Light"), 4);
    EXPECT_EQ(list.IndexOf("Missing"), -1);
}

} // namespace
