// The toolkit's built-in graphics over the graphics layer's own libraries: skin fonts from the font
// library by name.
#include "ToolkitFixture.h"

#include <filesystem>
#include <fstream>

#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/toolkit/controls/CJThemeWindow.h"
#include "storefront/toolkit/theme/CJWindowAlphaTheme.h"
#include "storefront/toolkit/theme/CSkinManager.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& body)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << body;
}

}  // namespace

class GraphicsWiringTest : public ToolkitTest {
public:
    void TearDown() override
    {
        GetSkinManager().ClearEntries();
        GetFontLibrary().ClearEntries();
        ToolkitTest::TearDown();
    }
};

TEST_F(GraphicsWiringTest, SkinFontsAreTheFontLibrarysByName)
{
    constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(kDejaVu))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::filesystem::create_directories("Resources");
    std::filesystem::copy_file(kDejaVu, "Resources/!default.ttf", std::filesystem::copy_options::overwrite_existing);
    ScanFontFiles();
    WriteFile("WiringFonts/Wiring Sans.font.txt", "CFont\r\n{\r\n\tPoint Size=14\r\n}\r\n");
    WriteFile("WiringFonts/Wiring Title.font.txt", "CFont\r\n{\r\n\tPoint Size=20\r\n}\r\n");
    WriteFile("WiringSkins/Fonts.JWindowSkin",
              "CJWindowAlphaTheme\r\n{\r\n\tOptions=CAlphaSkinData\r\n\t{\r\n\t\tGeneral Font=Wiring Sans\r\n"
              "\t\tWindow Heading Font=Wiring Title\r\n\t}\r\n}\r\n");
    CFontLibrary& fonts = GetFontLibrary();
    fonts.SetLocation(nullptr, "WiringFonts", 0);
    GetSkinManager().SetLocation(nullptr, "WiringSkins", 0);
    CFont* sans = fonts.GetFontByName("Wiring Sans");
    CFont* title = fonts.GetFontByName("Wiring Title");
    ASSERT_NE(sans, nullptr);
    ASSERT_NE(title, nullptr);
    MakeScreen();
    CJThemeWindow carrier("Fonts");
    auto* alpha = dynamic_cast<CJWindowAlphaTheme*>(carrier.GetTheme());
    ASSERT_NE(alpha, nullptr);
    SetToolkitGraphics(nullptr);
    struct Case {
        const char* name;
        CFont* answer;
        CFont* expected;
    };
    const Case cases[] = {
        {"by name", GetToolkitGraphics().SkinFont("Wiring Title"), title},
        {"unknown name", GetToolkitGraphics().SkinFont("Missing"), nullptr},
        {"empty name", GetToolkitGraphics().SkinFont(""), nullptr},
        {"general font", alpha->GetOptions()->GetGeneralFont(), sans},
        {"heading font", alpha->GetOptions()->GetHeadingFont(), title},
        {"static text falls back to the general font", alpha->GetOptions()->GetStaticTextFont(), sans},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.name;
    SetToolkitGraphics(&graphics);
}
