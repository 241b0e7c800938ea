// Scaled copies of frames loaded from sheets are kept beside their compiled files, and only reused
// while the sheet, the size and the file itself still match.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"

namespace {

namespace fs = std::filesystem;

struct DisplayDepth {
    explicit DisplayDepth(uint32_t bits) : saved(GetDisplayBitDepth()) { SetDisplayBitDepth(bits); }
    ~DisplayDepth() { SetDisplayBitDepth(saved); }
    uint32_t saved;
};

// An opaque picture with detail in both directions, so that any scaling shows in its pixels.
void WriteSheet(const char* path, uint32_t w, uint32_t h, uint8_t tint)
{
    CFrame picture;
    picture.Create(w, h, 32);
    for (uint32_t i = 0; i < w * h; ++i) {
        uint8_t* p = picture.GetPixels() + i * 4;
        p[0] = static_cast<uint8_t>(i * 7 + tint);
        p[1] = static_cast<uint8_t>((i / w) * 11);
        p[2] = static_cast<uint8_t>(200 - i % w * 9);
        p[3] = 255;
    }
    CFileBuf sheet;
    ASSERT_TRUE(sheet.Open(path, kFileCreate | kFileWrite | kFileVerbatim));
    sheet.WriteU32(0);
    sheet.WriteU32(0);
    ASSERT_TRUE(picture.WriteFrameSheet(sheet, 100, true));
}

std::vector<uint32_t> Pixels(const CFrame* frame)
{
    std::vector<uint32_t> pixels;
    if (frame == nullptr) return pixels;
    for (uint32_t y = 0; y < frame->GetHeight(); ++y)
        for (uint32_t x = 0; x < frame->GetWidth(); ++x)
            pixels.push_back(frame->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
    return pixels;
}

// The frame as a visit loads it, and its copy at (w, h) as the scaled proxy draws it.
struct Visit {
    std::unique_ptr<CFrame> frame = std::make_unique<CFrame>();
    std::vector<uint32_t> scaled;
    std::vector<uint32_t> scaledInMemory;
    Visit(LoadFilterChain* chain, uint32_t w, uint32_t h)
    {
        EXPECT_TRUE(frame->LoadByName("Res", "Back", chain, true, 0));
        scaled = Pixels(GetScaledFrame(frame.get(), w, h));
        std::unique_ptr<CFrame> fresh(ScaleFrame(frame.get(), w, h));
        scaledInMemory = Pixels(fresh.get());
    }
};

const char* kSheet = "Cache/Res/Back.Frame";
const char* kCopy = "Cache/Res/Back.frm16.20x15";

// Overwrites the saved copy with other pixels of the same size, keeping its time: a later visit
// that shows these pixels has read the file.
void MarkSavedCopy()
{
    const uint64_t time = GetDiskFileTime(kCopy, kFileTimeWrite);
    CFrame other;
    other.Create(20, 15, 16);
    CColour mark(0x5A, 0x5A, 0x5A, 255);
    other.FillRect(Rect{0, 0, 20, 15}, mark);
    CFileBuf out;
    ASSERT_TRUE(out.Open(kCopy, kFileCreate | kFileWrite | kFileVerbatim));
    ASSERT_TRUE(other.WriteFrameFile(out));
    out.Close();
    ASSERT_TRUE(SetDiskFileTime(kCopy, kFileTimeWrite, time));
}

bool ShowsMark(const std::vector<uint32_t>& pixels)
{
    CFrame other;
    other.Create(1, 1, 16);
    CColour mark(0x5A, 0x5A, 0x5A, 255);
    other.FillRect(Rect{0, 0, 1, 1}, mark);
    const uint32_t want = other.GetPixel(0, 0);
    return !pixels.empty() && pixels[0] == want && pixels[pixels.size() / 2] == want;
}

}  // namespace

TEST(ScaledCopyFile, SavedWithTheSheetTimeAndReadByTheNextVisit)
{
    DisplayDepth depth(16);
    fs::create_directories("Cache/Res");
    WriteSheet(kSheet, 32, 24, 0);
    LoadFilterChain* chain = BuildFrameLoadFilterChain();  // the library's own chain, not ours to free
    {
        Visit first(chain, 20, 15);
        ASSERT_FALSE(first.scaled.empty());
        EXPECT_EQ(first.scaled, first.scaledInMemory);
    }
    ASSERT_TRUE(fs::exists(kCopy));
    EXPECT_EQ(GetDiskFileTime(kCopy, kFileTimeWrite) / 10000000, GetDiskFileTime(kSheet, kFileTimeWrite) / 10000000);
    {
        // Untouched, the saved copy gives the very pixels of a scaling.
        Visit again(chain, 20, 15);
        EXPECT_EQ(again.scaled, again.scaledInMemory);
    }
    MarkSavedCopy();
    Visit marked(chain, 20, 15);
    EXPECT_TRUE(ShowsMark(marked.scaled));
}

// What must still scale afresh, however a saved copy stands.
TEST(ScaledCopyFile, StaleOrMismatchedCopiesAreNotReused)
{
    DisplayDepth depth(16);
    LoadFilterChain* chain = BuildFrameLoadFilterChain();  // the library's own chain, not ours to free
    struct Case {
        const char* name;
        void (*spoil)();
        uint32_t w, h;
    } cases[] = {
        {"a changed sheet",
         [] {
             const uint64_t time = GetDiskFileTime(kSheet, kFileTimeWrite);
             WriteSheet(kSheet, 32, 24, 90);
             ASSERT_TRUE(SetDiskFileTime(kSheet, kFileTimeWrite, time + 50000000ull));
         },
         20, 15},
        {"another size", [] {}, 24, 18},
        {"a copy of another size under the name",
         [] {
             const uint64_t time = GetDiskFileTime(kCopy, kFileTimeWrite);
             CFrame other;
             other.Create(21, 15, 16);
             CFileBuf out;
             ASSERT_TRUE(out.Open(kCopy, kFileCreate | kFileWrite | kFileVerbatim));
             ASSERT_TRUE(other.WriteFrameFile(out));
             out.Close();
             ASSERT_TRUE(SetDiskFileTime(kCopy, kFileTimeWrite, time));
         },
         20, 15},
        {"a damaged copy",
         [] {
             const uint64_t time = GetDiskFileTime(kCopy, kFileTimeWrite);
             std::ofstream(kCopy, std::ios::binary | std::ios::trunc) << "junk";
             ASSERT_TRUE(SetDiskFileTime(kCopy, kFileTimeWrite, time));
         },
         20, 15},
    };
    for (const Case& c : cases) {
        fs::remove_all("Cache");
        fs::create_directories("Cache/Res");
        WriteSheet(kSheet, 32, 24, 0);
        { Visit first(chain, 20, 15); }
        MarkSavedCopy();
        c.spoil();
        Visit next(chain, c.w, c.h);
        ASSERT_FALSE(next.scaled.empty()) << c.name;
        EXPECT_FALSE(ShowsMark(next.scaled)) << c.name;
        EXPECT_EQ(next.scaled, next.scaledInMemory) << c.name;
    }
}

// A frame made in memory has no file to keep a copy beside.
TEST(ScaledCopyFile, FramesWithoutASheetScaleInMemoryOnly)
{
    DisplayDepth depth(16);
    fs::remove_all("Cache");
    CFrame made;
    made.Create(32, 24, 16);
    CColour grey(0x33, 0x33, 0x33, 255);
    made.FillRect(Rect{0, 0, 32, 24}, grey);
    ASSERT_NE(GetScaledFrame(&made, 20, 15), nullptr);
    EXPECT_FALSE(fs::exists("Cache"));
}
