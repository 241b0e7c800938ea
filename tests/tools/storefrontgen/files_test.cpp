// The generated library files in their formats: canonical text object files, packs that the core's
// reader opens, frame sheets that hold their pictures, the frame sheet tool and a repeatable run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Canvas.h"
#include "FrameFiles.h"
#include "GeneratedLibrary_helpers.h"
#include "ObjectFiles.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CStream.h"
#include "storefront/core/pack/CPackReader.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Font/CFont.h"

namespace fs = std::filesystem;
using namespace sfgen_test;

namespace {

// Root of the generated library that every test here reads, supplied by the build as a macro.
const std::string kData = PELMO_LIBRARY_DATA;

// Reads a whole entry in one Read sized by the stream's Size. An entry that cannot be opened
// yields an empty string, so callers cannot tell a missing entry from an empty one.
std::string PackEntry(CPackReader& pack, const std::string& name)
{
    std::unique_ptr<CStream> stream(pack.OpenEntry(name.c_str(), 0));
    if (!stream) return {};
    std::string bytes(static_cast<size_t>(stream->Size()), '\0');
    stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// The frame's pixels as 32-bit bytes, row by row.
std::string Pixels(const CFrame& frame)
{
    std::string out;
    // Rows are found through the row offsets rather than by width, and only width × 4 bytes are
    // taken from each. Any bytes between rows never enter a comparison: a 5-wide frame gives 20
    // bytes per row, 60 for three rows.
    for (uint32_t y = 0; y < frame.GetHeight(); ++y)
        out.append(reinterpret_cast<const char*>(frame.GetPixels() + frame.GetRowOffsets()[y] * 4), frame.GetWidth() * 4);
    return out;
}

// A sheet file holds two 32-bit values, x then y, followed by the frame sheet itself. Returns
// false if the file cannot be opened or the sheet does not read; x and y are already overwritten
// in the second case.
bool ReadSheet(const std::string& path, CFrame& frame, int32_t& x, int32_t& y)
{
    CFileBuf file;
    if (!file.Open(path.c_str(), kFileRead | kFileVerbatim)) return false;
    x = static_cast<int32_t>(file.ReadU32());
    y = static_cast<int32_t>(file.ReadU32());
    const bool read = frame.ReadFrameSheet(file);
    file.Close();
    return read;
}

// Output is discarded and the raw std::system status is returned. It is zero only on success;
// tests that need the exit code decode it with WIFEXITED and WEXITSTATUS.
int RunCommand(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

}  // namespace

TEST(GeneratedLibraryFiles, EveryTextObjectFileIsCanonical)
{
    // Fonts name their faces by the faces the library finds in its folder.
    LibraryFolder library;
    ScanFontFiles();
    int checked = 0;
    // A file passes when canonicalising it gives back the same bytes, so any difference in layout
    // or spelling fails it.
    for (const std::string& file : FilesBelow(kData)) {
        if (!IsTextObjectFile(file)) continue;
        const std::string bytes = ReadBytes(kData + "/" + file);
        std::string why;
        EXPECT_EQ(sfgen::CanonicalText(bytes, why), bytes) << file << ": " << why;
        ++checked;
    }
    // The lower bound keeps an empty or misplaced data folder from passing with nothing checked.
    EXPECT_GE(checked, 20);
}

TEST(GeneratedLibraryFiles, EveryClassTheFilesNameIsRegistered)
{
    std::map<std::string, std::string> missing;  // class -> first file naming it
    for (const std::string& file : FilesBelow(kData))
        if (IsTextObjectFile(file))
            for (const std::string& name : sfgen::UnknownClassesIn(ReadBytes(kData + "/" + file))) missing.emplace(name, file);
    // One failure per unknown class, not per file naming it.
    for (const auto& [name, file] : missing) ADD_FAILURE() << file << " names " << name << ", which the library does not register";
}

TEST(GeneratedLibraryFiles, PacksOpenThroughThePackReader)
{
    const struct {
        const char* pack;
        const char* scope;
    } cases[] = {{"Kelvane.dat", "Kelvane"}, {"Channel.dat", "Channel"}, {"Application.dat", "Application"}};
    for (const auto& c : cases) {
        CPackReader pack;
        ASSERT_TRUE(pack.Open((kData + "/" + c.pack).c_str(), 0, "", false, kFileVerbatim)) << c.pack;
        // Exactly two entries per pack: the scope's version list and its name-value list.
        EXPECT_EQ(pack.GetLoadedCount(), 2u) << c.pack;
        EXPECT_EQ(pack.GetEndSignature(), kZipEndSignature) << c.pack;
        for (const char* kind : {".version.txt", ".nameval.txt"}) {
            const std::string name = std::string("Resources/") + c.scope + kind;
            const std::string bytes = PackEntry(pack, name);
            ASSERT_FALSE(bytes.empty()) << c.pack << " " << name;
            std::string why;
            EXPECT_EQ(sfgen::CanonicalText(bytes, why), bytes) << name << why;
        }
        // The version list must carry version 1 with a CRLF line end.
        EXPECT_NE(PackEntry(pack, std::string("Resources/") + c.scope + ".version.txt").find("Version Number=1\r\n"),
                  std::string::npos)
            << c.pack;
        // The standard-tool check runs only when unzip is on the path, and is skipped otherwise.
        if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
            EXPECT_EQ(RunCommand("unzip -t '" + kData + "/" + c.pack + "'"), 0) << c.pack << ": a standard zip tool opens it";
        }
    }
}

TEST(GeneratedLibraryFiles, FrameSheetsHoldTheirPictures)
{
    int sheets = 0;
    for (const std::string& file : FilesBelow(kData + "/Cache/Resources")) {
        // The size guard keeps the compare inside the string for names shorter than the suffix.
        if (file.size() < 6 || file.compare(file.size() - 6, 6, ".Frame") != 0) continue;  // sequences have their own
        const std::string name = file.substr(0, file.size() - std::string(".Frame").size());
        CFrame sheet;
        // Starting at 1 means the zero checks below pass only when the file itself stores zero.
        int32_t x = 1, y = 1;
        ASSERT_TRUE(ReadSheet(kData + "/Cache/Resources/" + file, sheet, x, y)) << file;
        EXPECT_EQ(x, 0) << file;
        EXPECT_EQ(y, 0) << file;
        std::string why;
        std::unique_ptr<CFrame> picture(sfgen::ReadTgaFile(kData + "/Resources/" + name + ".tga", why));
        ASSERT_TRUE(picture) << name << ": " << why;
        ASSERT_EQ(sheet.GetWidth(), picture->GetWidth()) << name;
        ASSERT_EQ(sheet.GetHeight(), picture->GetHeight()) << name;
        const std::string a = Pixels(sheet), b = Pixels(*picture);
        // Sheets that went lossy stay close to the picture; lossless ones are equal.
        double total = 0;
        // Mean absolute difference per byte over all four channels. For 60 bytes with a total of
        // 120, the mean is 2.0, which passes; a total of 180 gives 3.0, which fails.
        for (size_t i = 0; i < a.size(); ++i)
            total += std::abs(static_cast<int>(static_cast<uint8_t>(a[i])) - static_cast<uint8_t>(b[i]));
        EXPECT_LT(total / static_cast<double>(a.size()), 3.0) << name;
        ++sheets;
    }
    // The lower bound catches a cache folder that lost sheets.
    EXPECT_GE(sheets, 27);
}

TEST(GeneratedLibraryFiles, TheFramesHaveTheirDesignSizes)
{
    const struct {
        const char* name;
        uint32_t width, height;
    } cases[] = {
        {"Referral_Background", 1024, 768}, {"Window Texture", 64, 64},        {"Inactive Window Texture", 64, 64},
        {"Window Title Tile", 32, 32},      {"Inactive Window Title Tile", 32, 32}, {"Main_Radio_Normal", 13, 40},
        {"Main_Radio_Pressed", 13, 40},     {"1001L", 200, 150},
    };
    for (const auto& c : cases) {
        CFrame frame;
        int32_t x = 0, y = 0;
        ASSERT_TRUE(ReadSheet(kData + "/Cache/Resources/" + c.name + ".Frame", frame, x, y)) << c.name;
        EXPECT_EQ(frame.GetWidth(), c.width) << c.name;
        EXPECT_EQ(frame.GetHeight(), c.height) << c.name;
    }
}

TEST(FrameSheetTool, TurnsATgaIntoASheetTheLibraryReads)
{
    // A 5×3 gradient whose alpha alternates 1.0 and 0.5 in a checkerboard, so both opaque and
    // part-transparent pixels go through the tool.
    datagen::Canvas canvas(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) canvas.at(x, y) = datagen::rgb(x * 50, y * 100, 200 - x * 40, (x + y) % 2 ? 1.0f : 0.5f);
    std::vector<uint8_t> bgra;
    canvas.toBgra(bgra);
    std::unique_ptr<CFrame> source(sfgen::MakeFrame32(bgra, 5, 3));
    std::string why;
    ASSERT_TRUE(sfgen::WriteTgaFile(fs::absolute("tool-in.tga").string(), *source, why)) << why;
    // Clearing the output first means a stale file from an earlier run cannot satisfy the read.
    fs::remove("tool-out.Frame");
    // Lossless mode allows exact pixel equality below. A hot spot of 2 1 is stored as the position
    // -2, -1.
    ASSERT_EQ(RunCommand(std::string(PELMO_FRAMESHEET) + " --lossless --hot-spot 2 1 tool-in.tga tool-out.Frame"), 0);
    CFrame sheet;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(ReadSheet("tool-out.Frame", sheet, x, y));
    EXPECT_EQ(x, -2);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(Pixels(sheet), Pixels(*source));
}

TEST(FrameSheetTool, RefusesWhatItCannotRead)
{
    // A text file with a picture's extension, which the tool must fail to decode.
    std::ofstream("not-a-picture.tga") << "plain text, no picture here";
    const struct {
        const char* name;
        std::string arguments;
        int status;
    } cases[] = {
        {"damaged picture", "not-a-picture.tga refused.Frame", 1},
        {"missing picture", "no-such-file.tga refused.Frame", 1},
        {"unknown option", "--fast not-a-picture.tga refused.Frame", 2},
        {"quality out of range", "--quality 101 not-a-picture.tga refused.Frame", 2},
        {"one file only", "not-a-picture.tga", 2},
    };
    for (const auto& c : cases) {
        // Removed before each case so the existence check reflects this run alone.
        fs::remove("refused.Frame");
        const int status = RunCommand(std::string(PELMO_FRAMESHEET) + " " + c.arguments);
        // The tool must exit normally, not die by a signal, before its exit code means anything.
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
        EXPECT_FALSE(fs::exists("refused.Frame")) << c.name;
    }
}

TEST(Generator, RepeatsItselfByteForByte)
{
    fs::remove_all("again");
    // The generator writes a second library into "again" from the same source folder; leak
    // reporting is off so it cannot change the status.
    ASSERT_EQ(RunCommand("ASAN_OPTIONS=detect_leaks=0 " + std::string(PELMO_STOREFRONTGEN) + " again " + PELMO_DEJAVU_DIR), 0);
    const auto first = FilesBelow(kData), second = FilesBelow("again");
    // Both runs must produce the same set of file paths before any contents are compared.
    ASSERT_EQ(first, second);
    for (const std::string& file : first) {
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".dat") == 0) {
            // Packs stamp their entries with the time they were written; their entries must agree.
            CPackReader a, b;
            ASSERT_TRUE(a.Open((kData + "/" + file).c_str(), 0, "", false, kFileVerbatim)) << file;
            ASSERT_TRUE(b.Open(("again/" + file).c_str(), 0, "", false, kFileVerbatim)) << file;
            ASSERT_EQ(a.GetLoadedCount(), b.GetLoadedCount()) << file;
            for (uint32_t i = 0; i < a.GetLoadedCount(); ++i) {
                // Names are taken from the first pack in name order and looked up by name in the
                // second, so entry order inside a pack does not matter.
                const std::string name = a.GetRecordInNameOrder(i)->fullName;
                EXPECT_EQ(PackEntry(a, name), PackEntry(b, name)) << file << " " << name;
            }
            continue;
        }
        // Every file other than a pack must match byte for byte.
        EXPECT_TRUE(ReadBytes(kData + "/" + file) == ReadBytes("again/" + file)) << file;
    }
}
