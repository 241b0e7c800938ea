// The font library finds font object files by name and hands out their fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Library/CFontLibrary.h"

TEST(CFontLibrary, FindsFontsByNameAndFallsBackToTheFirst)
{
    constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(kDejaVu))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::filesystem::create_directories("Resources");
    std::filesystem::copy_file(kDejaVu, "Resources/!default.ttf", std::filesystem::copy_options::overwrite_existing);
    {
        std::ofstream out("Resources/Kelvane Main 1024.font.txt", std::ios::binary | std::ios::trunc);
        out << "CFont\r\n{\r\n\tPoint Size=20\r\n}\r\n";
    }
    {
        std::ofstream out("Resources/Small.font.txt", std::ios::binary | std::ios::trunc);
        out << "CFont\r\n{\r\n\tPoint Size=9\r\n}\r\n";
    }
    uint32_t saved = GetDisplayBitDepth();
    SetDisplayBitDepth(16);
    ScanFontFiles();
    CFontLibrary& library = GetFontLibrary();
    library.SetLocation("Fonts", "Resources", 0);
    ASSERT_EQ(library.GetCount(), 2u);
    CFont* main = library.GetFontByName("Kelvane Main 1024");
    ASSERT_NE(main, nullptr);
    EXPECT_FLOAT_EQ(main->GetPointSizeValue(), 20.0f);
    EXPECT_EQ(library.GetFontByName("Missing"), nullptr);
    EXPECT_EQ(library.GetFontByIndex(2), library.GetFontByIndex(0)) << "an index past the end is entry 0";
    EXPECT_GT(main->GetStringWidth("Kelvane"), 0u);
    library.ClearEntries();
    SetDisplayBitDepth(saved);
}
