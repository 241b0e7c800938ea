// The icons the icon generator draws: whole PNG files of the theme's sizes that a desktop can show,
// the window's compiled-in icon the same pixels as its theme icon, and the same bytes every run.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/main/WindowIcon.h"

namespace {

// The square sizes, in pixels, that the theme icons and the generator's output are checked at.
const int kSides[] = {16, 24, 32, 48, 64, 128, 256};

std::string iconPath(const std::string& folder, int side) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    // PELMO_APP_ID joins the literal before it at compile time; side 48 gives
    // folder/hicolor/48x48/apps/ followed by the app id and .png.
    return folder + "/hicolor/" + size + "/apps/" PELMO_APP_ID ".png";
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty vector, which decodePng then rejects as having no PNG
    // signature.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// PNG stores chunk lengths, checksums and header sizes as big-endian 32-bit values.
uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// A PNG decoded as a desktop's reader would: chunks with their lengths and checksums, the header,
// the compressed rows. Answers the RGBA pixels, or an empty vector with the fault in *why.
struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool decodePng(const std::vector<uint8_t>& file, Png* png, std::string* why) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The comma operator stores the reason and returns false in one statement; every failure below
    // does the same.
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return *why = "no PNG signature", false;
    size_t at = 8;
    std::vector<uint8_t> packed;
    bool header = false, end = false;
    while (!end) {
        // Each chunk carries 12 bytes around its data: 4 for the length, 4 for the type and 4 for
        // the checksum.
        if (file.size() - at < 12) return *why = "a chunk is cut short", false;
        const uint32_t length = be32(&file[at]);
        // The length is compared against the remaining room rather than summed with at, so a huge
        // length cannot wrap.
        if (length > file.size() - at - 12) return *why = "a chunk's length passes the file's end", false;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const uint8_t* data = &file[at + 8];
        // The CRC covers the type and data bytes but not the length field.
        const uint32_t crc = static_cast<uint32_t>(crc32(0L, &file[at + 4], length + 4));
        if (crc != be32(data + length)) return *why = "the " + type + " chunk's checksum is wrong", false;
        if (!header && type != "IHDR") return *why = "the first chunk is " + type, false;
        if (type == "IHDR") {
            if (length != 13) return *why = "IHDR is not 13 bytes", false;
            png->width = static_cast<int>(be32(data));
            png->height = static_cast<int>(be32(data + 4));
            // Header bytes 8 to 12 must be: bit depth 8, colour type 6 (RGBA), compression 0,
            // filter 0 and interlace 0.
            if (data[8] != 8 || data[9] != 6 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return *why = "not 8-bit RGBA without interlace", false;
            header = true;
        } else if (type == "IDAT") {
            // All IDAT chunks join into one zlib stream; any other chunk type is checked for its
            // CRC and then skipped.
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            end = true;
        }
        at += 12 + length;
    }
    // Anything after IEND fails the file.
    if (at != file.size()) return *why = "bytes after IEND", false;
    // A row is one filter byte plus 4 bytes per pixel; a 16-pixel side gives 65 bytes per row and
    // 1040 bytes in all.
    const size_t row = static_cast<size_t>(png->width) * 4 + 1;
    std::vector<uint8_t> raw(row * static_cast<size_t>(png->height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    const int inflated = uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size()));
    // The stream must inflate to exactly the size the header implies.
    if (inflated != Z_OK || rawSize != raw.size())
        return *why = "the image data does not inflate to the header's size", false;
    for (int y = 0; y < png->height; ++y) {
        const uint8_t* line = &raw[y * row];
        // The encoder writes every row unfiltered; any other filter would be its fault here.
        if (line[0] != 0) return *why = "row " + std::to_string(y) + " has filter " + std::to_string(line[0]), false;
        // The filter byte is dropped, leaving plain RGBA rows one after another.
        png->rgba.insert(png->rgba.end(), line + 1, line + row);
    }
    return true;
}

TEST(Icons, EveryThemeSizeIsAWholePngOfThatSize) {
    for (int side : kSides) {
        const std::string path = iconPath(PELMO_DESKTOP_DIR, side);
        SCOPED_TRACE(path);
        Png png;
        std::string why;
        ASSERT_TRUE(decodePng(readFile(path), &png, &why)) << why;
        EXPECT_EQ(png.width, side);
        EXPECT_EQ(png.height, side);
        // A round face on a clear ground: the corners show the panel through, the middle is solid.
        const auto alpha = [&](int x, int y) { return png.rgba[(static_cast<size_t>(y) * side + x) * 4 + 3]; };
        EXPECT_EQ(alpha(0, 0), 0);
        EXPECT_EQ(alpha(side - 1, side - 1), 0);
        EXPECT_EQ(alpha(side / 2, side / 2), 255);
        size_t solid = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) solid += alpha(x, y) == 255;
        // More than half the pixels must be fully opaque; at side 16 that means more than 128 of
        // 256.
        EXPECT_GT(solid * 2, static_cast<size_t>(side) * side) << "less than half the icon is solid";
    }
}

TEST(Icons, WindowIconIsTheThemeIconOfItsSize) {
    Png png;
    std::string why;
    ASSERT_TRUE(decodePng(readFile(iconPath(PELMO_DESKTOP_DIR, kWindowIconSide)), &png, &why)) << why;
    ASSERT_EQ(png.width, kWindowIconSide);
    for (int i = 0; i < kWindowIconSide * kWindowIconSide; ++i) {
        const uint8_t* p = &png.rgba[static_cast<size_t>(i) * 4];
        // Each RGBA pixel is repacked as ARGB, alpha in the top byte, to compare with the
        // compiled-in table.
        const uint32_t argb = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                              static_cast<uint32_t>(p[1]) << 8 | p[2];
        // The first differing pixel stops the test and reports its x,y position.
        ASSERT_EQ(kWindowIcon[i], argb) << "pixel " << i % kWindowIconSide << "," << i / kWindowIconSide;
    }
}

TEST(Icons, GeneratorRepeatsItselfByteForByte) {
    char pattern[] = "icongen_XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the folder relative to the current folder.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = std::filesystem::absolute(pattern).string();
    const std::string command = std::string(PELMO_ICONGEN) + " " + folder + " " PELMO_APP_ID;
    // The generator is run with an absolute output folder; a non-zero exit fails the test before
    // any comparison.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (int side : kSides) {
        const std::vector<uint8_t> again = readFile(iconPath(folder, side));
        // An empty read means the generator wrote no file at that size.
        ASSERT_FALSE(again.empty()) << side;
        EXPECT_EQ(again, readFile(iconPath(PELMO_DESKTOP_DIR, side))) << side << "x" << side;
    }
    // The generator also writes WindowIcon.cpp, which must match the copy beside the theme icons.
    EXPECT_EQ(readFile(folder + "/WindowIcon.cpp"), readFile(std::string(PELMO_DESKTOP_DIR) + "/WindowIcon.cpp"));
    std::filesystem::remove_all(folder);
}

}  // namespace
