// A sheet's pixels read in steps: the same pixels as a plain libjpeg decode and the lossless read,
// the step count set by the band of rows, damaged sheets refused, steps dropped part-way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/ImageFormats/FrameSheetFile.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"

namespace {

// Noise on a gradient, with an alpha of its own: large losslessly, so a lossy sheet takes JPEG.
void Paint(CFrame& picture, uint32_t w, uint32_t h)
{
    picture.Create(w, h, 32);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < w * h; ++i) {
        seed = seed * 1103515245u + 12345u;
        uint8_t* p = picture.GetPixels() + i * 4;
        p[0] = static_cast<uint8_t>(i % w + (seed >> 24) % 32);
        p[1] = static_cast<uint8_t>(i / w * 3 + (seed >> 16) % 16);
        p[2] = static_cast<uint8_t>((seed >> 8) & 0xFF);
        p[3] = static_cast<uint8_t>(i % 7 == 0 ? 0 : 255 - i % 5);
    }
}

// The sheet's bytes from its kind byte on, in an in-memory file positioned at the start.
void WriteSheet(const CFrame& picture, bool lossless, CFileBuf& file)
{
    ASSERT_TRUE(OpenMemoryFile(file));
    ASSERT_TRUE(picture.WriteFrameSheet(file, 80, lossless));
    file.Seek(0);
}

std::vector<uint8_t> Bytes(CFileBuf& file)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetSize()));
    file.Seek(0);
    file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Seek(0);
    return bytes;
}

// libjpeg alone, the whole picture at once: blue, green, red per pixel.
std::vector<uint8_t> PlainDecode(const uint8_t* data, size_t length)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    std::vector<uint8_t> out(static_cast<size_t>(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

// What the sheet must read as: the JPEG's colour as libjpeg gives it and the picture's own alpha,
// or the picture itself for a lossless sheet.
std::vector<uint8_t> Expected(const CFrame& picture, const std::vector<uint8_t>& sheet)
{
    const size_t n = static_cast<size_t>(picture.GetWidth()) * picture.GetHeight();
    std::vector<uint8_t> out(picture.GetPixels(), picture.GetPixels() + n * 4);
    if (sheet[0] != 0)
        return out;
    uint32_t length = 0;
    std::memcpy(&length, sheet.data() + 1, 4);
    const std::vector<uint8_t> colour = PlainDecode(sheet.data() + 5, length - 4);
    for (size_t i = 0; i < n; ++i)
        std::memcpy(out.data() + i * 4, colour.data() + i * 3, 3);
    return out;
}

std::vector<uint8_t> Pixels(const CFrame& frame)
{
    const size_t n = static_cast<size_t>(frame.GetWidth()) * frame.GetHeight() * 4;
    return frame.GetPixels() != nullptr ? std::vector<uint8_t>(frame.GetPixels(), frame.GetPixels() + n)
                                        : std::vector<uint8_t>();
}

struct SheetCase {
    const char* name;
    bool lossless;
    uint32_t width;
    uint32_t height;
    uint32_t rows;  // the band each step decodes
    uint32_t steps;  // the steps the whole read takes
};

// A JPEG sheet: the start (header read), one step a band, the alpha; a lossless sheet: one step.
const SheetCase kCases[] = {
    {"jpeg, a row a step", false, 96, 40, 1, 1 + 40 + 1},
    {"jpeg, bands of 7 rows, the last short", false, 96, 40, 7, 1 + 6 + 1},
    {"jpeg, one band", false, 96, 40, 1000, 1 + 1 + 1},
    {"jpeg, wide and tall", false, 1024, 200, 64, 1 + 4 + 1},
    {"lossless", true, 96, 40, 7, 1},
};

}  // namespace

TEST(FrameSheetSteps, SteppedReadGivesTheWholePicturesPixelsInItsSteps)
{
    for (const SheetCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CFrame picture;
        Paint(picture, c.width, c.height);
        CFileBuf file;
        WriteSheet(picture, c.lossless, file);
        const std::vector<uint8_t> sheet = Bytes(file);
        ASSERT_EQ(sheet[0], c.lossless ? 1 : 0) << "the sheet's kind";

        CFrame stepped;
        FrameSheetPixelSteps steps(stepped, file);
        uint32_t count = 1;
        while (!steps.Step(c.rows)) {
            ASSERT_LT(count, 10000u);
            ++count;
        }
        ASSERT_TRUE(steps.Succeeded());
        EXPECT_EQ(count, c.steps);
        EXPECT_TRUE(steps.Step(c.rows)) << "done stays done";
        ASSERT_EQ(stepped.GetWidth(), c.width);
        ASSERT_EQ(stepped.GetHeight(), c.height);
        ASSERT_EQ(stepped.GetBitsPerPixel(), 32u);
        EXPECT_EQ(Pixels(stepped), Expected(picture, sheet));

        CFrame whole;
        file.Seek(0);
        ASSERT_TRUE(whole.ReadFrameSheet(file));
        EXPECT_EQ(Pixels(whole), Pixels(stepped));
    }
}

TEST(FrameSheetSteps, DamagedSheetsAreRefusedWithoutPixels)
{
    CFrame picture;
    Paint(picture, 96, 40);
    CFileBuf file;
    WriteSheet(picture, false, file);
    const std::vector<uint8_t> sheet = Bytes(file);
    uint32_t length = 0;
    std::memcpy(&length, sheet.data() + 1, 4);
    struct Damage {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> damages = {
        {"an unknown kind", sheet},
        {"a colour length past the end", sheet},
        {"not a JPEG", sheet},
        {"cut in its alpha", std::vector<uint8_t>(sheet.begin(), sheet.begin() + 1 + length + 6)},
        {"nothing", {}},
    };
    damages[0].bytes[0] = 7;
    damages[1].bytes[1] = 0xFF;
    damages[1].bytes[4] = 0x7F;
    damages[2].bytes[5] = 0x00;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        CFileBuf damaged;
        ASSERT_TRUE(OpenMemoryFile(damaged));
        if (!d.bytes.empty())
            damaged.Write(d.bytes.data(), static_cast<uint32_t>(d.bytes.size()));
        damaged.Seek(0);
        CFrame frame;
        FrameSheetPixelSteps steps(frame, damaged);
        uint32_t count = 1;
        while (!steps.Step(8))
            ASSERT_LT(++count, 100u);
        EXPECT_FALSE(steps.Succeeded());
        EXPECT_EQ(frame.GetPixels(), nullptr);
    }
}

TEST(FrameSheetSteps, StepsDroppedPartWayLeaveTheFrameWithoutPixels)
{
    CFrame picture;
    Paint(picture, 96, 40);
    CFileBuf file;
    WriteSheet(picture, false, file);
    // After the start, after some bands, and before the alpha (the sanitizer build checks that what
    // the decode held is freed).
    for (uint32_t taken : {1u, 3u, 6u}) {
        SCOPED_TRACE(taken);
        file.Seek(0);
        CFrame frame;
        frame.Create(4, 4, 32);
        {
            FrameSheetPixelSteps steps(frame, file);
            for (uint32_t i = 0; i < taken; ++i)
                ASSERT_FALSE(steps.Step(8));
        }
        EXPECT_EQ(frame.GetPixels(), nullptr);
    }
}
