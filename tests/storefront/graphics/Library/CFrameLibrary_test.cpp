// The frame library: entries named by image files or by compiled sheets, frames from their sheets.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/CStandAloneFrame.h"
#include "storefront/graphics/ImageFormats/CacheSeal.h"
#include "storefront/graphics/ImageFormats/FrameSheetFile.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Library/LibraryItemCursors.h"
#include "storefront/object/CItemTreeSource.h"
#include "storefront/object/CResourceListRegistry.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

void WriteSheet(const std::filesystem::path& path, uint32_t w, uint32_t h)
{
    std::filesystem::create_directories(path.parent_path());
    CFrame source;
    source.Create(w, h, 32);
    for (uint32_t i = 0; i < w * h; ++i) {
        uint8_t* p = source.GetPixels() + i * 4;
        p[0] = 40;
        p[1] = static_cast<uint8_t>(i);
        p[2] = 90;
        p[3] = 255;
    }
    CFileBuf sheet;
    ASSERT_TRUE(sheet.Open(path.string().c_str(), kFileCreate | kFileWrite | kFileVerbatim));
    sheet.WriteU32(0);
    sheet.WriteU32(0);
    ASSERT_TRUE(source.WriteFrameSheet(sheet, 65, true));
}

void Touch(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "image";
}

}  // namespace

TEST(FrameLibrary, EntriesByImageNameLoadFromTheirSheets)
{
    DisplayDepth depth(16);
    Touch("FrameLibImages/UI/Arrow.tga");
    Touch("FrameLibImages/Back.TGA");
    WriteSheet("Cache/FrameLibImages/UI/Arrow.Frame", 5, 4);
    WriteSheet("Cache/FrameLibImages/Back.Frame", 3, 2);
    CFrameLibrary library;
    library.SetLocation(nullptr, "FrameLibImages", 0);
    ASSERT_EQ(library.GetCount(), 2u);
    CFrame* arrow = library.GetFrameByName("Arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_STREQ(arrow->GetClassInfo()->GetName(), "CStandAloneFrame");
    EXPECT_EQ(arrow->GetWidth(), 5u);
    EXPECT_EQ(arrow->GetBitsPerPixel(), 16u);
    EXPECT_EQ(library.GetFrameByName("Missing"), nullptr);
    EXPECT_EQ(library.GetFrameByIndex(2), library.GetFrameByIndex(0)) << "an index past the end is entry 0";
    CRefString file;
    library.GetFileOfEntry(static_cast<uint32_t>(library.FindIndexByName(CRefString("UI/Arrow"), -1)), file);
    EXPECT_STREQ(file.c_str(), "FrameLibImages/UI/Arrow.txt");
    EXPECT_TRUE(library.HasLoadFilters()) << "the default frame chain was taken on first use";
}

TEST(FrameLibrary, CompiledSheetsStandInWhenNoImageIsThere)
{
    DisplayDepth depth(16);
    std::filesystem::create_directories("FrameLibCache");
    WriteSheet("Cache/FrameLibCache/Skins/Corner.Frame", 2, 2);
    CFrameLibrary library;
    library.SetLocation(nullptr, "FrameLibCache", 0);
    ASSERT_EQ(library.GetCount(), 1u);
    EXPECT_STREQ(library.GetItemName(0), "Skins/Corner");
    CFrame* corner = library.GetFrameByIndex(0);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->GetWidth(), 2u);
}

TEST(FrameLibrary, LoadFiltersAreCopiedIn)
{
    DisplayDepth depth(16);
    Touch("FrameLibChain/Plain.tga");
    WriteSheet("Cache/FrameLibChain/Plain.Frame", 4, 4);
    {
        std::ofstream out("FrameLibChain/Plain.txt", std::ios::binary);
        out << "CStandAloneFrame\r\n{\r\n\tRun Length Encode=0\r\n}\r\n";
    }
    CFrameLibrary library;
    LoadFilterChain chain;
    ASSERT_TRUE(chain.Add(kFilterAlphaThreshold));
    library.SetLoadFilters(chain);
    chain.Empty();
    library.SetLocation(nullptr, "FrameLibChain", 0);
    CFrame* plain = library.GetFrameByName("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFormat() & 0x0Fu, 0u) << "its object file turned run-length coding off";
    EXPECT_EQ(plain->GetBitsPerPixel(), 16u);
}

TEST(FrameLibrary, PreviewHandlesResolveOnceAndKeepTheNoneEntryEmpty)
{
    DisplayDepth depth(16);
    Touch("FrameLibHandles/none.tga");
    Touch("FrameLibHandles/Tile.tga");
    WriteSheet("Cache/FrameLibHandles/none.Frame", 2, 2);
    WriteSheet("Cache/FrameLibHandles/Tile.Frame", 3, 2);
    CFrameLibrary library;
    library.SetLocation("Frames", "FrameLibHandles", 0);
    uint32_t entries = 0;
    CResourceListRegistry& registry = GetResourceListRegistry();
    for (uint32_t i = 0; i < registry.GetCount(); ++i) {
        if (registry.GetEntry(i).m_List != &library)
            continue;
        ++entries;
        EXPECT_NE(registry.GetEntry(i).m_CursorFactory, nullptr) << "locating it under its title hands in its factory";
    }
    EXPECT_EQ(entries, 1u) << "registered once";
    CNamedListSource source(&library);
    CursorFactory factory = library.GetCursorFactory();
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<CLoadableInterface> none(factory(&source, 0));
    EXPECT_EQ(static_cast<CFrameItemCursor*>(none.get())->GetFrame(), nullptr) << "entry 0 named none";
    CFrame target;
    target.Create(8, 8, 16);
    EXPECT_FALSE(none->Draw(target, 0, 0));
    std::unique_ptr<CLoadableInterface> tile(factory(&source, 1));
    ASSERT_NE(static_cast<CFrameItemCursor*>(tile.get())->GetFrame(), nullptr);
    Rect bounds;
    tile->GetBounds(bounds);
    EXPECT_EQ(bounds.x2 - bounds.x1, 3);
    EXPECT_TRUE(tile->Draw(target, 2, 2));
    EXPECT_NE(target.GetPixel(2 - bounds.x1, 2 - bounds.y1), 0u);
    CFrameItemCursor past(&source, 9);
    EXPECT_NE(past.GetFrame(), nullptr) << "a bad index is entry 0's object, not the none rule";
}

namespace {

namespace fs = std::filesystem;

// What a loaded frame shows: its size, depth, place and pixel bytes.
struct Shown {
    uint32_t width = 0, height = 0, bits = 0;
    int32_t x = 0, y = 0;
    std::vector<uint8_t> pixels;
    bool operator==(const Shown&) const = default;
};

Shown LoadThroughLibrary(const std::string& folder, const char* name)
{
    CFrameLibrary library;
    library.SetLocation(nullptr, folder.c_str(), 0);
    const CFrame* frame = library.GetFrameByName(name);
    Shown shown;
    if (frame == nullptr || frame->GetPixels() == nullptr)
        return shown;
    shown = {frame->GetWidth(), frame->GetHeight(), frame->GetBitsPerPixel(), frame->GetX(), frame->GetY(), {}};
    // The library's frames may be run-length coded: they are compared as drawn.
    CFrame drawn;
    drawn.Create(frame->GetWidth(), frame->GetHeight(), 32);
    Rect from, to{0, 0, static_cast<int32_t>(frame->GetWidth()), static_cast<int32_t>(frame->GetHeight())};
    frame->GetRect(from);
    if (drawn.GetPixels() != nullptr && drawn.Blit(frame, from, to, &NormalRegistry::Instance()))
        shown.pixels.assign(drawn.GetPixels(), drawn.GetPixels() + static_cast<size_t>(drawn.GetPitch()) * drawn.GetHeight() * 4);
    return shown;
}

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A source picture and the sheet compiled from it, laid out as the library folder has them.
void WriteSourceAndSheet(const std::string& folder, const char* name)
{
    fs::create_directories(folder);
    fs::create_directories("Cache/" + folder);
    CFrame picture;
    picture.Create(23, 17, 32);
    for (uint32_t i = 0; i < 23 * 17; ++i) {
        uint8_t* p = picture.GetPixels() + i * 4;
        p[0] = static_cast<uint8_t>(i * 5);
        p[1] = static_cast<uint8_t>((i / 23) * 13);
        p[2] = static_cast<uint8_t>(250 - i % 23 * 7);
        p[3] = 255;
    }
    ASSERT_TRUE(picture.SaveTga((folder + "/" + name + ".tga").c_str(), kFileVerbatim));
    CFileBuf sheet;
    ASSERT_TRUE(sheet.Open(("Cache/" + folder + "/" + name + ".Frame").c_str(), kFileCreate | kFileWrite | kFileVerbatim));
    sheet.WriteU32(0);
    sheet.WriteU32(0);
    ASSERT_TRUE(picture.WriteFrameSheet(sheet, 92, true));
}

}  // namespace

TEST(FrameLibrary, ASheetThatIsGoneOrDoesNotReadIsMadeAgainFromItsSourcePicture)
{
    DisplayDepth depth(32);
    const fs::path outside = fs::absolute("FrameLibOutsideFile.txt");
    PutBytes(outside, "not a sheet");
    struct Case {
        const char* what;
        void (*damage)(const fs::path& sheet, const fs::path& outside);
    };
    const Case cases[] = {
        {"missing", [](const fs::path& sheet, const fs::path&) { fs::remove(sheet); }},
        {"cut short",
         [](const fs::path& sheet, const fs::path&) { fs::resize_file(sheet, fs::file_size(sheet) / 2); }},
        {"header damaged",
         [](const fs::path& sheet, const fs::path&) {
             std::string bytes = FileBytes(sheet);
             std::memset(bytes.data(), 0xFF, 16);
             PutBytes(sheet, bytes);
         }},
        {"emptied", [](const fs::path& sheet, const fs::path&) { PutBytes(sheet, ""); }},
        {"a named pipe",
         [](const fs::path& sheet, const fs::path&) {
             fs::remove(sheet);
             ASSERT_EQ(::mkfifo(sheet.c_str(), 0600), 0);
         }},
        {"a link to a file outside",
         [](const fs::path& sheet, const fs::path& outside) {
             fs::remove(sheet);
             fs::create_symlink(outside, sheet);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "FrameLibRebuilt" + std::to_string(n++);
        WriteSourceAndSheet(folder, "Back");
        const Shown fresh = LoadThroughLibrary(folder, "Back");
        ASSERT_EQ(fresh.width, 23u);
        ASSERT_EQ(fresh.bits, 32u);
        ASSERT_EQ(fresh.pixels.size(), 23u * 17u * 4u);
        const fs::path sheet = "Cache/" + folder + "/Back.Frame";
        c.damage(sheet, outside);
        // As on the first start after the damage: no compiled copy made from the good sheet is left.
        fs::remove("Cache/" + folder + "/Back.frm32");
        EXPECT_TRUE(LoadThroughLibrary(folder, "Back") == fresh) << "the frame reads as from a fresh cache";
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(sheet))) << "the sheet is made again as a regular file";
        fs::remove("Cache/" + folder + "/Back.frm32");
        EXPECT_TRUE(LoadThroughLibrary(folder, "Back") == fresh) << "the sheet made again reads as the old one";
    }
    EXPECT_EQ(FileBytes(outside), "not a sheet") << "a link's target is never written through";
}

namespace {

// A picture of noise, which a JPEG sheet holds in far fewer bytes than a lossless one: its sheet
// is made with JPEG colour, as the shipped catalogue's photographs are.
CFrame* NoisePicture(uint32_t w, uint32_t h)
{
    auto* picture = new CFrame;
    picture->Create(w, h, 32);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < w * h * 4; ++i) {
        seed = seed * 1103515245u + 12345u;
        picture->GetPixels()[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(seed >> 16);
    }
    return picture;
}

// A sheet sealed as the library and the catalogue's generator write them.
void WriteSealedSheet(const fs::path& path, const CFrame& picture, int32_t quality, bool lossless)
{
    fs::create_directories(path.parent_path());
    CFileBuf memory;
    ASSERT_TRUE(OpenMemoryFile(memory));
    ASSERT_TRUE(MakeFrameSheetFile(picture, quality, lossless, memory));
    ASSERT_TRUE(CopyMemoryFileToPath(memory, path.string().c_str(), kFileVerbatim));
}

Shown ShownOf(const CFrame& picture)
{
    Shown shown{picture.GetWidth(), picture.GetHeight(), picture.GetBitsPerPixel(), picture.GetX(), picture.GetY(), {}};
    if (picture.GetPixels() != nullptr)
        shown.pixels.assign(picture.GetPixels(), picture.GetPixels() + static_cast<size_t>(picture.GetPitch()) *
                                                                           picture.GetHeight() * (picture.GetBitsPerPixel() / 8));
    return shown;
}

// The frame as a load by name gives it at the display depth, with no run-length coding: its very pixels.
Shown LoadPlain(const std::string& folder, const char* name)
{
    CFrame frame;
    if (!frame.LoadByName(folder.c_str(), name, nullptr, true, 0))
        return {};
    return ShownOf(frame);
}

}  // namespace

// A sheet whose bytes were damaged inside its JPEG stream still decodes, into a damaged picture:
// its seal tells, and it is made again from its source picture (losslessly, so the frame then
// shows the source's very pixels), once; the sheet made again is sealed and read as it is. The
// cache writes every sheet sealed, so one whose seal is gone too is no sheet of its own either.
TEST(FrameLibrary, ASheetDamagedInsideItsJpegStreamIsMadeAgain)
{
    DisplayDepth depth(32);
    const struct {
        const char* name;
        bool sealCut;  // the sheet's last 8 bytes, its seal, gone as well
    } cases[] = {
        {"seal kept", false},
        {"seal cut off", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = "FrameLibJpegDamage" + std::to_string(n++);
        std::unique_ptr<CFrame> picture(NoisePicture(40, 30));
        fs::create_directories(folder);
        ASSERT_TRUE(picture->SaveTga((folder + "/Back.tga").c_str(), kFileVerbatim));
        const fs::path sheet = "Cache/" + folder + "/Back.Frame";
        WriteSealedSheet(sheet, *picture, 92, false);
        std::string bytes = FileBytes(sheet);
        ASSERT_EQ(bytes[8], 0) << "the test's picture makes a JPEG sheet";
        const Shown jpeg = LoadPlain(folder, "Back");
        ASSERT_EQ(jpeg.pixels.size(), 40u * 30u * 4u);
        EXPECT_FALSE(jpeg == ShownOf(*picture)) << "a JPEG sheet is not the source's very pixels";

        // A byte in the middle of the JPEG stream, well inside its entropy-coded data.
        uint32_t jpegLength = 0;
        std::memcpy(&jpegLength, bytes.data() + 9, 4);
        bytes[9 + jpegLength / 2] = static_cast<char>(bytes[9 + jpegLength / 2] ^ 0x24);
        if (c.sealCut)
            bytes.resize(bytes.size() - kCacheSealBytes);
        PutBytes(sheet, bytes);
        fs::remove("Cache/" + folder + "/Back.frm32");
        EXPECT_TRUE(LoadPlain(folder, "Back") == ShownOf(*picture)) << "made again from the source picture";
        EXPECT_NE(FileBytes(sheet), bytes) << "the damaged sheet was replaced";
        fs::remove("Cache/" + folder + "/Back.frm32");
        EXPECT_TRUE(LoadPlain(folder, "Back") == ShownOf(*picture)) << "the sheet made again reads";
    }
}

// A sheet without a seal and without a source picture to make it from (another writer's) is all
// there is of its frame: it is read as its layout allows, and left as it is.
TEST(FrameLibrary, AnUnsealedSheetWithoutASourcePictureIsReadAsItIs)
{
    DisplayDepth depth(32);
    const std::string folder = "FrameLibUnsealedAlone";
    std::unique_ptr<CFrame> picture(NoisePicture(40, 30));
    const fs::path sheet = "Cache/" + folder + "/Back.Frame";
    WriteSealedSheet(sheet, *picture, 100, true);
    std::string bytes = FileBytes(sheet);
    bytes.resize(bytes.size() - kCacheSealBytes);
    PutBytes(sheet, bytes);
    EXPECT_TRUE(LoadPlain(folder, "Back") == ShownOf(*picture));
    EXPECT_EQ(FileBytes(sheet), bytes);
}

// A compiled frame damaged in its pixels, its layout whole and its time the sheet's, would be drawn
// as it is (a plain frame's pixels have no codes to be found wrong by): its seal tells, and it is
// compiled again from the sheet.
TEST(FrameLibrary, ADamagedCompiledFrameIsCompiledAgain)
{
    DisplayDepth depth(16);
    const std::string folder = "FrameLibCompiledDamage";
    WriteSourceAndSheet(folder, "Back");
    const Shown fresh = LoadPlain(folder, "Back");
    ASSERT_FALSE(fresh.pixels.empty());
    const fs::path compiled = "Cache/" + folder + "/Back.frm16";
    ASSERT_TRUE(fs::exists(compiled));
    const auto time = fs::last_write_time(compiled);
    std::string bytes = FileBytes(compiled);
    ASSERT_GT(bytes.size(), 36u + 64u);
    for (size_t i = 36; i < 36 + 64; ++i)
        bytes[i] = static_cast<char>(0x5A);
    PutBytes(compiled, bytes);
    fs::last_write_time(compiled, time);
    EXPECT_TRUE(LoadPlain(folder, "Back") == fresh);
    EXPECT_NE(FileBytes(compiled), bytes) << "the damaged compiled frame was replaced";
}

// The picture a sheet is made from may be colour-mapped or grey, as image editors save pictures of
// few colours or of greys: a missing sheet is made again from it as from a true-colour one.
TEST(FrameLibrary, ColourMappedAndGreySourcePicturesMakeSheetsAgain)
{
    DisplayDepth depth(32);
    const auto tga = [](uint8_t type, uint8_t bits, const std::string& map, uint8_t mapBits, const std::string& pixels) {
        std::string h(18, '\0');
        h[1] = map.empty() ? 0 : 1;
        h[2] = static_cast<char>(type);
        const uint32_t entries = map.empty() ? 0 : static_cast<uint32_t>(map.size() / (mapBits / 8));
        h[5] = static_cast<char>(entries);
        h[7] = static_cast<char>(mapBits);
        h[12] = 3;  // 3 x 2, rows top to bottom
        h[14] = 2;
        h[16] = static_cast<char>(bits);
        h[17] = 0x20;
        return h + map + pixels;
    };
    // Blue, green, red, alpha of each of the six pixels, row by row from the top.
    const auto bgra = [](std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); };
    const std::string map = std::string("\0\0\0", 3) + std::string("\xff\0\0", 3) + std::string("\0\xff\0", 3) + std::string("\0\0\xff", 3);
    const struct {
        const char* what;
        std::string file;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"colour-mapped", tga(1, 8, map, 24, std::string("\0\1\2\3\2\1", 6)),
         bgra({0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255})},
        {"colour-mapped, run-length coded", tga(9, 8, map, 24, std::string("\x82\3\x82\1", 4)),
         bgra({0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255})},
        {"grey", tga(3, 8, "", 0, std::string("\0\x28\x50\x78\xa0\xff", 6)),
         bgra({0, 0, 0, 0, 40, 40, 40, 255, 80, 80, 80, 255, 120, 120, 120, 255, 160, 160, 160, 255, 255, 255, 255, 255})},
        // One run over both rows: packets may run on from one row into the next.
        {"grey with alpha, run-length coded", tga(11, 16, "", 0, std::string("\x85\x09\xff", 3)),
         bgra({9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255})},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "FrameLibMapped" + std::to_string(n++);
        fs::create_directories(folder);
        PutBytes(folder + "/Back.tga", c.file);
        const Shown shown = LoadPlain(folder, "Back");
        EXPECT_EQ(shown.width, 3u);
        EXPECT_EQ(shown.height, 2u);
        EXPECT_EQ(shown.pixels, c.pixels);
        EXPECT_TRUE(fs::is_regular_file("Cache/" + folder + "/Back.Frame")) << "the sheet is made";
    }
}
