// The TGA reader on the fixtures: 8, 24 and 32 bits stored bottom row first, and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/Image.h"
#include "engine/scene/PixelArray.h"
#include "engine/base/Reports.h"
#include "scene_support.h"

namespace {

// Reads a fixture under the test inputs' images folder byte by byte. A missing file gives an empty
// vector, which the damaged-file tests check before use.
std::vector<uint8_t> readFixture(const std::string& rel) {
    std::vector<uint8_t> out;
    std::FILE* f = std::fopen((std::string(PELMO_TEST_INPUTS) + "/images/" + rel).c_str(), "rb");
    if (!f) return out;
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return out;
}

// Debug lines captured through the report sink, cleared by each test before the call it checks.
std::vector<std::string> g_lines;
void captureLine(const char* line) { g_lines.push_back(line); }

// Rows in the block run from the picture's top, so for a 2x2 file the second stored row fills
// indices 0 and 1. 24-bit input is widened to 32 bits with alpha 255.
TEST(TgaReader, ReadsEachDepthBottomRowFirst) {
    TgaImage t;
    std::vector<uint8_t> bytes = readFixture("rgb24.tga");
    ASSERT_TRUE(readTga(bytes.data(), bytes.size(), "rgb24", t));
    EXPECT_EQ(t.bitDepth, 32);
    ASSERT_EQ(t.block->pixels.size(), 4u);
    // The file's first row is the picture's bottom row.
    EXPECT_EQ(t.block->pixels[0], bgra(7, 8, 9, 255));
    EXPECT_EQ(t.block->pixels[1], bgra(10, 11, 12, 255));
    EXPECT_EQ(t.block->pixels[2], bgra(1, 2, 3, 255));
    EXPECT_EQ(t.block->pixels[3], bgra(4, 5, 6, 255));

    bytes = readFixture("rgba32.tga");
    ASSERT_TRUE(readTga(bytes.data(), bytes.size(), "rgba32", t));
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(t.block->pixels[0], bgra(1, 2, 3, 4));
    EXPECT_EQ(t.block->pixels[2], bgra(9, 10, 11, 255));
    EXPECT_EQ(t.block->pixels[3], bgra(10, 20, 30, 40));
    EXPECT_EQ(t.block->pixels[5], bgra(90, 100, 110, 120));

    // An 8-bit file keeps a 256-entry palette in pixels, with entry 0 as the transparent green,
    // and one index per picture pixel.
    bytes = readFixture("indexed8.tga");
    ASSERT_TRUE(readTga(bytes.data(), bytes.size(), "indexed8", t));
    EXPECT_EQ(t.bitDepth, 8);
    ASSERT_EQ(t.block->pixels.size(), 256u);
    EXPECT_EQ(t.block->pixels[0], Image::kTransparentGreen);
    EXPECT_EQ(t.block->pixels[1], bgra(200, 100, 50, 255));
    ASSERT_EQ(t.block->indices.size(), 4u);
    EXPECT_EQ(t.block->indices[0], 2);
    EXPECT_EQ(t.block->indices[2], 0);
    EXPECT_EQ(t.block->indices[3], 1);
}

// A depth the reader does not decode still succeeds, but with depth 0 and no pixels.
TEST(TgaReader, OtherDepthsKeepTheSizeButNoPixels) {
    TgaImage t;
    const std::vector<uint8_t> bytes = readFixture("depth16.tga");
    ASSERT_TRUE(readTga(bytes.data(), bytes.size(), "depth16", t));
    EXPECT_EQ(t.bitDepth, 0);
    EXPECT_TRUE(t.block->pixels.empty());
}

TEST(TgaReader, DamagedFilesAreRefusedWithADebugLine) {
    const char* files[] = {"malformed/short_header.tga", "malformed/lying_size.tga", "malformed/short_palette.tga",
                           "malformed/short_indices.tga"};
    // Every damaged file must fail, leave no block and emit exactly one debug line; the sink is
    // cleared at the end so later tests write nowhere.
    reports::setDebugSink(captureLine);
    for (const char* f : files) {
        g_lines.clear();
        std::vector<uint8_t> bytes = readFixture(f);
        ASSERT_FALSE(bytes.empty()) << f;
        // An exact-size copy, so any read past the end is caught.
        std::vector<uint8_t> exact(bytes);
        TgaImage t;
        EXPECT_FALSE(readTga(exact.data(), exact.size(), f, t)) << f;
        EXPECT_EQ(t.block, nullptr) << f;
        EXPECT_EQ(g_lines.size(), 1u) << f;
    }
    TgaImage t;
    EXPECT_FALSE(readTga(nullptr, 0, "none", t));
    reports::setDebugSink(nullptr);
}

// A picture whose memory cannot be had is refused like a damaged one, never the end of the game.
TEST(TgaReader, PixelsThatCannotBeHadAreRefusedWithADebugLine) {
    reports::setDebugSink(captureLine);
    for (const char* f : {"rgb24.tga", "rgba32.tga", "indexed8.tga"}) {
        g_lines.clear();
        const std::vector<uint8_t> bytes = readFixture(f);
        ASSERT_FALSE(bytes.empty()) << f;
        // The allocator that refuses every request is removed right after the read and before any
        // assertion, so a failed check cannot leave it installed.
        pixel_memory::setAllocatorForTests([](size_t, size_t) -> void* { return nullptr; });
        TgaImage t;
        const bool read = readTga(bytes.data(), bytes.size(), f, t);
        pixel_memory::setAllocatorForTests(nullptr);
        EXPECT_FALSE(read) << f;
        EXPECT_EQ(t.block, nullptr) << f;
        ASSERT_EQ(g_lines.size(), 1u) << f;
        EXPECT_NE(g_lines[0].find("no memory"), std::string::npos) << g_lines[0];
    }
    reports::setDebugSink(nullptr);
}

// The loading tests go through the engine, not the bare reader.
class TgaLoading : public SceneTest {};

// Loading turns palette images into 32-bit pixels: pure green entries become all-zero and the
// palette is dropped.
TEST_F(TgaLoading, EightBitImagesBecome32BitWithGreenTransparent) {
    Image* img = e.loadImage("indexed8");
    EXPECT_EQ(e.imageGetBitDepth(img), 32);
    EXPECT_EQ(e.imageGetWidth(img), 2);
    const uint32_t* p = reinterpret_cast<const uint32_t*>(e.imageGetPixels(img));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], bgra(0, 0, 255, 255));
    EXPECT_EQ(p[1], 0u);  // pure green: transparent black
    EXPECT_EQ(p[2], 0u);
    EXPECT_EQ(p[3], bgra(200, 100, 50, 255));
    EXPECT_EQ(e.imageGetPalette(img), nullptr);
}

// A missing file raises one message box naming its path and leaves an image with no size, no
// pixels and no lock. Writing to the damaged image changes nothing, so reading it back gives 0.
TEST_F(TgaLoading, AMissingOrDamagedFileLeavesAnEmptyImage) {
    Image* missing = e.loadImage("nowhere");
    EXPECT_EQ(e.imageGetWidth(missing), 0);
    EXPECT_EQ(e.imageGetPixels(missing), nullptr);
    EXPECT_FALSE(e.imageLock(missing));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("images/nowhere.tga"), std::string::npos) << boxes[0];
    Image* damaged = e.loadImage("malformed/lying_size");
    EXPECT_EQ(e.imageGetWidth(damaged), 0);
    EXPECT_EQ(e.imageGetPixels(damaged), nullptr);
    e.imageSetPixel(damaged, 0, 0, 1, 1, 1, 1);  // harmless
    EXPECT_EQ(e.imageGetPixelR(damaged, 0, 0), 0.0f);
}

// A name that climbs out of the data folder loads nothing.
TEST_F(TgaLoading, NamesThatClimbOutOfTheDataFolderAreRefused) {
    Image* img = e.loadImage("../../../../../../etc/passwd");
    EXPECT_EQ(e.imageGetPixels(img), nullptr);
}

}  // namespace
