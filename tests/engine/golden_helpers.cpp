// Reference pictures: writing a frame as a TGA and comparing a frame with one.
#include "golden_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/scene/Image.h"

namespace {

// An uncompressed 32-bit TGA of the frame, rows bottom first.
std::vector<uint8_t> tgaOf(const uint32_t* pixels, int width, int height) {
    // The header takes 18 bytes. Byte 2 set to 2 marks an uncompressed true-colour image. Bytes 12
    // to 15 hold width and height low byte first. Byte 16 gives 32 bits a pixel. Byte 17 gives 8
    // alpha bits with the top-left origin bit clear, so the rows run bottom first.
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = width & 0xFF;
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = height & 0xFF;
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = 32;
    out[17] = 8;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[y * width + x];
            // The bytes go out least significant first, which is the B, G, R, A order of a 32-bit
            // TGA pixel.
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(p >> (8 * b)));
        }
    return out;
}

// A file that cannot be opened gives an empty vector. readTga then fails on it, and the assertion
// names the path.
std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

}  // namespace

void expectFrameMatches(const uint32_t* pixels, int width, int height, const std::string& path,
                        const std::string& label) {
    // The reference is rewritten only when the variable is set and starts with '1'.
    const bool update = std::getenv("PELMO_UPDATE_GOLDEN") && std::getenv("PELMO_UPDATE_GOLDEN")[0] == '1';
    if (update) {
        const std::vector<uint8_t> drawn = tgaOf(pixels, width, height);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(drawn.data(), 1, drawn.size(), f);
        std::fclose(f);
    }
    // In update mode this reads back the file just written, so the round trip through readTga is
    // checked too.
    const std::vector<uint8_t> want = readAll(path);
    TgaImage ref;
    ASSERT_TRUE(readTga(want.data(), want.size(), "reference", ref)) << path;
    ASSERT_EQ(ref.width, width) << path;
    ASSERT_EQ(ref.height, height) << path;
    // Every differing pixel is counted, but only the first five get a failure line of their own.
    // The final check then reports the total.
    int differ = 0;
    for (int i = 0; i < width * height; ++i)
        if (ref.block->pixels[i] != pixels[i] && differ++ < 5)
            ADD_FAILURE() << label << " pixel " << i % width << "," << i / width << std::hex << " drawn 0x" << pixels[i]
                          << " reference 0x" << ref.block->pixels[i];
    EXPECT_EQ(differ, 0) << label;
}
