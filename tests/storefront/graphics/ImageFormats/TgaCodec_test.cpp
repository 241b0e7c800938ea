// TGA reading and writing: orientation, depth conversion, run packets and damaged data.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "storefront/blit/BlitTables.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/GraphicsFatal.h"
#include "storefront/graphics/ImageFormats/TgaCodec.h"

namespace {

// Builds the 18-byte TGA header with no ID field and no colour map: type at byte 2, width and
// height little-endian at bytes 12–15, depth at 16 and descriptor at 17. For example, w = 300
// stores 0x2C at byte 12 and 0x01 at byte 13.
std::vector<uint8_t> Header(uint8_t type, uint16_t w, uint16_t h, uint8_t depth, uint8_t descriptor)
{
    std::vector<uint8_t> b(18, 0);
    b[2] = type;
    b[12] = static_cast<uint8_t>(w);
    b[13] = static_cast<uint8_t>(w >> 8);
    b[14] = static_cast<uint8_t>(h);
    b[15] = static_cast<uint8_t>(h >> 8);
    b[16] = depth;
    b[17] = descriptor;
    return b;
}

// The count and last message of fatal reports seen by CountFatal, which the damaged-data test
// checks after each load.
int s_fatalCalls = 0;
std::string s_fatalText;
void CountFatal(const char*, const char* text, int)
{
    ++s_fatalCalls;
    s_fatalText = text;
}

// Installs CountFatal for the life of the object, and the destructor removes it again. Only
// construction zeroes the count, so a test with several loads must reset it itself.
struct FatalHook {
    FatalHook()
    {
        s_fatalCalls = 0;
        SetGraphicsFatalHook(CountFatal);
    }
    ~FatalHook() { SetGraphicsFatalHook(nullptr); }
};

std::vector<uint8_t> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A 1 x 2 picture whose stored rows have blue 1 and then blue 2. With bit 5 (0x20) set, the first
// stored row is the top one, so pixel 0 has blue 1. With it clear, the first stored row is the
// bottom one, so the top pixel is the second stored pixel, with blue 2.
TEST(TgaCodec, OrientationFollowsDescriptorBit5)
{
    struct Case {
        const char* name;
        uint8_t descriptor;
        uint8_t topBlue;
    } cases[] = {{"top row first", 0x20, 1}, {"bottom row first", 0, 2}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file = Header(2, 1, 2, 24, c.descriptor);
        // Two 24-bit pixels in file order blue, green, red: the first has blue 1 and the second
        // blue 2.
        file.insert(file.end(), {1, 0, 0, 2, 0, 0});
        CFrame frame;
        ASSERT_TRUE(LoadTgaIntoFrame(frame, file.data(), file.size(), "t", nullptr, 24)) << c.name;
        EXPECT_EQ(frame.GetPixels()[0], c.topBlue) << c.name;
    }
}

TEST(TgaCodec, DepthTable)
{
    // Source pixels: black and (blue 0, green 0, red 1); 32-bit sources carry alpha 77.
    struct Case {
        const char* name;
        uint8_t sourceDepth;
        uint32_t frameDepth;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"24 into 32", 24, 32, {0, 0, 0, 0, 0, 0, 1, 255}},
        {"32 into 32", 32, 32, {0, 0, 0, 77, 0, 0, 1, 77}},
        {"24 into 24", 24, 24, {0, 0, 0, 0, 0, 1}},
        {"32 into 24", 32, 24, {0, 0, 0, 0, 0, 1}},
        {"24 into 16", 24, 16, {0, 0, 0, 0}},
    };
    // A 2 x 1 picture. A 24-bit source gains alpha 255 in a 32-bit frame, and a 32-bit source
    // keeps its alpha 77. A 24-bit frame drops the alpha. A 16-bit frame stores red 1 as zero
    // bytes, so both of its pixels read as zero.
    for (const Case& c : cases) {
        std::vector<uint8_t> file = Header(2, 2, 1, c.sourceDepth, 0x20);
        if (c.sourceDepth == 24)
            file.insert(file.end(), {0, 0, 0, 0, 0, 1});
        else
            file.insert(file.end(), {0, 0, 0, 77, 0, 0, 1, 77});
        CFrame frame;
        ASSERT_TRUE(LoadTgaIntoFrame(frame, file.data(), file.size(), "t", nullptr, c.frameDepth)) << c.name;
        ASSERT_EQ(frame.GetBitsPerPixel(), c.frameDepth) << c.name;
        // Only the leading expected.size() bytes are compared, which is both pixels of the single
        // row.
        std::vector<uint8_t> got(frame.GetPixels(), frame.GetPixels() + c.expected.size());
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// Packet headers hold the pixel count less one in the low seven bits, and the high bit marks a
// run. 0x84 is a run of five, and 0 is a literal of one. Two equal one-byte pixels stay inside a
// literal while three make a run (0x82). Two equal three-byte pixels already make a run (0x81).
TEST(TgaCodec, RowEncoderPackets)
{
    struct Case {
        const char* name;
        uint32_t pixelBytes;
        std::vector<uint8_t> row;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"five equal 24-bit", 3, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}, {0x84, 1, 2, 3}},
        {"width 1", 3, {9, 9, 9}, {0, 9, 9, 9}},
        {"two equal 8-bit then others", 1, {5, 5, 6, 7}, {2, 5, 5, 6, 0, 7}},
        {"three equal 8-bit run", 1, {5, 5, 5}, {0x82, 5}},
        {"24-bit literal stops before a pair", 3, {1, 1, 1, 2, 2, 2, 2, 2, 2}, {0, 1, 1, 1, 0x81, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        uint32_t width = static_cast<uint32_t>(c.row.size() / c.pixelBytes);
        // Twice the row size leaves room for the worst case, a one-byte header before every
        // one-byte pixel. EncodeTgaRow returns the byte count it wrote, and the buffer is trimmed
        // to that count.
        std::vector<uint8_t> out(c.row.size() * 2);
        size_t n = EncodeTgaRow(c.row.data(), width, c.pixelBytes, out.data());
        out.resize(n);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(TgaCodec, WriterOutputReadsBack)
{
    for (uint32_t depth : {24u, 32u}) {
        CFrame frame;
        frame.Create(5, 3, depth);
        // The value i / 7 * 31 repeats over seven consecutive bytes, so the writer finds runs as
        // well as literals.
        for (uint32_t i = 0; i < 5 * 3 * depth / 8; ++i)
            frame.GetPixels()[i] = static_cast<uint8_t>(i / 7 * 31);
        ASSERT_TRUE(frame.SaveTga("round.tga", 0)) << depth;
        EXPECT_TRUE(IsTgaRunLengthCoded("round.tga"));
        EXPECT_EQ(GetTgaPixelDepth("round.tga"), depth);
        std::vector<uint8_t> bytes = ReadFile("round.tga");
        CFrame back;
        ASSERT_TRUE(LoadTgaIntoFrame(back, bytes.data(), bytes.size(), "round.tga", nullptr, depth)) << depth;
        // The whole pixel buffer must come back byte for byte after the file is written run-length
        // coded and read again.
        EXPECT_EQ(std::memcmp(back.GetPixels(), frame.GetPixels(), 5 * 3 * depth / 8), 0) << depth;
    }
}

namespace {

// A 3 x 4 picture whose every pixel differs: blue = column, green = row, red = 200.
std::vector<uint8_t> PictureTopDown(uint32_t pixelBytes)
{
    // Row y starts at byte y * 3 * pixelBytes. With pixelBytes 4, the pixel at x 2, y 3 has alpha
    // 100 + 30 + 2 = 132.
    std::vector<uint8_t> out;
    for (uint8_t y = 0; y < 4; ++y)
        for (uint8_t x = 0; x < 3; ++x) {
            out.insert(out.end(), {static_cast<uint8_t>(10 + x), static_cast<uint8_t>(20 + y), 200});
            if (pixelBytes == 4)
                out.push_back(static_cast<uint8_t>(100 + 10 * y + x));
        }
    return out;
}

}  // namespace

TEST(TgaCodec, BottomUpAndTopDownFilesOfOnePictureLoadEqual)
{
    // The same picture stored in both row orders, plain and run-length coded (one literal packet per
    // row, written here by hand rather than by the writer).
    struct Case {
        const char* name;
        uint8_t type;
        uint8_t depth;
        bool topDown;
    } cases[] = {
        {"plain, bottom row first", 2, 24, false},   {"plain, top row first", 2, 24, true},
        {"coded, bottom row first", 10, 24, false},  {"coded, top row first", 10, 24, true},
        {"32-bit coded, bottom row first", 10, 32, false}, {"32-bit plain, top row first", 2, 32, true},
    };
    for (const Case& c : cases) {
        const uint32_t p = c.depth / 8;
        const std::vector<uint8_t> picture = PictureTopDown(p);
        const size_t rowBytes = 3 * p;
        std::vector<uint8_t> file = Header(c.type, 3, 4, c.depth, c.topDown ? 0x20 : 0);
        for (uint32_t i = 0; i < 4; ++i) {
            // A bottom-up file stores the picture's last row first: i = 0 writes picture row 3.
            const uint32_t y = c.topDown ? i : 3 - i;
            if (c.type == 10)
                file.push_back(2);  // literal packet of three pixels
            file.insert(file.end(), picture.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                        picture.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
        }
        CFrame frame;
        ASSERT_TRUE(LoadTgaIntoFrame(frame, file.data(), file.size(), "t", nullptr, c.depth)) << c.name;
        ASSERT_EQ(frame.GetWidth(), 3u) << c.name;
        ASSERT_EQ(frame.GetHeight(), 4u) << c.name;
        for (uint32_t y = 0; y < 4; ++y) {
            // GetRowOffsets gives each row's start in pixels, so the product with p is the byte
            // offset. Rows are compared top-down whatever order the file stored them in.
            const uint8_t* row = frame.GetPixels() + static_cast<size_t>(frame.GetRowOffsets()[y]) * p;
            EXPECT_EQ(std::vector<uint8_t>(row, row + rowBytes),
                      std::vector<uint8_t>(picture.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                                           picture.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes)))
                << c.name << " row " << y;
        }
    }
}

TEST(TgaCodec, WriterStoresTheBottomRowFirstAndSaysSo)
{
    // A standard reader shows a file whose origin bit (0x20) is clear bottom row first; the writer's
    // rows must come in that order, or every viewer shows its pictures upside down.
    for (uint32_t depth : {24u, 32u}) {
        const uint32_t p = depth / 8;
        const std::vector<uint8_t> picture = PictureTopDown(p);
        CFrame frame;
        frame.Create(3, 4, depth);
        // The frame is filled through its row offsets, so the test does not assume how the rows
        // are laid out in memory.
        for (uint32_t y = 0; y < 4; ++y)
            std::memcpy(frame.GetPixels() + static_cast<size_t>(frame.GetRowOffsets()[y]) * p,
                        picture.data() + static_cast<size_t>(y) * 3 * p, 3 * p);
        const std::string path = "orientation" + std::to_string(depth) + ".tga";
        ASSERT_TRUE(frame.SaveTga(path.c_str(), 0)) << depth;
        const std::vector<uint8_t> bytes = ReadFile(path.c_str());
        // Anything past the 18 header bytes is pixel data.
        ASSERT_GT(bytes.size(), 18u) << depth;
        EXPECT_EQ(bytes[17] & 0x20, 0) << depth << ": origin bit";
        // Width and height are read back as little-endian 16-bit values.
        EXPECT_EQ(bytes[12] | bytes[13] << 8, 3) << depth;
        EXPECT_EQ(bytes[14] | bytes[15] << 8, 4) << depth;

        // Decode the packets in file order, as any reader does, and lay the rows out bottom-up.
        std::vector<uint8_t> decoded;
        // The packets start right after the header because the writer puts no ID field or colour
        // map there.
        size_t at = 18;
        // Decoding stops once a full picture's bytes are collected, so any bytes after the pixel
        // data are never read as packets.
        while (decoded.size() < picture.size() && at < bytes.size()) {
            const uint8_t h = bytes[at++];
            const uint32_t n = (h & 0x7Fu) + 1;
            for (uint32_t i = 0; i < n; ++i) {
                // A run (high bit set) repeats the one pixel that follows its header, and a
                // literal takes n consecutive pixels. So 0x82 yields three copies and moves on by
                // p bytes, while 0x02 moves on by 3 * p bytes.
                const size_t from = (h & 0x80) ? at : at + static_cast<size_t>(i) * p;
                decoded.insert(decoded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from),
                               bytes.begin() + static_cast<std::ptrdiff_t>(from + p));
            }
            at += (h & 0x80) ? p : static_cast<size_t>(n) * p;
        }
        ASSERT_EQ(decoded.size(), picture.size()) << depth;
        for (uint32_t fileRow = 0; fileRow < 4; ++fileRow) {
            // Stored row 0 must be the picture's bottom row, y = 3, because the origin bit is
            // clear.
            const uint32_t y = 3 - fileRow;
            EXPECT_EQ(std::vector<uint8_t>(decoded.begin() + static_cast<std::ptrdiff_t>(fileRow * 3 * p),
                                           decoded.begin() + static_cast<std::ptrdiff_t>((fileRow + 1) * 3 * p)),
                      std::vector<uint8_t>(picture.begin() + static_cast<std::ptrdiff_t>(y * 3 * p),
                                           picture.begin() + static_cast<std::ptrdiff_t>((y + 1) * 3 * p)))
                << depth << ": file row " << fileRow << " holds picture row " << y;
        }

        // And the reader puts it back the right way up.
        CFrame back;
        ASSERT_TRUE(LoadTgaIntoFrame(back, bytes.data(), bytes.size(), path.c_str(), nullptr, depth)) << depth;
        for (uint32_t y = 0; y < 4; ++y)
            EXPECT_EQ(std::memcmp(back.GetPixels() + static_cast<size_t>(back.GetRowOffsets()[y]) * p,
                                  picture.data() + static_cast<size_t>(y) * 3 * p, 3 * p),
                      0)
                << depth << " row " << y;
    }
}

// Each file is a 2 x 2, 24-bit, top-down picture, so every row needs 6 bytes. Packets too long for
// the row raise one fatal report. Data that simply ends early (a second row with no header, a
// 3-byte run value with 1 byte, a 6-byte literal with 4, 12 plain bytes with 7) fails with no
// report.
TEST(TgaCodec, DamagedRunsFailWithoutOverrun)
{
    FatalHook hook;
    struct Case {
        const char* name;
        uint8_t type;
        std::vector<uint8_t> data;
        int fatal;
    } cases[] = {
        // 128-pixel run into a 2-pixel row: the Part's corrupt-row message, nothing written.
        {"run past the row", 10, {0xFF, 1, 2, 3}, 1},
        {"literal past the row", 10, {0x05, 1, 2, 3}, 1},
        {"packet header missing", 10, {0x81, 1, 2, 3}, 0},
        {"run value cut", 10, {0x81, 1}, 0},
        {"literal cut", 10, {0x01, 1, 2, 3, 4}, 0},
        {"type 9 is run-length too", 9, {0xFF, 1, 2, 3}, 1},
        {"uncompressed cut", 2, {1, 2, 3, 4, 5, 6, 7}, 0},
    };
    for (const Case& c : cases) {
        // The count is reset for each case because FatalHook zeroes it only once.
        s_fatalCalls = 0;
        std::vector<uint8_t> file = Header(c.type, 2, 2, 24, 0x20);
        file.insert(file.end(), c.data.begin(), c.data.end());
        // An exact-size heap copy, so that any read past the end trips the address sanitizer.
        std::vector<uint8_t> exact(file);
        CFrame frame;
        EXPECT_FALSE(LoadTgaIntoFrame(frame, exact.data(), exact.size(), "bad.tga", nullptr, 24)) << c.name;
        EXPECT_EQ(s_fatalCalls, c.fatal) << c.name;
        if (c.fatal)
            EXPECT_EQ(s_fatalText, "The TGA you loaded 'bad.tga' is corrupt (line 0).") << c.name;
    }
}

TEST(TgaCodec, HeaderCheck)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> header;
        bool ok;
    } cases[] = {
        {"24-bit type 2", Header(2, 1, 1, 24, 0), true},
        {"16-bit refused", Header(2, 1, 1, 16, 0), false},
        {"type 1 refused", Header(1, 1, 1, 24, 0), false},
        {"short", std::vector<uint8_t>(17, 0), false},
    };
    for (const Case& c : cases) {
        TgaHeader h;
        // The last case has 17 bytes, one short of the 18-byte header.
        EXPECT_EQ(ParseTgaHeader(c.header.data(), c.header.size(), h), c.ok) << c.name;
    }
    std::vector<uint8_t> mapped = Header(9, 1, 1, 8, 0);
    // Byte 1 set to 1 gives the 8-bit type 9 header a colour map, and the parser still refuses it.
    mapped[1] = 1;
    TgaHeader h;
    EXPECT_FALSE(ParseTgaHeader(mapped.data(), mapped.size(), h)) << "8-bit files are write-only";
}

TEST(TgaCodec, LoadTgaRewritesUncompressedFilesCompressed)
{
    // A plain 4 x 1 picture of four equal pixels, 12 bytes of pixel data.
    std::vector<uint8_t> file = Header(2, 4, 1, 24, 0);
    for (int i = 0; i < 4; ++i)
        file.insert(file.end(), {10, 20, 30});
    {
        std::ofstream out("plain.tga", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    LoadFilterChain* none = nullptr;
    CFrame frame;
    // Loading an uncompressed file writes it back over the same path run-length coded. Four equal
    // pixels fit in one 4-byte run packet, so the file gets smaller.
    ASSERT_TRUE(frame.LoadTga("plain.tga", none, nullptr, 0));
    EXPECT_TRUE(IsTgaRunLengthCoded("plain.tga"));
    EXPECT_LT(ReadFile("plain.tga").size(), file.size());
}
