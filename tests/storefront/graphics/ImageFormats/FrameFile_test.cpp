// Compiled frame files and frame sheets: exact round trips, damaged headers, staleness by file time.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storefront/blit/PixelFormat.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/pack/CPackCrc32.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/ResourcePaths.h"

namespace {

// The whole file is read from its start, with the buffer sized by GetSize.
std::vector<uint8_t> Bytes(CFileBuf& file)
{
    std::vector<uint8_t> out(static_cast<size_t>(file.GetSize()));
    file.Seek(0);
    file.Read(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

// The bytes are written into a memory file, which is rewound so ReadFrameFile starts at byte 0; it
// returns false if no memory file can be opened.
bool ReadBack(CFrame& into, const std::vector<uint8_t>& bytes)
{
    CFileBuf file;
    if (!OpenMemoryFile(file))
        return false;
    file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Seek(0);
    return into.ReadFrameFile(file);
}

std::vector<uint8_t> Written(const CFrame& frame)
{
    CFileBuf file;
    EXPECT_TRUE(OpenMemoryFile(file));
    // EXPECT is used here because gtest's ASSERT macros can only be used in functions that return
    // void.
    EXPECT_TRUE(frame.WriteFrameFile(file));
    return Bytes(file);
}

// This overwrites four bytes at offset at, in host byte order, to damage one header field.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

void Paint32(CFrame& frame, uint32_t w, uint32_t h)
{
    frame.Create(w, h, 32);
    for (uint32_t i = 0; i < w * h; ++i) {
        uint8_t* p = frame.GetPixels() + i * 4;
        p[0] = static_cast<uint8_t>(i * 7);
        p[1] = static_cast<uint8_t>(i * 3);
        p[2] = static_cast<uint8_t>(200 - i);
        // The alpha cycles through 0, 128 and 255 by pixel index mod 5, so transparent, half and
        // opaque pixels all occur; for example, pixel 6 gets 128.
        p[3] = i % 5 == 0 ? 0 : (i % 5 == 1 ? 128 : 255);
    }
}

// This sets the global display depth for one scope and restores it when the scope ends.
struct DisplayDepth {
    explicit DisplayDepth(uint32_t bits) : saved(GetDisplayBitDepth()) { SetDisplayBitDepth(bits); }
    ~DisplayDepth() { SetDisplayBitDepth(saved); }
    uint32_t saved;
};

}  // namespace

// A plain 5 × 3 16-bit frame placed at (-4, 7), and a frame turned from 32 to 16 bits by load
// filters 12 and 8, are each written and read back. Format, position and pixels must match, and
// writing the read frame must give the same bytes.
TEST(FrameFile, PlainAndCodedSixteenBitFramesRoundTripExactly)
{
    DisplayDepth depth(16);
    CFrame plain;
    plain.Create(5, 3, 16);
    for (uint32_t i = 0; i < 30; ++i)
        plain.GetPixels()[i] = static_cast<uint8_t>(i * 11);
    plain.SetPosition(-4, 7);
    CFrame coded;
    Paint32(coded, 9, 4);
    LoadFilterChain chain;
    ASSERT_TRUE(chain.Add(12));
    ASSERT_TRUE(chain.Add(8));
    ASSERT_TRUE(chain.Apply(coded));
    ASSERT_EQ(coded.GetBitsPerPixel(), 16u);

    for (const CFrame* frame : {&plain, &coded}) {
        std::vector<uint8_t> bytes = Written(*frame);
        uint32_t plane1;
        // The word at offset 16 is plane 1's size. For the plain frame it is the pixel bytes, 5 ×
        // 3 × 2 = 30.
        std::memcpy(&plane1, &bytes[16], 4);
        if (frame == &plain)
            EXPECT_EQ(plane1, 5u * 3 * 2);
        CFrame back;
        ASSERT_TRUE(ReadBack(back, bytes));
        EXPECT_EQ(back.GetFormat(), frame->GetFormat());
        EXPECT_EQ(back.GetX(), frame->GetX());
        EXPECT_EQ(back.GetY(), frame->GetY());
        EXPECT_EQ(Written(back), bytes) << "writing the read frame gives the same file";
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x)
                EXPECT_EQ(back.GetPixel(x, y), frame->GetPixel(x, y));
    }
}

// Each case damages one field of a good 4 × 2 16-bit file. Every damaged file must be refused and
// leave the frame with no pixels. For example, a plane 1 of 4 × 2 × 2 + 1 = 17 is one byte more
// than the pixels.
TEST(FrameFile, DamagedHeadersAreRefusedNotTrusted)
{
    CFrame plain;
    plain.Create(4, 2, 16);
    std::vector<uint8_t> good = Written(plain);
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        bool word;
    } cases[] = {
        {"version", 0, 49, false},
        {"plane 1 bigger than the pixels", 16, 4 * 2 * 2 + 1, true},
        {"plane 1 over 4 MiB", 16, 0x400001, true},
        {"extra plane on plain rows", 20, 4, true},
        {"height beyond the file", 8, 200, false},
        {"no depth", 12, 0, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // Fields marked word are patched as 32-bit values at their offset; the others as a single
        // byte.
        if (c.word)
            Put32(bad, c.at, c.value);
        else
            bad[c.at] = static_cast<uint8_t>(c.value);
        CFrame back;
        EXPECT_FALSE(ReadBack(back, bad)) << c.name;
        EXPECT_EQ(back.GetPixels(), nullptr) << c.name;
    }
    // Dropping the last byte must also be refused.
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    CFrame back;
    EXPECT_FALSE(ReadBack(back, cut)) << "one byte short";
}

TEST(FrameFile, OneRowFrameKeepsItsPitchEntry)
{
    CFrame row;
    row.Create(6, 1, 16);
    CFrame back;
    ASSERT_TRUE(ReadBack(back, Written(row)));
    // A one-row frame still has row offset entry [1], the end of row 0, which is 6 pixels here.
    EXPECT_EQ(back.GetRowOffsets()[1], 6u);
    EXPECT_EQ(back.GetPitch(), 6u);
}

TEST(FrameSheet, LosslessRoundTripAndSize)
{
    CFrame frame;
    Paint32(frame, 7, 5);
    CFileBuf file;
    ASSERT_TRUE(OpenMemoryFile(file));
    // With lossless set, the sheet's first byte is kind 1, and it reads back as a 32-bit frame
    // whose bytes match exactly.
    ASSERT_TRUE(frame.WriteFrameSheet(file, 65, true));
    std::vector<uint8_t> bytes = Bytes(file);
    EXPECT_EQ(bytes[0], 1) << "lossless never writes the JPEG kind";
    file.Seek(0);
    CFrame back;
    ASSERT_TRUE(back.ReadFrameSheet(file));
    ASSERT_EQ(back.GetBitsPerPixel(), 32u);
    EXPECT_EQ(std::memcmp(back.GetPixels(), frame.GetPixels(), 7 * 5 * 4), 0);

    CFrame flat;
    flat.Create(64, 64, 32);
    std::memset(flat.GetPixels(), 0x5A, 64 * 64 * 4);
    CFileBuf small;
    ASSERT_TRUE(OpenMemoryFile(small));
    ASSERT_TRUE(flat.WriteFrameSheet(small, 65, false));
    // Without lossless, a flat 64 × 64 frame of equal pixels still writes under 100 bytes.
    EXPECT_LT(small.GetSize(), 100) << "equal pixels leave only zero deltas";
}

TEST(FrameSheet, NoisyPictureFallsBackToJpegColour)
{
    CFrame frame;
    frame.Create(64, 64, 32);
    uint32_t seed = 1;
    for (uint32_t i = 0; i < 64 * 64; ++i) {
        // A fixed seed makes the noise the same on every run. The low bits of R and G and all of B
        // vary, so the picture is noisy.
        seed = seed * 1103515245u + 12345u;
        uint8_t* p = frame.GetPixels() + i * 4;
        p[0] = static_cast<uint8_t>((i % 64) * 4 + (seed >> 28));
        p[1] = static_cast<uint8_t>((i / 64) * 4 + (seed >> 24 & 15));
        p[2] = static_cast<uint8_t>(seed >> 16);
        p[3] = 255;
    }
    CFileBuf file;
    ASSERT_TRUE(OpenMemoryFile(file));
    ASSERT_TRUE(frame.WriteFrameSheet(file, 65, false));
    std::vector<uint8_t> bytes = Bytes(file);
    // Kind 0 is the lossy colour form that the writer picks for this noisy picture.
    ASSERT_EQ(bytes[0], 0);
    file.Seek(0);
    CFrame back;
    ASSERT_TRUE(back.ReadFrameSheet(file));
    EXPECT_EQ(back.GetWidth(), 64u);
    // Pixel 0's alpha is 255 exactly, even though the colour is lossy.
    EXPECT_EQ(back.GetPixels()[3], 255) << "alpha comes from its own lossless block";
}

TEST(ResourcePaths, OneSeparatorBetweenParts)
{
    struct Case {
        const char* name;
        const char* folder;
        bool inCache;
        uint32_t depth;
        const char* expected;
    } cases[] = {
        {"plain folder", "Resources", false, 16, "Resources/Pic.frm16"},
        {"folder with separator", "Resources/", true, 16, "Cache/Resources/Pic.frm16"},
        {"backslash folder", "Resources\\", true, 8, "Cache/Resources/Pic.frm"},
        {"24 bits", "Skins", false, 24, "Skins/Pic.frm24"},
        {"no folder", "", false, 32, "Pic.frm32"},
        {"other depth", "Skins", false, 15, ""},
    };
    // The compiled name takes a suffix from the depth: 8 gives ".frm", 16, 24 and 32 give ".frm16"
    // and so on, and any other depth gives an empty path. inCache adds "Cache/", and a trailing
    // '/' or '\' on the folder collapses to one '/'.
    for (const Case& c : cases)
        EXPECT_STREQ(CompiledFramePath(c.folder, "Pic", c.inCache, c.depth).c_str(), c.expected) << c.name;
    // A sheet path always sits under "Cache/", with ".Frame" appended.
    EXPECT_STREQ(FrameSheetPath("Resources/", "UI/Arrow").c_str(), "Cache/Resources/UI/Arrow.Frame");
}

// A load builds Pic.frm16 from the sheet and stamps it with the sheet's write time. A compiled
// file with the same time is read as it stands, and a newer sheet makes the next load rebuild it.
// If the sheet is gone, the load fails.
TEST(FrameLoad, CompiledFileFollowsTheSheetTime)
{
    DisplayDepth depth(16);
    std::filesystem::create_directories("Cache/Res");
    CFrame source;
    Paint32(source, 6, 4);
    {
        CFileBuf sheet;
        ASSERT_TRUE(sheet.Open("Cache/Res/Pic.Frame", kFileCreate | kFileWrite | kFileVerbatim));
        // The two words before the sheet set the position, and X reads back as 3.
        sheet.WriteU32(3);
        sheet.WriteU32(5);
        ASSERT_TRUE(source.WriteFrameSheet(sheet, 65, true));
    }
    LoadFilterChain* chain = BuildFrameLoadFilterChain();
    CFrame first;
    ASSERT_TRUE(first.LoadByName("Res", "Pic", chain, true, 0));
    EXPECT_EQ(first.GetBitsPerPixel(), 16u);
    EXPECT_NE(first.GetFormat() & PixelFormat::kRunLengthWide, 0u);
    EXPECT_EQ(first.GetX(), 3);
    uint64_t sheetTime = GetDiskFileTime("Cache/Res/Pic.Frame", kFileTimeWrite);
    ASSERT_TRUE(std::filesystem::exists("Cache/Res/Pic.frm16"));
    // The times are compared after dividing by 10,000,000, so any difference below that unit is
    // ignored.
    EXPECT_EQ(GetDiskFileTime("Cache/Res/Pic.frm16", kFileTimeWrite) / 10000000, sheetTime / 10000000);

    // Same time: the compiled file is read as it stands (its position patched, and its seal made
    // to match again, to prove it).
    {
        std::ifstream in("Cache/Res/Pic.frm16", std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        in.close();
        ASSERT_GT(bytes.size(), 8u);
        const int16_t hot = -42;
        // The value -42 written at offset 2 reads back as X = 42, so the test can tell this file
        // from a rebuilt one, whose X is 3.
        std::memcpy(bytes.data() + 2, &hot, 2);
        // The last 8 bytes are a 4-byte tag followed by a CRC-32 of everything before them, stored
        // low byte first. The CRC is recomputed so the patched file still passes its check.
        ASSERT_EQ(bytes.compare(bytes.size() - 8, 4, "OCK\x01", 4), 0) << "the compiled file is sealed";
        const uint32_t crc = Crc32(bytes.data(), static_cast<uint32_t>(bytes.size() - 8));
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - 4 + i] = static_cast<char>(crc >> (8 * i));
        std::ofstream("Cache/Res/Pic.frm16", std::ios::binary | std::ios::trunc) << bytes;
    }
    // Rewriting the file changed its time, so the time is set back to the sheet's, keeping the
    // compiled file current.
    ASSERT_TRUE(SetDiskFileTime("Cache/Res/Pic.frm16", kFileTimeWrite, sheetTime));
    CFrame second;
    ASSERT_TRUE(second.LoadByName("Res", "Pic", chain, true, 0));
    EXPECT_EQ(second.GetX(), 42);

    // A newer sheet makes the next load rebuild it.
    ASSERT_TRUE(SetDiskFileTime("Cache/Res/Pic.Frame", kFileTimeWrite, sheetTime + 50000000ull));
    CFrame third;
    ASSERT_TRUE(third.LoadByName("Res", "Pic", chain, true, 0));
    // X is 3 again, so the newer sheet made the load rebuild from the sheet rather than read the
    // patched file.
    EXPECT_EQ(third.GetX(), 3);

    // A missing sheet fails the load and leaves the good compiled file alone.
    std::vector<char> before;
    {
        std::ifstream in("Cache/Res/Pic.frm16", std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove("Cache/Res/Pic.Frame");
    CFrame fourth;
    // Without its sheet the load fails, even though a compiled file exists, and the compiled
    // file's bytes stay as they were.
    EXPECT_FALSE(fourth.LoadByName("Res", "Pic", chain, true, 0));
    std::ifstream in("Cache/Res/Pic.frm16", std::ios::binary);
    std::vector<char> after(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(after, before);
}

// The object file names the class and turns off run-length coding, and the pixels come from the
// sheet under "Cache/Obj". The result is a 16-bit CStandAloneFrame with no format flags, owned by
// the caller.
TEST(FrameLoad, FrameObjectComesFromItsObjectFileAndItsSheet)
{
    DisplayDepth depth(16);
    std::filesystem::create_directories("Cache/Obj");
    std::filesystem::create_directories("Obj");
    CFrame source;
    Paint32(source, 5, 3);
    {
        CFileBuf sheet;
        ASSERT_TRUE(sheet.Open("Cache/Obj/Arrow.Frame", kFileCreate | kFileWrite | kFileVerbatim));
        sheet.WriteU32(0);
        sheet.WriteU32(0);
        ASSERT_TRUE(source.WriteFrameSheet(sheet, 65, true));
    }
    {
        std::ofstream out("Obj/Arrow.txt", std::ios::binary | std::ios::trunc);
        out << "CStandAloneFrame\r\n{\r\n\tRun Length Encode=0\r\n}\r\n";
    }
    CFrame* frame = LoadFrameObject("Obj", "Arrow", nullptr, true, 0, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_STREQ(frame->GetClassInfo()->GetName(), "CStandAloneFrame");
    EXPECT_EQ(frame->GetFormat() & PixelFormat::kFlagMask, 0u) << "run-length coding was turned off";
    EXPECT_EQ(frame->GetBitsPerPixel(), 16u);
    delete frame;
    // A name with neither an object file nor a sheet gives null.
    EXPECT_EQ(LoadFrameObject("Obj", "Missing", nullptr, true, 0, nullptr), nullptr);
}
