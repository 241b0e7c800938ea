// The toolkit's built-in graphics over the graphics layer's own classes: sequences played by the
// sequence window and the cursor, window textures and list icons from the texture source, skin
// pictures and fonts as entries of the frame and font libraries.
#include "ToolkitFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "storefront/blit/PixelFormat.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Sequence/CSequence.h"
#include "storefront/toolkit/controls/CJListBox.h"
#include "storefront/toolkit/controls/CJSequenceWindow.h"
#include "storefront/toolkit/controls/CJThemeWindow.h"
#include "storefront/toolkit/input/CursorShapes.h"
#include "storefront/toolkit/theme/CJWindowAlphaTheme.h"
#include "storefront/toolkit/theme/CSkinManager.h"
#include "storefront/toolkit/theme/SkinBorders.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

// Missing folders are created first, and the binary, truncating stream writes the body byte for
// byte, keeping the "\r\n" line ends exactly as given.
void WriteFile(const std::filesystem::path& path, const std::string& body)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << body;
}

}  // namespace

class GraphicsWiringTest : public ToolkitTest {
public:
    // Skin and font library entries are cleared before the base teardown, so no test sees entries
    // loaded by an earlier one.
    void TearDown() override
    {
        GetSkinManager().ClearEntries();
        GetFontLibrary().ClearEntries();
        ToolkitTest::TearDown();
    }
};

// Two font objects in "WiringFonts" over DejaVu Sans, and a skin in "WiringSkins" that names them.
class SkinFontsTest : public GraphicsWiringTest {
public:
    // The copied face and the font scan come first. The two font descriptions, at 14 and 20
    // points, are on disk before SetLocation points the font library at their folder.
    void SetUp() override
    {
        GraphicsWiringTest::SetUp();
        constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (!std::filesystem::exists(kDejaVu))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        std::filesystem::create_directories("Resources");
        std::filesystem::copy_file(kDejaVu, "Resources/!default.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        ScanFontFiles();
        WriteFile("WiringFonts/Wiring Sans.font.txt", "CFont\r\n{\r\n\tPoint Size=14\r\n}\r\n");
        WriteFile("WiringFonts/Wiring Title.font.txt", "CFont\r\n{\r\n\tPoint Size=20\r\n}\r\n");
        GetFontLibrary().SetLocation(nullptr, "WiringFonts", 0);
    }
    // The skin manager is pointed at the folder before the lookup by name. The dynamic_cast gives
    // nullptr when the record is not an alpha theme.
    CJWindowAlphaTheme* LoadSkin(const char* name)
    {
        CSkinManager& skins = GetSkinManager();
        skins.SetLocation(nullptr, "WiringSkins", 0);
        return dynamic_cast<CJWindowAlphaTheme*>(skins.GetRecord(static_cast<uint32_t>(skins.FindIndexByName(name, -1))));
    }
    // The whole file is read as raw bytes, so "\r\n" survives. A file that cannot be opened reads
    // as an empty string.
    static std::string FileText(const char* path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
};

TEST_F(SkinFontsTest, SkinFontsAreFontLibraryEntriesHeldByIndex)
{
    WriteFile("WiringSkins/Fonts.JWindowSkin",
              "CJWindowAlphaTheme\r\n{\r\n\tOptions=CAlphaSkinData\r\n\t{\r\n\t\tGeneral Font=Wiring Sans\r\n"
              "\t\tWindow Heading Font=Wiring Title\r\n\t}\r\n}\r\n");
    // The skin file is written before the manager is pointed at its folder.
    GetSkinManager().SetLocation(nullptr, "WiringSkins", 0);
    CFontLibrary& fonts = GetFontLibrary();
    const int32_t sansIndex = fonts.FindIndexByName(CRefString("Wiring Sans"), -1);
    const int32_t titleIndex = fonts.FindIndexByName(CRefString("Wiring Title"), -1);
    CFont* sans = fonts.GetFontByName("Wiring Sans");
    CFont* title = fonts.GetFontByName("Wiring Title");
    ASSERT_NE(sans, nullptr);
    ASSERT_NE(title, nullptr);
    MakeScreen();
    CJThemeWindow carrier("Fonts");
    auto* alpha = dynamic_cast<CJWindowAlphaTheme*>(carrier.GetTheme());
    ASSERT_NE(alpha, nullptr);
    // The cases are evaluated under the built-in graphics. No ASSERT sits between this call and
    // the restore after the loop, so the fixture's graphics always come back.
    SetToolkitGraphics(nullptr);
    struct Case {
        const char* name;
        CFont* answer;
        CFont* expected;
    };
    // Every answer is computed while the table is built, that is, under the built-in graphics. An
    // index of -1 gives no font, and the unset static text font is expected to fall back to the
    // general font.
    const Case cases[] = {
        {"by index", GetToolkitGraphics().SkinFont(titleIndex), title},
        {"the other index", GetToolkitGraphics().SkinFont(sansIndex), sans},
        {"none", GetToolkitGraphics().SkinFont(-1), nullptr},
        {"general font", alpha->GetOptions()->GetGeneralFont(), sans},
        {"heading font", alpha->GetOptions()->GetHeadingFont(), title},
        {"static text falls back to the general font", alpha->GetOptions()->GetStaticTextFont(), sans},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.name;
    SetToolkitGraphics(&graphics);
}

TEST_F(SkinFontsTest, SkinFilesKeepTheirNamesAndEmptyMeansNone)
{
    // Written short; loading saves it back whole, naming each font as the file did.
    WriteFile("WiringSkins/Short.JWindowSkin",
              "CJWindowAlphaTheme\r\n{\r\n\tOptions=CAlphaSkinData\r\n\t{\r\n\t\tGeneral Font=\r\n"
              "\t\tWindow Heading Font=Wiring Title\r\n\t}\r\n}\r\n");
    CJWindowAlphaTheme* first = LoadSkin("Short");
    ASSERT_NE(first, nullptr);
    SetToolkitGraphics(nullptr);
    // An empty font name is expected to give the default window font rather than any library
    // entry.
    EXPECT_EQ(first->GetOptions()->GetGeneralFont(), GetDefaultWindowFont()) << "none, not the library's first font";
    EXPECT_EQ(first->GetOptions()->GetHeadingFont(), GetFontLibrary().GetFontByName("Wiring Title"));
    SetToolkitGraphics(&graphics);
    // After the load, the file is expected to hold every field, including ones the short text
    // never wrote, such as Static Text Control and the border's empty pictures.
    const std::string saved = FileText("WiringSkins/Short.JWindowSkin");
    struct Line {
        const char* text;
    };
    // Each line is searched for anywhere in the saved text, and a failure prints the whole text
    // for comparison.
    for (const Line& line : {Line{"\t\tGeneral Font=\r\n"}, Line{"\t\tStatic Text Control=\r\n"},
                             Line{"\t\tWindow Heading Font=Wiring Title\r\n"},
                             Line{"\t\t\tBackground Texture=\r\n"}, Line{"\t\t\tTop Left Highlight=\r\n"}})
        EXPECT_NE(saved.find(line.text), std::string::npos) << line.text << " in\n" << saved;
    // The whole text reads back to itself.
    GetSkinManager().ClearEntries();
    // Clearing the entries forces a real reload, and an identical file afterwards shows that load
    // and save reproduce the same text.
    ASSERT_NE(LoadSkin("Short"), nullptr);
    EXPECT_EQ(FileText("WiringSkins/Short.JWindowSkin"), saved);
}

using SkinFontsDeathTest = SkinFontsTest;

TEST_F(SkinFontsDeathTest, AFontTheLibraryDoesNotHoldEndsTheProcessNamingTheSkin)
{
    // The threadsafe style re-runs the test binary for the child process, which is the gtest style
    // meant for processes that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteFile("WiringSkins/Lost.JWindowSkin",
              "CJWindowAlphaTheme\r\n{\r\n\tOptions=CAlphaSkinData\r\n\t{\r\n\t\tGeneral Font=Wiring Serif\r\n"
              "\t}\r\n}\r\n");
    // The pattern expects exit code 255 and a message naming the missing font, a listing whose
    // entry 0 is Wiring Sans, and the reference "…Lost…:General Font". The "(.|\r|\n)*" parts let
    // the match span line breaks.
    EXPECT_EXIT(LoadSkin("Lost"), ::testing::ExitedWithCode(255),
                "The item we are looking for is \"Wiring Serif\"(.|\r|\n)*0\\) Wiring Sans(.|\r|\n)*"
                "referenced by \"[^\"]*Lost[^\"]*:General Font\"");
}

namespace {

// A frame of one colour; the sequence or library that receives it owns it.
CFrame* SolidFrame(uint32_t w, uint32_t h, uint32_t r, uint32_t g, uint32_t b)
{
    // A 16-bit frame filled with one opaque colour, which is the depth the fixture's 565 pixel
    // values compare against.
    auto* frame = new CFrame();
    frame->Create(w, h, 16);
    CColour ink(r, g, b, 255);
    frame->Fill(ink);
    return frame;
}

// An entry of a frame library: the image file that names it and the compiled sheet it loads from.
void WriteLibraryFrame(const std::string& folder, const std::string& name, uint32_t w, uint32_t h, uint8_t red)
{
    // The .tga file holds only a placeholder text; the library takes the entry's name from it and
    // the pixels from the compiled sheet under Cache.
    WriteFile(folder + "/" + name + ".tga", "image");
    const std::filesystem::path sheetPath = "Cache/" + folder + "/" + name + ".Frame";
    std::filesystem::create_directories(sheetPath.parent_path());
    CFrame source;
    source.Create(w, h, 32);
    // Each 32-bit pixel gets the bytes 0, 0, red, 255. The skin picture test later reads this back
    // as a pure red colour.
    for (uint32_t i = 0; i < w * h; ++i) {
        uint8_t* p = source.GetPixels() + i * 4;
        p[0] = 0;
        p[1] = 0;
        p[2] = red;
        p[3] = 255;
    }
    CFileBuf sheet;
    // A failed ASSERT in this void helper returns only from the helper. The test that called it
    // goes on, with the fatal failure recorded.
    ASSERT_TRUE(sheet.Open(sheetPath.string().c_str(), kFileCreate | kFileWrite | kFileVerbatim));
    sheet.WriteU32(0);
    sheet.WriteU32(0);
    ASSERT_TRUE(source.WriteFrameSheet(sheet, 65, true));
}

}  // namespace

// The built-in graphics with no font at all: layout measures 0 and nothing needs the test font.
class BuiltInGraphicsTest : public GraphicsWiringTest {
public:
    // The display depth is forced to 16 so that drawn pixels compare with the Value565 colours
    // below, and the saved depth is restored in TearDown.
    void SetUp() override
    {
        GraphicsWiringTest::SetUp();
        m_savedDepth = GetDisplayBitDepth();
        SetDisplayBitDepth(16);
        SetToolkitGraphics(nullptr);
        SetDefaultWindowFont(nullptr);
        // Three frames of 4 x 3 pixels: red, green, blue, at ten frames a second.
        sequence.AddFrame(SolidFrame(4, 3, 255, 0, 0), false, false);
        sequence.AddFrame(SolidFrame(4, 3, 0, 255, 0), false, false);
        sequence.AddFrame(SolidFrame(4, 3, 0, 0, 255), false, false);
        // At ten frames a second, each 0.1 s of Update advances one frame.
        sequence.SetFramesPerSecond(10.0f);
    }
    // Each piece of global state the tests change is reset: the cursor image, cursor shapes,
    // texture source, window look, frame library entries and display depth.
    void TearDown() override
    {
        CMouseState::Instance().SetCursorImage(nullptr, true, false);
        ClearCursorShapes();
        CJWindow::SetWindowTextureSource(nullptr, nullptr);
        ResetWindowLook();
        GetFrameLibrary().ClearEntries();
        SetDisplayBitDepth(m_savedDepth);
        GraphicsWiringTest::TearDown();
    }

    CSequence sequence;
    // The colours in 16-bit 565 form, as GetPixel returns them from the 16-bit targets.
    const uint32_t red = CColour(255, 0, 0, 255).Value565();
    const uint32_t green = CColour(0, 255, 0, 255).Value565();
    const uint32_t blue = CColour(0, 0, 255, 255).Value565();

private:
    uint32_t m_savedDepth = 16;
};

TEST_F(BuiltInGraphicsTest, ASequenceWindowPlaysARealSequence)
{
    CJSequenceWindow window(nullptr, &sequence, "");
    // The window takes the frames' 4 by 3 size.
    EXPECT_EQ(window.GetWidth(), 4);
    EXPECT_EQ(window.GetHeight(), 3);
    struct Case {
        float elapsed;
        uint32_t pixel;
    };
    // Elapsed times add up: 0 s shows red, 0.1 s green, 0.2 s blue, and 0.3 s wraps to red. The
    // last step reaches 2.35 s, which is 23.5 frames, and lands on blue.
    const Case cases[] = {{0.0f, red}, {0.1f, green}, {0.1f, blue}, {0.1f, red}, {2.05f, blue}};
    for (const Case& c : cases) {
        window.Update(c.elapsed);
        CFrame target;
        target.Create(8, 8, 16);
        window.Draw(target);
        // (3, 2) is the frame's last pixel, and (4, 3) is the first pixel diagonally beyond it,
        // which must stay untouched.
        EXPECT_EQ(target.GetPixel(3, 2), c.pixel) << "after " << c.elapsed << " s";
        EXPECT_EQ(target.GetPixel(4, 3), 0u) << "nothing beyond the frame";
    }
    CSequence empty;
    // A sequence with no frames gives width 0 and frame index -1.
    window.SetSequence(&empty);
    EXPECT_EQ(window.GetWidth(), 0) << "a sequence without frames has no bounds to fit";
    window.Update(1.0f);
    EXPECT_EQ(window.GetFrameIndex(), -1);
}

TEST_F(BuiltInGraphicsTest, TheCursorPlaysARealSequenceAndFillsTheShapeTable)
{
    // Only shape 0 is set. Shape 23 is expected to answer shape 0's sequence, and shape 1 picked
    // below does the same.
    CJWindow::SetCursorShapeFrame(0, &sequence);
    EXPECT_EQ(GetCursorShapeImage(23), &sequence) << "an empty shape answers shape 0";
    CMouseState& mouse = CMouseState::Instance();
    mouse.SetCursorImage(GetCursorShapeImage(1), true, false);
    mouse.SetPosition(10, 20);
    mouse.ShowCursor();
    // 0.15 s at ten frames a second is 1.5 frames, which shows frame 1.
    mouse.Update(0.15f);
    CFrame target;
    target.Create(32, 32, 16);
    // At (10, 20) the 4 by 3 frame covers x 10..13 and y 20..22, so x 14 stays 0 and the
    // rectangle's x2 and y2 are exclusive: 14 and 23.
    mouse.DrawCursor(target);
    EXPECT_EQ(target.GetPixel(10, 20), green) << "frame 1 at 1.5 frames";
    EXPECT_EQ(target.GetPixel(13, 22), green);
    EXPECT_EQ(target.GetPixel(14, 22), 0u);
    Rect rect;
    ASSERT_TRUE(mouse.GetCursorRect(rect));
    EXPECT_EQ(rect.x1, 10);
    EXPECT_EQ(rect.y1, 20);
    EXPECT_EQ(rect.x2, 14);
    EXPECT_EQ(rect.y2, 23);
    // Another 0.2 s adds two frames, for 3.5 in all, which wraps back to frame 0.
    mouse.Update(0.2f);
    mouse.DrawCursor(target);
    EXPECT_EQ(target.GetPixel(10, 20), red) << "3.5 frames wrap to the start";
    mouse.SetCursorImage(&sequence, false, true);
    EXPECT_FLOAT_EQ(mouse.GetFramePosition(), 2.0f) << "reversed, the animation starts at its last frame";
}

TEST_F(BuiltInGraphicsTest, WindowTexturesAndListIconsComeFromTheTextureSource)
{
    // No inactive texture or title tile is written, so the inactive lookups must fall back to the
    // active entries.
    WriteLibraryFrame("WiringFrames", "Window Texture", 4, 4, 200);
    WriteLibraryFrame("WiringFrames", "Window Title Tile", 4, 2, 100);
    WriteLibraryFrame("WiringFrames", "Folder Open Icon", 9, 7, 50);
    WriteLibraryFrame("WiringFrames", "File Icon", 6, 6, 60);
    CFrameLibrary library;
    library.SetLocation(nullptr, "WiringFrames", 0);
    ASSERT_NE(library.GetFrameByName("Window Texture"), nullptr);
    CJWindow::SetWindowTextureSource(&library, &library);
    ResetWindowLook();
    CJWindow window(nullptr, "w");
    struct Case {
        const char* name;
        CFrameInterface* answer;
        CFrameInterface* expected;
    };
    const Case cases[] = {
        {"active texture", GetDefaultWindowTexture(true), library.GetFrameByName("Window Texture")},
        {"inactive texture falls back", GetDefaultWindowTexture(false), library.GetFrameByName("Window Texture")},
        {"active title", GetDefaultTitleTile(true), library.GetFrameByName("Window Title Tile")},
        {"inactive title falls back", GetDefaultTitleTile(false), library.GetFrameByName("Window Title Tile")},
        {"the window's texture", window.GetWindowTexture(), library.GetFrameByName("Window Texture")},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.expected, nullptr) << c.name;
        EXPECT_EQ(c.answer, c.expected) << c.name;
    }
    // Rows with parent -1 are top-level and rows with parent 0 sit under "Folder". The icon width
    // is expected to be the wider of the 9-pixel and 6-pixel icons.
    TableTreeSource tree({{-1, "Folder"}, {0, "a"}, {0, "b"}, {0, "c"}, {-1, "File"}});
    CJListBox list(nullptr, &tree, nullptr, 50, 0);
    EXPECT_EQ(list.GetIconWidth(), 9) << "the widest of the icons present";
}

bool IsRunLengthCoded(const CFrameInterface* frame)
{
    // Either run-length format bit counts as run-length coded.
    return (frame->GetFormat() & (PixelFormat::kRunLength8 | PixelFormat::kRunLengthWide)) != 0;
}

TEST_F(BuiltInGraphicsTest, TexturesLoadWithTheDepthConversionAloneAndTheLibraryKeepsItsChain)
{
    struct Case {
        const char* name;
        uint32_t depth;
        bool libraryHasItsOwnChain;
    };
    const Case cases[] = {
        {"16 bits, the library's own chain", 16, true},
        {"16 bits, the default chain", 16, false},
        {"8 bits, the library's own chain", 8, true},
        {"8 bits, the default chain", 8, false},
    };
    int folderNumber = 0;
    for (const Case& c : cases) {
        // Each case compiles its frames afresh: compiled files are reused by name.
        const std::string folder = "ChainFrames" + std::to_string(folderNumber++);
        WriteLibraryFrame(folder, "Window Texture", 8, 8, 200);
        WriteLibraryFrame(folder, "Window Title Tile", 8, 4, 100);
        WriteLibraryFrame(folder, "Folder Open Icon", 8, 8, 50);
        // The display depth is set before the library is built, and each texture is expected to
        // come out at that depth.
        SetDisplayBitDepth(c.depth);
        // Plain frames take the chain as it is (stand-alone frames rebuild it from their options).
        CFrameLibrary library(&CFrame::GetStaticClassInfo);
        library.SetLocation(nullptr, folder.c_str(), 0);
        if (c.libraryHasItsOwnChain)
            library.SetLoadFilters(*BuildFrameLoadFilterChain());
        CJWindow::SetWindowTextureSource(&library, &library);
        ResetWindowLook();
        CJWindow window(nullptr, "w");
        // Both textures are expected to come out unpacked at the display depth, whichever chain
        // the library has.
        for (CFrameInterface* texture : {GetDefaultWindowTexture(true), GetDefaultTitleTile(true)}) {
            ASSERT_NE(texture, nullptr) << c.name;
            EXPECT_FALSE(IsRunLengthCoded(texture)) << c.name << ": textures are tiled";
            EXPECT_EQ(texture->GetBitsPerPixel(), c.depth) << c.name;
        }
        EXPECT_EQ(library.HasLoadFilters(), c.libraryHasItsOwnChain) << c.name;
        CFrame* icon = library.GetFrameByName("Folder Open Icon");
        ASSERT_NE(icon, nullptr) << c.name;
        // The icon loads after the textures, and it is expected to be run-length coded through the
        // library's chain.
        EXPECT_TRUE(IsRunLengthCoded(icon)) << c.name << ": later loads run the library's chain again";
        EXPECT_EQ(icon->GetBitsPerPixel(), c.depth) << c.name;
        // The library is local to this iteration, so the texture source is cleared before it goes
        // out of scope; otherwise the window look would be left pointing at a destroyed library.
        CJWindow::SetWindowTextureSource(nullptr, nullptr);
        ResetWindowLook();
    }
}

TEST_F(BuiltInGraphicsTest, SkinPicturesAreFrameLibraryEntriesByName)
{
    WriteLibraryFrame("WiringSkinFrames", "Back", 4, 4, 160);
    // The skin below names its picture "Back", so the frame library must hold that entry before
    // the skin loads.
    GetFrameLibrary().SetLocation(nullptr, "WiringSkinFrames", 0);
    CFrame* back = GetFrameLibrary().GetFrameByName("Back");
    ASSERT_NE(back, nullptr);
    WriteFile("WiringSkins/Pictures.JWindowSkin",
              "CJWindowAlphaTheme\r\n{\r\n\tOptions=CAlphaSkinData\r\n\t{\r\n"
              "\t\tWindow Border=CClassicSkinBorder\r\n\t\t{\r\n\t\t\tBackground Texture=Back\r\n\t\t}\r\n"
              "\t}\r\n}\r\n");
    GetSkinManager().SetLocation(nullptr, "WiringSkins", 0);
    CJThemeWindow carrier("Pictures");
    auto* alpha = dynamic_cast<CJWindowAlphaTheme*>(carrier.GetTheme());
    ASSERT_NE(alpha, nullptr);
    CSkinBorder* border = alpha->GetOptions()->GetWindowBorder();
    ASSERT_NE(border, nullptr);
    // The border's texture is the same library frame, found by name, and not a copy of it.
    EXPECT_EQ(border->GetBackgroundTexture(), back);
    CJWindow window(&carrier, "w");
    EXPECT_EQ(alpha->GetTextureFor(&window), back);
    EXPECT_EQ(GetToolkitGraphics().SkinFrame(-1), nullptr) << "none";
    // The classic border tiles the picture behind the window.
    window.SetRect(Rect{0, 0, 10, 10});
    CFrame target;
    target.Create(10, 10, 16);
    border->DrawBackground(&window, target, Rect{0, 0, 10, 10});
    const uint32_t pixel = target.GetPixel(5, 5);
    // In 565 form the low 11 bits hold green and blue and the top 5 hold red. 160 * 31 / 255 is
    // 19, and the check allows ±1 for rounding.
    EXPECT_EQ(pixel & 0x7FF, 0u) << "no green or blue";
    EXPECT_NEAR(static_cast<int>(pixel >> 11), 160 * 31 / 255, 1) << "the picture's red";
}

TEST_F(BuiltInGraphicsTest, BorderPicturesTravelAsEntriesAndNoneStaysNone)
{
    WriteLibraryFrame("WiringNetFrames", "Corner", 2, 2, 90);
    WriteLibraryFrame("WiringNetFrames", "Edge", 1, 2, 120);
    GetFrameLibrary().SetLocation(nullptr, "WiringNetFrames", 0);
    const int32_t edge = GetFrameLibrary().FindIndexByName(CRefString("Edge"), -1);
    // "Corner" is asserted at index 0, so "Edge" is at index 1.
    ASSERT_EQ(edge, 1);
    CAlphaSkinBorder sent;
    // The sender sets only the top-centre piece, by its library index.
    sent.SetPiece(CAlphaSkinBorder::kTopCenter, edge);
    CBitWriter writer;
    sent.WriteNet(writer, nullptr);
    CAlphaSkinBorder received;
    // Every picture starts as the first entry, so that none has to come over the wire.
    for (int piece = 0; piece < CAlphaSkinBorder::kPieceCount; ++piece)
        received.SetPiece(static_cast<CAlphaSkinBorder::Piece>(piece), 0);
    received.SetBackgroundTexture(0);
    // The reader reads back exactly the bytes the writer produced.
    CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
    ASSERT_TRUE(received.ReadNet(reader));
    CFrame* edgeFrame = GetFrameLibrary().GetFrameByName("Edge");
    CFrame target;
    target.Create(6, 4, 16);
    CJWindow window(nullptr, "w");
    window.SetRect(Rect{0, 0, 6, 4});
    received.DrawFrame(&window, target, Rect{0, 0, 6, 4}, false);
    // With no top-left piece the border draws nothing at all, even though a top-centre piece
    // arrived.
    EXPECT_FALSE(target.HasAnyPixel()) << "no top-left piece came over, so no frame is drawn";
    EXPECT_EQ(received.GetBackgroundTexture(), nullptr) << "none stays none";
    // With a top-left piece the border draws what came over, and nothing else: the same pixels as a
    // border given only those two pieces.
    received.SetPiece(CAlphaSkinBorder::kTopLeft, edge);
    // The border is drawn again into the same target and compared with a reference border drawn
    // into a fresh frame that holds only the same two pieces.
    received.DrawFrame(&window, target, Rect{0, 0, 6, 4}, false);
    CAlphaSkinBorder reference;
    reference.SetPiece(CAlphaSkinBorder::kTopLeft, edge);
    reference.SetPiece(CAlphaSkinBorder::kTopCenter, edge);
    CFrame expected;
    expected.Create(6, 4, 16);
    reference.DrawFrame(&window, expected, Rect{0, 0, 6, 4}, false);
    ASSERT_NE(edgeFrame, nullptr);
    // A lit top-edge pixel shows the reference drew something, so the pixel comparison below is
    // not between two blank frames.
    EXPECT_NE(expected.GetPixel(4, 0), 0u) << "the top edge runs across";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(target.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
}
