// The JPEG glue: round trip quality, truncated and empty streams, greyscale and CMYK input.
#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/ImageFormats/JpegCodec.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"

namespace {

// A smooth test picture: gradients with a soft disc, blue, green, red order.
void Paint(CFrame& frame, uint32_t w, uint32_t h)
{
    // Each pixel takes three bytes and row y starts at y * w * 3, so the indexing assumes rows
    // packed with no padding.
    frame.Create(w, h, 24);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = frame.GetPixels() + (y * w + x) * 3;
            // The red channel peaks at the centre, where d = 0 gives 40 + 180 = 220; for w = 64
            // the divisor is 256, so at d = 16 red falls to about 40 + 180 * 0.37 = 106.
            double d = std::hypot(x - w / 2.0, y - h / 2.0);
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>(40 + 180 * std::exp(-d * d / (w * w / 16.0)));
        }
}

// EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; a failed save
// leaves an empty or short byte vector for the caller's checks to catch.
std::vector<uint8_t> Encode(const CFrame& frame, int quality)
{
    CFileBuf file;
    EXPECT_TRUE(OpenMemoryFile(file));
    EXPECT_TRUE(SaveFrameAsJpeg(frame, file, quality));
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetSize()));
    file.Seek(0);
    file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// A stream libjpeg writes directly, in a colour space of the test's choosing.
std::vector<uint8_t> EncodeRaw(int components, J_COLOR_SPACE space, uint32_t w, uint32_t h)
{
    // jpeg_set_defaults reads in_color_space, so the colour space and component count must be set
    // before it; every row is the value 128, giving a flat mid-grey picture.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(w * components, 128);
    while (info.next_scanline < h) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocates and grows the buffer itself, so it is copied out and released with
    // free.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Where the last start-of-scan marker stands (the entropy-coded data follows it); 0 when none.
size_t StartOfScan(const std::vector<uint8_t>& bytes)
{
    // Zero can mean "none" because a JPEG starts with its start-of-image marker at offset 0, so a
    // start-of-scan never stands there; the last match is kept so progressive streams give their
    // final scan.
    size_t scan = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA)
            scan = i;
    return scan;
}

}  // namespace

TEST(JpegCodec, RoundTripAtQuality90KeepsDetail)
{
    CFrame frame;
    Paint(frame, 64, 48);
    std::vector<uint8_t> bytes = Encode(frame, 90);
    DecodedJpeg back = DecodeJpegMemory(bytes.data(), bytes.size());
    ASSERT_NE(back.pixels, nullptr);
    ASSERT_EQ(back.width, 64u);
    ASSERT_EQ(back.height, 48u);
    double squared = 0;
    for (size_t i = 0; i < 64 * 48 * 3; ++i) {
        double d = static_cast<double>(back.pixels[i]) - frame.GetPixels()[i];
        squared += d * d;
    }
    // PSNR is 10 * log10(255 squared / mean squared error); 30 dB allows a mean squared error of
    // about 65 per channel byte.
    double psnr = 10 * std::log10(255.0 * 255.0 / (squared / (64 * 48 * 3)));
    EXPECT_GE(psnr, 30.0);
    // Red and blue stay in place: the disc is red.
    EXPECT_GT(back.pixels[(24 * 64 + 32) * 3 + 2], 180);
    // Pixel (32, 24) is the centre of the 64 x 48 picture, where red is 220; index + 2 is red, so
    // a red/blue swap would fail the check above.
    std::free(back.pixels);
}

TEST(JpegCodec, TruncatedStreamDecodesAfterOneWarning)
{
    CFrame frame;
    Paint(frame, 64, 64);
    std::vector<uint8_t> bytes = Encode(frame, 90);
    size_t scan = StartOfScan(bytes);
    ASSERT_NE(scan, 0u);
    // Cut in the middle of the entropy-coded data, after the start-of-scan marker.
    bytes.resize(scan + (bytes.size() - scan) / 2);
    // The counter is global, so only its growth during this decode is compared.
    uint32_t before = GetJpegEndOfFileWarningCount();
    DecodedJpeg back = DecodeJpegMemory(bytes.data(), bytes.size());
    EXPECT_NE(back.pixels, nullptr);
    EXPECT_EQ(GetJpegEndOfFileWarningCount() - before, 1u);
    std::free(back.pixels);
}

TEST(JpegCodec, OnlyTheFirstWarningOfAnImageIsShown)
{
    CFrame frame;
    Paint(frame, 64, 64);
    std::vector<uint8_t> bytes = Encode(frame, 90);
    size_t scan = StartOfScan(bytes);
    ASSERT_NE(scan, 0u);
    // Restart-like markers scattered through the entropy data: libjpeg warns at each one it meets.
    for (size_t i = scan + 40; i + 1 < bytes.size() - 2; i += 37) {
        bytes[i] = 0xFF;
        bytes[i + 1] = 0xD5;
    }
    uint32_t before = GetJpegWarningCount();
    testing::internal::CaptureStderr();
    DecodedJpeg back = DecodeJpegMemory(bytes.data(), bytes.size());
    std::string shown = testing::internal::GetCapturedStderr();
    std::free(back.pixels);
    EXPECT_GT(GetJpegWarningCount() - before, 1u);
    size_t lines = 0;
    // Each search resumes one byte past the last hit, so every occurrence of the text is counted
    // once.
    for (size_t at = shown.find("JPEG Error"); at != std::string::npos; at = shown.find("JPEG Error", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << shown;
}

TEST(JpegCodec, EmptyAndCmykStreamsGiveNothing)
{
    // An empty stream yields null pixels and zero width rather than a failure of another kind.
    DecodedJpeg empty = DecodeJpegMemory(nullptr, 0);
    EXPECT_EQ(empty.pixels, nullptr);
    EXPECT_EQ(empty.width, 0u);
    std::vector<uint8_t> cmyk = EncodeRaw(4, JCS_CMYK, 8, 8);
    // A four-component CMYK stream is refused and gives no pixels.
    DecodedJpeg four = DecodeJpegMemory(cmyk.data(), cmyk.size());
    EXPECT_EQ(four.pixels, nullptr);
}

TEST(JpegCodec, GreyscaleDecodesAsGreyTrueColour)
{
    std::vector<uint8_t> grey = EncodeRaw(1, JCS_GRAYSCALE, 9, 7);
    DecodedJpeg out = DecodeJpegMemory(grey.data(), grey.size());
    ASSERT_NE(out.pixels, nullptr);
    EXPECT_EQ(out.width, 9u);
    EXPECT_EQ(out.height, 7u);
    // Grey input comes back as three equal channels near the encoded 128.
    EXPECT_NEAR(out.pixels[0], 128, 2);
    EXPECT_EQ(out.pixels[0], out.pixels[2]);
    std::free(out.pixels);
}

TEST(JpegCodec, OtherDepthsAreSavedThroughACopy)
{
    CFrame frame;
    frame.Create(8, 8, 32);
    std::memset(frame.GetPixels(), 0x40, 8 * 8 * 4);
    // 256 bytes is the whole 8 x 8 x 4 frame; comparing after the save shows the encoder converted
    // a copy and left the source's bytes and depth alone.
    std::vector<uint8_t> before(frame.GetPixels(), frame.GetPixels() + 256);
    std::vector<uint8_t> bytes = Encode(frame, 75);
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(std::memcmp(before.data(), frame.GetPixels(), 256), 0);
    EXPECT_EQ(frame.GetBitsPerPixel(), 32u);
}
