// The font library finds font object files by name and hands out their fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/object/CStringProperty.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

// The library is pointed at a folder holding the copied face and two font object files, each a
// CFont with its own point size. Fonts are looked up by file name without the ".font.txt" suffix.
// An unknown name gives null, and an index past the end gives the same font as entry 0.
TEST(CFontLibrary, FindsFontsByNameAndFallsBackToTheFirst)
{
    constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(kDejaVu))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::filesystem::create_directories("Resources");
    // The face is copied to "Resources/!default.ttf", the path InstallDefaultFont also writes, so
    // the fonts below have glyphs to measure.
    std::filesystem::copy_file(kDejaVu, "Resources/!default.ttf", std::filesystem::copy_options::overwrite_existing);
    {
        std::ofstream out("Resources/Kelvane Main 1024.font.txt", std::ios::binary | std::ios::trunc);
        // An object file is the class name, then a brace block with one "Name=value" property per
        // tab-indented line, with CR LF line ends. The 20 here is the size GetPointSizeValue must
        // report.
        out << "CFont\r\n{\r\n\tPoint Size=20\r\n}\r\n";
    }
    {
        std::ofstream out("Resources/Small.font.txt", std::ios::binary | std::ios::trunc);
        out << "CFont\r\n{\r\n\tPoint Size=9\r\n}\r\n";
    }
    // The display depth is global, so it is saved here and put back on the last line, and the
    // fonts are built at 16 bits.
    uint32_t saved = GetDisplayBitDepth();
    SetDisplayBitDepth(16);
    ScanFontFiles();
    CFontLibrary& library = GetFontLibrary();
    // SetLocation lists the folder's font files. The count must be exactly 2, so any other
    // ".font.txt" left in "Resources" would fail this check.
    library.SetLocation("Fonts", "Resources", 0);
    ASSERT_EQ(library.GetCount(), 2u);
    CFont* main = library.GetFontByName("Kelvane Main 1024");
    ASSERT_NE(main, nullptr);
    EXPECT_FLOAT_EQ(main->GetPointSizeValue(), 20.0f);
    EXPECT_EQ(library.GetFontByName("Missing"), nullptr);
    // With two entries, index 2 is one past the end.
    EXPECT_EQ(library.GetFontByIndex(2), library.GetFontByIndex(0)) << "an index past the end is entry 0";
    EXPECT_GT(main->GetStringWidth("Kelvane"), 0u);
    // The library is shared by every test, so it is emptied before the next test points it at
    // another folder.
    library.ClearEntries();
    SetDisplayBitDepth(saved);
}

namespace {

// Missing parent folders are made first. The file is written in binary so the CR LF line ends
// reach it unchanged, and trunc replaces what an earlier run left.
void WriteText(const std::filesystem::path& path, const char* text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A font whose file names another font of the library, loaded as the file is read.
class CTestChainedFont : public CFont {
    OM_DECLARE_CLASS(CTestChainedFont)
public:
    CTestChainedFont() { InitPropertyDefaults(); }
    ~CTestChainedFont() override { DestroyProperties(); }
    // This is the setter of "Base Font", so it runs while the object file is read. Asking the
    // library for the named font there loads that font in the middle of this one's load, which is
    // how Loop.font.txt comes to load itself.
    void SetBaseFont(CRefString name)
    {
        m_Base = name;
        (void)GetFontLibrary().GetFontByName(name.c_str());
    }
    static void Declare(CClassInfo* info)
    {
        info->AddProperty(new CStringProperty("Base Font", OM_FIELD(CTestChainedFont, m_Base), 0, 1, "",
                                              static_cast<CStringProperty::Setter>(&CTestChainedFont::SetBaseFont)));
    }

private:
    CRefString m_Base;
};
// The class is registered under CFont at version 1.0, with Declare adding its property; the death
// test builds this record before any file names the class.
OM_IMPLEMENT_CLASS(CTestChainedFont, CFont, 1.0f, &CTestChainedFont::Declare)

std::string ReadText(const std::filesystem::path& path)
{
    // The whole file is read as raw bytes, so the test can compare its start exactly.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// CreateNew drops the suffix whatever its case, appends the entry after Body at index 1, gives it
// the default size of 12 points and saves it as "Headline.font.txt". The lookup by "headline"
// shows that names are matched without regard to case.
TEST(CFontLibrary, CreateNewNamesTheEntryWithoutTheFontSuffix)
{
    if (!InstallDefaultFont())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    DisplayDepth depth(16);
    ScanFontFiles();
    // Files left by an earlier run would change the entry count, so the folder is cleared first.
    std::filesystem::remove_all("FontLibraryCreate");
    WriteText("FontLibraryCreate/Body.font.txt", "CFont\r\n{\r\n\tPoint Size=11\r\n}\r\n");
    CFontLibrary& library = GetFontLibrary();
    library.SetLocation("Fonts", "FontLibraryCreate", 0);
    ASSERT_EQ(library.GetCount(), 1u);

    const int32_t at = library.CreateNew(CRefString("Headline.FONT.TXT"));
    ASSERT_EQ(at, 1);
    EXPECT_STREQ(library.GetItemName(1), "Headline");
    EXPECT_EQ(library.FindIndexByName(CRefString("headline"), -1), 1);
    CFont* made = library.GetFontByIndex(1);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->GetPointSizeValue(), 12.0f) << "a new font has the default size";
    // rfind with position 0 only matches at the start, so this checks that the saved file begins
    // with the class name.
    EXPECT_EQ(ReadText("FontLibraryCreate/Headline.font.txt").rfind("CFont", 0), 0u)
        << "the new font is saved as its object file";
    library.ClearEntries();
}

// With no ".font.txt" in the folder, the entries come from ".property" files under
// "Cache/<folder>". A subfolder stays in the name as "Menus/", a leading '-' is dropped from
// "-Small", and the entries come back in the order Menus/Small, then Title.
TEST(CFontLibrary, WithoutFontFilesTheCompiledCopiesUnderCacheNameTheEntries)
{
    std::filesystem::remove_all("FontLibraryCached");
    std::filesystem::remove_all("Cache/FontLibraryCached");
    std::filesystem::create_directories("FontLibraryCached");
    // The files are empty, so only their names and places decide the entries.
    WriteText("Cache/FontLibraryCached/Title.property", "");
    WriteText("Cache/FontLibraryCached/Menus/-Small.property", "");
    CFontLibrary& library = GetFontLibrary();
    library.SetLocation("Fonts", "FontLibraryCached", 0);
    ASSERT_EQ(library.GetCount(), 2u);
    EXPECT_STREQ(library.GetItemName(0), "Menus/Small");
    EXPECT_STREQ(library.GetItemName(1), "Title");

    // A font file beside them takes over: the cache is looked at only when the folder has none.
    WriteText("FontLibraryCached/Body.font.txt", "CFont\r\n{\r\n}\r\n");
    // A second SetLocation lists the folder again, and the count drops from 2 to 1.
    library.SetLocation("Fonts", "FontLibraryCached", 0);
    ASSERT_EQ(library.GetCount(), 1u);
    EXPECT_STREQ(library.GetItemName(0), "Body");
    library.ClearEntries();
}

// Loop's "Base Font" names Loop itself, so loading it starts the same load again. The library ends
// the process with exit code 255 and a message naming the file, while Chain, which names Plain,
// loads normally.
TEST(CFontLibraryDeathTest, AFontFileThatLoadsItselfEndsTheProcess)
{
    // In the "threadsafe" style, gtest runs the test binary again for the death statement instead
    // of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!InstallDefaultFont())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    ScanFontFiles();
    (void)CTestChainedFont::GetStaticClassInfo();
    std::filesystem::remove_all("FontLibraryLoop");
    WriteText("FontLibraryLoop/Plain.font.txt", "CFont\r\n{\r\n}\r\n");
    WriteText("FontLibraryLoop/Loop.font.txt", "CTestChainedFont\r\n{\r\n\tBase Font=Loop\r\n}\r\n");
    WriteText("FontLibraryLoop/Chain.font.txt", "CTestChainedFont\r\n{\r\n\tBase Font=Plain\r\n}\r\n");
    CFontLibrary& library = GetFontLibrary();
    library.SetLocation("Fonts", "FontLibraryLoop", 0);
    // Naming another font is fine.
    EXPECT_NE(library.GetFontByName("Chain"), nullptr);
    // The expected message is a regular expression, so its literal full stop is escaped.
    EXPECT_EXIT((void)library.GetFontByName("Loop"), ::testing::ExitedWithCode(255),
                "Got stuck in an infinite loop while trying to load \"Loop\"\\.  This is usually caused by that "
                "file refering to itself");
    library.ClearEntries();
}
