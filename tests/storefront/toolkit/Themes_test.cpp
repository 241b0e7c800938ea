// Skin files of both theme classes, the skin manager's fatal paths, and skin-border pixels.
#include "ToolkitFixture.h"

#include <filesystem>
#include <fstream>

#include "storefront/object/CIntProperty.h"
#include "storefront/object/CStringProperty.h"
#include "storefront/object/ObjectFileIo.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJThemeWindow.h"
#include "storefront/toolkit/theme/CJWindowAlphaTheme.h"
#include "storefront/toolkit/theme/CJWindowClassicTheme.h"
#include "storefront/toolkit/theme/CSkinManager.h"
#include "storefront/toolkit/theme/SkinBorders.h"

namespace {

// The file is written in binary mode so the CRLF line ends reach the skin loader unchanged.
void WriteSkin(const char* name, const std::string& body)
{
    std::filesystem::create_directories("Resources");
    std::ofstream file(std::string("Resources/") + name + ".JWindowSkin", std::ios::binary);
    file << body;
}

// Each value here is checked later through a window's colours and spacing, so a change here must
// be matched in the first test.
const char* kAlphaSkin =
    "CJWindowAlphaTheme\r\n{\r\n\tOptions=CAlphaSkinData\r\n\t{\r\n"
    "\t\tShortcut Key Highlight Color=10,20,30\r\n\t\tBackground Color=40,50,60\r\n"
    "\t\tSelect Color=70,80,90\r\n\t\tSpace Between Controls=5\r\n\t\tMargin=7\r\n"
    "\t\tSpace Around Text=1\r\n\t}\r\n}\r\n";

}  // namespace

// A theme whose "Base Skin" names a skin that is fetched while this one loads.
class CTestLoopTheme : public CJWindowClassicTheme {
    OM_DECLARE_CLASS(CTestLoopTheme)
public:
    CTestLoopTheme() { InitPropertyDefaults(); }
    ~CTestLoopTheme() override { DestroyProperties(); }
    // The setter fetches the named skin while this skin is still loading. A skin whose base is
    // itself therefore asks for its own load again, and the death test below depends on that.
    void SetBaseSkin(CRefString name)
    {
        m_Base = name;
        CSkinManager& skins = GetSkinManager();
        // FindIndexByName returns -1 for an unknown name, and cast to unsigned that asks GetAt for
        // the first skin by name.
        skins.GetAt(static_cast<uint32_t>(skins.FindIndexByName(name, -1)));
    }
    static void Declare(CClassInfo* info)
    {
        // Base Skin is stored in m_Base and also passed through SetBaseSkin, which is where the
        // nested fetch happens.
        info->AddProperty(new CStringProperty("Base Skin", OM_FIELD(CTestLoopTheme, m_Base), 0, 1, "",
                                              static_cast<CStringProperty::Setter>(&CTestLoopTheme::SetBaseSkin)));
    }

private:
    CRefString m_Base;
};
OM_IMPLEMENT_CLASS(CTestLoopTheme, CJWindowClassicTheme, 1.0f, &CTestLoopTheme::Declare)

class ThemesTest : public ToolkitTest {
public:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Skin files left by earlier tests are removed, so each test's list holds only what it
        // writes.
        std::filesystem::remove_all("Resources");
    }
    void TearDown() override
    {
        // Clearing the manager's entries keeps skins loaded in one test from being found by the
        // next.
        GetSkinManager().ClearEntries();
        ToolkitTest::TearDown();
    }
    // Locate must follow the WriteSkin calls, because the Skin Themes list is pointed at the
    // Resources folder only after the files exist.
    void Locate() { GetSkinManager().SetLocation("Skin Themes", "Resources", 0); }
};

TEST_F(ThemesTest, SkinsOfBothClassesLoadAndSetUpWindows)
{
    WriteSkin("Plain", "CJWindowClassicTheme\r\n{\r\n}\r\n");
    WriteSkin("Glass", kAlphaSkin);
    Locate();
    MakeScreen();
    CJThemeWindow plain("Plain");
    EXPECT_NE(dynamic_cast<CJWindowClassicTheme*>(plain.GetTheme()), nullptr);
    EXPECT_NE(plain.GetTheme(), GetClassicTheme()) << "the skin's own object";
    CJThemeWindow glass("Glass");
    auto* alpha = dynamic_cast<CJWindowAlphaTheme*>(glass.GetTheme());
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(alpha->GetOptions(), nullptr);
    EXPECT_NE(dynamic_cast<CAlphaSkinBorder*>(alpha->GetOptions()->GetWindowBorder()), nullptr);
    EXPECT_NE(dynamic_cast<CClassicSkinBorder*>(alpha->GetOptions()->GetButtonBorder()), nullptr);
    // The alpha skin's defaults give a window border and a button border but no pressed-button
    // border.
    EXPECT_EQ(alpha->GetOptions()->GetPressedButtonBorder(), nullptr);
    // A window made under the Glass window takes its theme. Background Color becomes colour 0, the
    // shortcut highlight colour 2 and the select colour 4; Margin becomes the x spacing and Space
    // Between Controls the y spacing.
    CJWindow w(&glass, "w");
    EXPECT_EQ(w.GetTheme(), alpha);
    EXPECT_EQ(w.GetColour0().Pixel32(), CColour(40, 50, 60, 255).Pixel32());
    EXPECT_EQ(w.GetColour2().Pixel32(), CColour(10, 20, 30, 255).Pixel32());
    EXPECT_EQ(w.GetColour(4).Pixel32(), CColour(70, 80, 90, 255).Pixel32());
    EXPECT_EQ(w.GetSpacingX(), 7);
    EXPECT_EQ(w.GetSpacingY(), 5);
    CJButton b(&glass, "OK", nullptr);
    EXPECT_EQ(b.GetControlSpacing(), 3) << "one unit of a 15-pixel font";
}

TEST_F(ThemesTest, GetAtMinusOneGivesTheFirstSkinByName)
{
    WriteSkin("Zebra", "CJWindowClassicTheme\r\n{\r\n}\r\n");
    WriteSkin("Apple", kAlphaSkin);
    Locate();
    CSkinManager& skins = GetSkinManager();
    EXPECT_EQ(skins.FindIndexByName("Nope", -1), -1);
    // The skins are written Zebra then Apple, but -1 yields the alpha Apple skin, the first by
    // name.
    EXPECT_NE(dynamic_cast<CJWindowAlphaTheme*>(skins.GetRecord(static_cast<uint32_t>(-1))), nullptr);
}

using ThemesDeathTest = ThemesTest;

TEST_F(ThemesDeathTest, AMissingSkinEndsTheProcessNamingWhatTheListHolds)
{
    // The threadsafe style runs the death statement in a freshly started child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteSkin("Plain", "CJWindowClassicTheme\r\n{\r\n}\r\n");
    Locate();
    // The exit message names the missing skin and the list, then lists what the list holds, here
    // "0) Plain".
    EXPECT_EXIT(
        {
            CJThemeWindow missing("Shiny");
        },
        ::testing::ExitedWithCode(255),
        "The game is looking for some data or a file but can not find it.  The item we are looking for is "
        "\"Shiny\" which should be in the \"Skin Themes\" list(.|\r|\n)*0\\) Plain");
}

TEST_F(ThemesDeathTest, ASelfReferringSkinEndsTheProcessInsteadOfOverflowing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The skin names itself as its base, so loading it would recurse; the manager must end the
    // process with code 255 instead.
    WriteSkin("Loop", "CTestLoopTheme\r\n{\r\n\tBase Skin=Loop\r\n}\r\n");
    Locate();
    EXPECT_EXIT(
        {
            CJThemeWindow loop("Loop");
        },
        ::testing::ExitedWithCode(255),
        "Got stuck in an infinite loop while trying to load \"Loop\"\\.  This is usually caused by that file "
        "refering to itself\\.  The actions in this file need to be re-scripted to go through a canned object or "
        "relay or some other indirect method");
}

// Each of the four colours draws two lines: the first the outer top and left, the second the inner
// top and left, the third the inner bottom and right, and the fourth the outer bottom and right.
// The 2 by 2 interior takes the black background.
TEST_F(ThemesTest, AClassicSkinBorderDrawsItsEightLines)
{
    SetDisplayBitDepth(16);
    MakeScreen();
    CClassicSkinBorder border;
    border.SetLineColours(CColour(255, 0, 0, 255), CColour(0, 255, 0, 255), CColour(0, 0, 255, 255),
                          CColour(255, 255, 255, 255));
    border.SetBackgroundColour(CColour(0, 0, 0, 255));
    CFrame frame;
    frame.Create(6, 6, 16);
    CJWindow w(nullptr, "w");
    DrawSkinBorder(&w, frame, Rect{0, 0, 6, 6}, &border, true, false);
    const uint32_t R = CColour(255, 0, 0, 255).Value565(), G = CColour(0, 255, 0, 255).Value565(),
                   B = CColour(0, 0, 255, 255).Value565(), W = CColour(255, 255, 255, 255).Value565(), K = 0;
    const uint32_t expected[6][6] = {
        {R, R, R, R, R, R}, {R, G, G, G, G, W}, {R, G, K, K, B, W},
        {R, G, K, K, B, W}, {R, G, B, B, B, W}, {R, W, W, W, W, W},
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(frame.GetPixel(x, y), expected[y][x]) << x << "," << y;
}

TEST_F(ThemesTest, AnAlphaFrameNeedsItsTopLeftPieceAndStartsEdgesInsideTheCorners)
{
    SetDisplayBitDepth(16);
    MakeScreen();
    CFrame corner, edge, other;
    corner.Create(3, 2, 16);
    edge.Create(1, 2, 16);
    other.Create(3, 2, 16);
    CColour red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    corner.Fill(red);
    edge.Fill(green);
    other.Fill(blue);
    graphics.skinFrames = {{0, &corner}, {1, &edge}, {2, &other}};
    CAlphaSkinBorder border;
    border.SetPiece(CAlphaSkinBorder::kTopCenter, 1);
    border.SetPiece(CAlphaSkinBorder::kTopRight, 2);
    CFrame frame;
    frame.Create(12, 4, 16);
    CJWindow w(nullptr, "w");
    // The top-centre and top-right pieces are set, but without a top-left piece nothing is drawn
    // at all.
    border.DrawFrame(&w, frame, Rect{0, 0, 12, 4}, false);
    EXPECT_FALSE(frame.HasAnyPixel()) << "no top-left piece, no frame";
    border.SetPiece(CAlphaSkinBorder::kTopLeft, 0);
    // The top-right piece hangs left of the right edge.
    other.SetPosition(-3, 0);
    border.DrawFrame(&w, frame, Rect{0, 0, 12, 4}, false);
    const uint32_t r = red.Value565(), g = green.Value565(), b = blue.Value565();
    // The green edge fills only the space between the corners, x 3 to 8, and stops short of both
    // pieces.
    const uint32_t row0[12] = {r, r, r, g, g, g, g, g, g, b, b, b};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(frame.GetPixel(x, 0), row0[x]) << x;
}

TEST_F(ThemesTest, TheGeneratedSkinsLoad)
{
    // The build writes these skins into its output tree; the test copies two of them into
    // Resources and loads them as shipped.
    const std::filesystem::path made = PELMO_BINARY_DIR "/dist/Ombrisk/Resources";
    ASSERT_TRUE(std::filesystem::exists(made / "Plain.JWindowSkin")) << "the build writes the skins";
    std::filesystem::create_directories("Resources");
    for (const char* name : {"Plain.JWindowSkin", "Glass.JWindowSkin"})
        std::filesystem::copy_file(made / name, std::filesystem::path("Resources") / name);
    Locate();
    MakeScreen();
    CJThemeWindow plain("Plain");
    EXPECT_NE(dynamic_cast<CJWindowClassicTheme*>(plain.GetTheme()), nullptr);
    CJThemeWindow glass("Glass");
    auto* alpha = dynamic_cast<CJWindowAlphaTheme*>(glass.GetTheme());
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(alpha->GetOptions(), nullptr);
    // The checked margin of 10 and the hover-button border come only from the generated Glass
    // file, not from the alpha skin's defaults.
    EXPECT_EQ(alpha->GetOptions()->GetMargin(), 10);
    EXPECT_NE(alpha->GetOptions()->GetHoverButtonBorder(), nullptr);
}
