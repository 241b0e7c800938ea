// Sequences: sheet and compiled files, staleness, frame lookups, offsets and older property lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CompressedBlock.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/graphics/BlitTypeRegistry.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/Sequence/CFrameInfo.h"
#include "storefront/graphics/ImageFormats/CacheFileWrite.h"
#include "storefront/graphics/Sequence/CSequence.h"
#include "storefront/object/CObjectFileStream.h"
#include "tests/storefront/graphics/GraphicsFixture.h"

namespace {

// An opaque 32-bit frame whose pixels follow from seed, at position (x, y).
CFrame* Painted(uint32_t w, uint32_t h, int seed, int32_t x, int32_t y)
{
    // Returned raw; the tests pass it straight to AddFrame and never free it themselves.
    auto* frame = new CFrame;
    frame->Create(w, h, 32);
    for (uint32_t i = 0; i < w * h; ++i) {
        uint8_t* p = frame->GetPixels() + i * 4;
        // Bytes wrap modulo 256, so for seed 1 the first pixel is 31, 7, 200; alpha 255 keeps
        // every pixel opaque.
        p[0] = static_cast<uint8_t>(seed * 31 + i);
        p[1] = static_cast<uint8_t>(seed * 7 + i * 3);
        p[2] = static_cast<uint8_t>(200 - i);
        p[3] = 255;
    }
    // These positions are the offsets later checks use, such as frame 0's x of -2 after an x
    // offset of 5 gives -7.
    frame->SetPosition(x, y);
    return frame;
}

// Frames of widths 10, none and 20 (heights 4 and 6) at known positions.
void FillThree(CSequence& sequence)
{
    sequence.SetLoadFlags(0);  // no dither: 32-bit loads keep every byte
    sequence.SetFramesPerSecond(12.0f);
    sequence.AddFrame(Painted(10, 4, 1, -2, -3), false, false);
    // Leaves slot 1 empty, so saving and reading back must carry a null frame between two real
    // ones.
    sequence.AddFrame(nullptr, false, false);
    sequence.AddFrame(Painted(20, 6, 2, 5, 1), false, false);
}

// Compares slot counts, null slots, positions, sizes and then every pixel, addressed through each
// frame's own position so that equal pictures at equal positions match. A failed ASSERT returns
// only from this helper, so the calling test keeps running.
void ExpectSameFrames(const CSequence& a, const CSequence& b, const char* what)
{
    ASSERT_EQ(a.GetFrameCount(), b.GetFrameCount()) << what;
    for (uint32_t i = 0; i < a.GetFrameCount(); ++i) {
        const CFrame* fa = a.GetFrame(i);
        const CFrame* fb = b.GetFrame(i);
        ASSERT_EQ(fa == nullptr, fb == nullptr) << what << " frame " << i;
        if (fa == nullptr)
            continue;
        EXPECT_EQ(fa->GetX(), fb->GetX()) << what << " frame " << i;
        EXPECT_EQ(fa->GetY(), fb->GetY()) << what << " frame " << i;
        ASSERT_EQ(fa->GetWidth(), fb->GetWidth()) << what << " frame " << i;
        ASSERT_EQ(fa->GetHeight(), fb->GetHeight()) << what << " frame " << i;
        for (int32_t y = 0; y < static_cast<int32_t>(fa->GetHeight()); ++y)
            for (int32_t x = 0; x < static_cast<int32_t>(fa->GetWidth()); ++x)
                ASSERT_EQ(fa->GetPixel(x + fa->GetX(), y + fa->GetY()), fb->GetPixel(x + fb->GetX(), y + fb->GetY()))
                    << what << " frame " << i << " at " << x << "," << y;
    }
}

// Reads the compressed block at the head of a sheet file and returns its bytes as the records'
// text, or an empty string when the block cannot be read. The block is released with std::free
// once it has been copied.
std::string SheetRecords(const char* path)
{
    CFileBuf file;
    EXPECT_TRUE(file.Open(path, kFileRead | kFileVerbatim));
    uint32_t size = 0;
    uint8_t* block = ReadCompressedBlock(*file.GetStream(), size);
    if (block == nullptr)
        return {};
    std::string text(reinterpret_cast<char*>(block), size);
    std::free(block);
    return text;
}

std::vector<char> FileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Writes only the first n bytes, replacing the file; n must not exceed bytes.size().
void WriteBytes(const char* path, const std::vector<char>& bytes, size_t n)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(n));
}

}  // namespace

// Frames sit side by side on the sheet: frame 0 spans 0 to 10 and frame 2 starts at 10 and ends at
// 10 + 20 = 30, while the null slot gets no record.
TEST(Sequence, SheetRecordsLayOutFramesAndReadBackWithTheNullFrame)
{
    DisplayDepth depth(32);
    CSequence sequence;
    FillThree(sequence);
    ASSERT_TRUE(sequence.SaveSheetFile("SeqSheet", "Walk", false, 65, true));

    CSequenceFrameInfoList infos;
    CObjectFileStream text;
    ASSERT_TRUE(text.Attach(SheetRecords("Cache/SeqSheet/Walk.Sequence"), CObjectFileStream::kRead, true));
    ASSERT_TRUE(infos.ReadFromStream(text));
    ASSERT_EQ(infos.GetCount(), 3u);
    ASSERT_NE(infos.GetAt(0), nullptr);
    EXPECT_EQ(infos.GetAt(0)->GetLeft(), 0);
    EXPECT_EQ(infos.GetAt(0)->GetRight(), 10);
    EXPECT_EQ(infos.GetAt(0)->GetBottom(), 4);
    EXPECT_EQ(infos.GetAt(0)->GetXOffset(), -2);
    EXPECT_EQ(infos.GetAt(1), nullptr) << "a null frame has a null record";
    ASSERT_NE(infos.GetAt(2), nullptr);
    EXPECT_EQ(infos.GetAt(2)->GetLeft(), 10);
    EXPECT_EQ(infos.GetAt(2)->GetRight(), 30);
    EXPECT_EQ(infos.GetAt(2)->GetYOffset(), 1);
    EXPECT_FLOAT_EQ(infos.GetFps(), 12.0f);

    CSequence back;
    ASSERT_TRUE(back.ReadSheetFile("Cache/SeqSheet/Walk.Sequence", 32));
    EXPECT_EQ(back.GetFrame(1), nullptr);
    EXPECT_FLOAT_EQ(back.GetFramesPerSecond(), 12.0f);
    ExpectSameFrames(sequence, back, "sheet");
    // Bounds join the positioned frames: left -2 and top -3 from frame 0, right 5 + 20 = 25 and
    // bottom 1 + 6 = 7 from frame 2.
    Rect bounds;
    back.GetBounds(bounds);
    EXPECT_EQ(bounds, (Rect{-2, -3, 25, 7}));
}

// Five frames 1500 wide and 2 high: the records show the third at left 0 and top 2, so the first
// row holds only two frames.
TEST(Sequence, LongAnimationsWrapToRowsTheRecordsDescribe)
{
    DisplayDepth depth(32);
    CSequence sequence;
    sequence.SetLoadFlags(0);
    for (int i = 0; i < 5; ++i)
        sequence.AddFrame(Painted(1500, 2, i, 0, 0), false, false);
    ASSERT_TRUE(sequence.SaveSheetFile("SeqRows", "Long", false, 65, true));
    CSequenceFrameInfoList infos;
    CObjectFileStream text;
    ASSERT_TRUE(text.Attach(SheetRecords("Cache/SeqRows/Long.Sequence"), CObjectFileStream::kRead, true));
    ASSERT_TRUE(infos.ReadFromStream(text));
    ASSERT_EQ(infos.GetCount(), 5u);
    EXPECT_EQ(infos.GetAt(2)->GetLeft(), 0);
    EXPECT_EQ(infos.GetAt(2)->GetTop(), 2) << "the third frame starts the second row";
    CSequence back;
    ASSERT_TRUE(back.ReadSheetFile("Cache/SeqRows/Long.Sequence", 32));
    ExpectSameFrames(sequence, back, "rows");
}

TEST(Sequence, CompiledFileFollowsTheSheetAndIsNeverStampedAfterAFailedBuild)
{
    DisplayDepth depth(16);
    CSequence source;
    FillThree(source);
    ASSERT_TRUE(source.SaveSheetFile("SeqLoad", "Walk", true, 65, true));
    // Taken from the library and never freed here.
    LoadFilterChain* chain = BuildSequenceLoadFilterChain();

    CSequence first;
    ASSERT_TRUE(first.LoadByName("SeqLoad", "Walk", chain));
    // The compiled file is written on a worker, the frame that loaded the sequence never waits.
    WaitForCacheFileWrites();
    ASSERT_EQ(first.GetFrameCount(), 3u);
    ASSERT_NE(first.GetFrame(0), nullptr);
    EXPECT_EQ(first.GetFrame(0)->GetBitsPerPixel(), 16u);
    EXPECT_NE(first.GetFrame(0)->GetFormat() & 0x04u, 0u) << "the sheet said the frames were run-length coded";
    const uint64_t sheetTime = GetDiskFileTime("Cache/SeqLoad/Walk.Sequence", kFileTimeWrite);
    ASSERT_TRUE(std::filesystem::exists("Cache/SeqLoad/Walk.seq16"));
    // Times are divided by 10000000 before comparing, so ticks below that unit may differ.
    EXPECT_EQ(GetDiskFileTime("Cache/SeqLoad/Walk.seq16", kFileTimeWrite) / 10000000, sheetTime / 10000000);

    CSequence compiled;
    ASSERT_TRUE(compiled.LoadCompiledFile("Cache/SeqLoad/Walk.seq16"));
    ExpectSameFrames(first, compiled, "compiled");
    Rect a, b;
    first.GetBounds(a);
    compiled.GetBounds(b);
    EXPECT_EQ(a, b);

    // A newer sheet: the stale compiled file is rewritten and stamped again.
    CSequence changed;
    changed.SetLoadFlags(0);
    changed.AddFrame(Painted(3, 3, 9, 0, 0), false, false);
    ASSERT_TRUE(changed.SaveSheetFile("SeqLoad", "Walk", false, 65, true));
    // Five of those units later, so the newer time cannot fall into the sheet's old unit.
    const uint64_t newer = sheetTime + 50000000ull;
    ASSERT_TRUE(SetDiskFileTime("Cache/SeqLoad/Walk.Sequence", kFileTimeWrite, newer));
    CSequence second;
    ASSERT_TRUE(second.LoadByName("SeqLoad", "Walk", chain));
    WaitForCacheFileWrites();
    EXPECT_EQ(second.GetFrameCount(), 1u);
    CSequence reread;
    ASSERT_TRUE(reread.LoadCompiledFile("Cache/SeqLoad/Walk.seq16"));
    EXPECT_EQ(reread.GetFrameCount(), 1u) << "the stale compiled file was rewritten";
    EXPECT_EQ(GetDiskFileTime("Cache/SeqLoad/Walk.seq16", kFileTimeWrite) / 10000000, newer / 10000000);

    // A damaged sheet that is newer still: the load fails and the compiled file keeps its time.
    WriteBytes("Cache/SeqLoad/Walk.Sequence", std::vector<char>(16, 'x'), 16);
    // The damaged sheet is now the newest file, so the compiled file counts as stale and a rebuild
    // is tried and fails.
    ASSERT_TRUE(SetDiskFileTime("Cache/SeqLoad/Walk.Sequence", kFileTimeWrite, newer + 50000000ull));
    CSequence third;
    EXPECT_FALSE(third.LoadByName("SeqLoad", "Walk", chain));
    EXPECT_EQ(third.GetFrameCount(), 0u);
    // The compiled file still carries the second sheet's time, so a failed build leaves its stamp
    // alone.
    EXPECT_EQ(GetDiskFileTime("Cache/SeqLoad/Walk.seq16", kFileTimeWrite) / 10000000, newer / 10000000);
}

TEST(Sequence, EveryTruncationOfACompiledFileFailsWithoutFrames)
{
    DisplayDepth depth(16);
    CSequence source;
    FillThree(source);
    ASSERT_TRUE(source.SaveSheetFile("SeqCut", "Walk", true, 65, true));
    CSequence built;
    // A null chain still builds and writes the compiled file that is cut up below.
    ASSERT_TRUE(built.LoadByName("SeqCut", "Walk", nullptr));
    WaitForCacheFileWrites();
    const std::vector<char> bytes = FileBytes("Cache/SeqCut/Walk.seq16");
    ASSERT_GT(bytes.size(), 40u);
    // Tries every length from 0 to 63, then every seventh (64, 71, 78 and on), always stopping
    // short of the whole file.
    for (size_t n = 0; n < bytes.size(); n += (n < 64 ? 1 : 7)) {
        WriteBytes("Cache/SeqCut/cut.seq16", bytes, n);
        CSequence back;
        EXPECT_FALSE(back.LoadCompiledFile("Cache/SeqCut/cut.seq16")) << "cut at " << n;
        EXPECT_EQ(back.GetFrameCount(), 0u) << "cut at " << n;
    }
    // A frame count far beyond the bytes is refused before anything is allocated.
    std::vector<char> huge = bytes;
    huge[8 + 4] = static_cast<char>(0xFF);  // after the marker, version and dynamic-value count
    huge[8 + 5] = static_cast<char>(0xFF);
    huge[8 + 6] = static_cast<char>(0xFF);
    // With the frame count's bytes raised to 0xFF, the count is far more than the rest of the file
    // could describe.
    WriteBytes("Cache/SeqCut/huge.seq16", huge, huge.size());
    CSequence back;
    EXPECT_FALSE(back.LoadCompiledFile("Cache/SeqCut/huge.seq16"));
}

// With twelve frames a second, tick 1000 falls on the twelfth frame, so the index wraps modulo the
// frame count. A fraction scales by the count (0.4 × 3 = 1.2, frame 1), and 1.0 is held to the
// last frame rather than index 3.
TEST(Sequence, FrameLookups)
{
    CSequence three;
    FillThree(three);
    CSequence one;
    one.AddFrame(Painted(2, 2, 3, 0, 0), false, false);
    CSequence none;
    struct Case {
        const char* name;
        const CFrame* got;
        const CFrame* expected;
    } cases[] = {
        {"index equal to the count", three.GetFrame(3), nullptr},
        {"index of the null frame", three.GetFrame(1), nullptr},
        {"fraction 1.0 is the last frame", three.GetFrameAtFraction(1.0f), three.GetFrame(2)},
        {"fraction 0.4 is frame 1", three.GetFrameAtFraction(0.4f), three.GetFrame(1)},
        {"fraction 0 is frame 0", three.GetFrameAtFraction(0.0f), three.GetFrame(0)},
        {"one frame at tick 0", one.GetFrameAtTick(0), one.GetFrame(0)},
        {"one frame at tick 12345", one.GetFrameAtTick(12345), one.GetFrame(0)},
        {"one frame now", one.GetFrameByTime(), one.GetFrame(0)},
        {"no frames now", none.GetFrameByTime(), nullptr},
        {"no frames at a tick", none.GetFrameAtTick(999), nullptr},
        {"no frames at a fraction", none.GetFrameAtFraction(0.5f), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_EQ(three.GetFrameAtTick(1000), three.GetFrame(0)) << "12 frames a second: tick 1000 is frame 12 mod 3";
}

// An offset is subtracted from each frame's position and replaces the earlier offset rather than
// adding to it. Going from 3 to 5 moves frame 2 back by 2, frame 0's x becomes -2 - 5 = -7, and an
// y offset of -4 takes its y from -3 to 1.
TEST(Sequence, OffsetSettersMoveEveryFrame)
{
    CSequence sequence;
    FillThree(sequence);
    sequence.SetXOffset(3);
    const int32_t before = sequence.GetFrame(2)->GetX();
    sequence.SetXOffset(5);
    EXPECT_EQ(sequence.GetFrame(2)->GetX(), before - 2);
    EXPECT_EQ(sequence.GetFrame(0)->GetX(), -2 - 5);
    sequence.SetYOffset(-4);
    EXPECT_EQ(sequence.GetFrame(0)->GetY(), -3 + 4);
    Rect bounds;
    sequence.GetBounds(bounds);
    EXPECT_EQ(bounds.x1, -7) << "bounds follow the frames";
}

// Each case reads a property block with CRLF line endings and tab-indented lines. The older
// black-bias line picks the blend type when it is 1, and at 0 leaves the Transparent Mask default.
// A declared Normal blit type gives index 0.
TEST(Sequence, OlderBlackBiasLineSelectsTheBlend)
{
    const int32_t biased = BlitTypeRegistry::Instance().IndexOf("Blend Black Bias");
    const int32_t mask = BlitTypeRegistry::Instance().IndexOf("Transparent Mask");
    ASSERT_GE(biased, 0);
    struct Case {
        const char* name;
        const char* text;
        int32_t expected;
    } cases[] = {
        {"bias 1", "CSequence\r\n{\r\n\tLoad Black Bias=1\r\n}\r\n", biased},
        {"bias 0 keeps the default", "CSequence\r\n{\r\n\tLoad Black Bias=0\r\n}\r\n", mask},
        {"declared blit type", "CSequence\r\n{\r\n\tBlit Type=Normal\r\n}\r\n", 0},
    };
    for (const Case& c : cases) {
        CSequence sequence;
        CObjectFileStream stream;
        ASSERT_TRUE(stream.Attach(c.text, CObjectFileStream::kRead, true)) << c.name;
        ASSERT_TRUE(sequence.ReadFromStream(stream)) << c.name;
        EXPECT_EQ(sequence.GetBlitTypeIndex(), c.expected) << c.name;
    }
}

// A fresh sequence has only the centring flag and no blit type; ResetToDefaults fills in the rest
// and also drops every frame. Object size grows by four bytes for each slot, including the null
// one, plus each real frame's own size.
TEST(Sequence, DefaultsAndResets)
{
    CSequence sequence;
    EXPECT_EQ(sequence.GetFrameCount(), 0u);
    EXPECT_EQ(sequence.GetLoadFlags(), CSequence::kCentreHotSpot) << "a new sequence";
    EXPECT_EQ(sequence.GetBlitTypeIndex(), -1) << "a new sequence";
    sequence.ResetToDefaults();
    EXPECT_FLOAT_EQ(sequence.GetFramesPerSecond(), 15.0f);
    EXPECT_EQ(sequence.GetQuality(), 65);
    EXPECT_EQ(sequence.GetLoadFlags(),
              CSequence::kCentreHotSpot | CSequence::kBlendedWithBlack | CSequence::kCropColour0 | CSequence::kDoDither);
    EXPECT_EQ(sequence.GetBlitTypeIndex(), BlitTypeRegistry::Instance().IndexOf("Transparent Mask"));
    FillThree(sequence);
    const uint32_t empty = CSequence().GetObjectSize();
    EXPECT_EQ(sequence.GetObjectSize(), empty + 3 * 4 + sequence.GetFrame(0)->GetObjectSize() +
                                            sequence.GetFrame(2)->GetObjectSize());
    sequence.ResetToDefaults();
    EXPECT_EQ(sequence.GetFrameCount(), 0u);
    EXPECT_EQ(sequence.GetFrame(0), nullptr);
}

// The only opaque pixel is at column 4, row 1, that is byte (1×6 + 4)×4 = 40. Centring first
// subtracts the 6×4 frame's middle (3, 2), so after cropping to that pixel the position is (1,
// -1).
TEST(Sequence, AddFrameCentresThenCrops)
{
    CSequence sequence;
    auto* frame = new CFrame;
    frame->Create(6, 4, 32);  // zeroed: transparent except one pixel
    uint8_t* p = frame->GetPixels() + (1 * 6 + 4) * 4;
    p[0] = p[1] = p[2] = p[3] = 255;
    sequence.AddFrame(frame, true, true);
    ASSERT_EQ(sequence.GetFrameCount(), 1u);
    const CFrame* added = sequence.GetFrame(0);
    EXPECT_EQ(added->GetWidth(), 1u) << "cropped to the opaque pixel";
    EXPECT_EQ(added->GetHeight(), 1u);
    EXPECT_EQ(added->GetX(), 4 - 3) << "the hot spot was the centre before cropping";
    EXPECT_EQ(added->GetY(), 1 - 2);
}

// The sheet saved as SeqHook/walk is reloaded from a path whose folder is -walk, and its three
// frames must match the source exactly.
TEST(Sequence, PostLoadReloadsFromTheFolderThatNamesIt)
{
    DisplayDepth depth(32);
    CSequence source;
    FillThree(source);
    ASSERT_TRUE(source.SaveSheetFile("SeqHook", "walk", false, 65, true));
    CSequence sequence;
    sequence.LoadFromObjectFileFolder("SeqHook/-walk/Properties.txt");
    EXPECT_EQ(sequence.GetFrameCount(), 3u);
    ExpectSameFrames(source, sequence, "hook");
}
