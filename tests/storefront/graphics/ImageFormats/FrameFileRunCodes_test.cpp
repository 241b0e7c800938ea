// Compiled frame files: the run-length codes of each row are checked when the file is read, so no
// decoder ever meets a zero run, a skip or run past its row, or a row that ends short.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/graphics/CFrame.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A compiled file of one code plane (plane 1) of width x rows.size() at the given depth and flag.
std::vector<uint8_t> CodedFile(uint32_t bits, uint32_t flag, uint32_t width, const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> plane(4, 0), table;
    for (const auto& row : rows) {
        Put32(table, static_cast<uint32_t>(plane.size()));
        plane.insert(plane.end(), row.begin(), row.end());
    }
    const uint32_t size = static_cast<uint32_t>(plane.size());
    std::memcpy(plane.data(), &size, 4);
    std::vector<uint8_t> file = {50, static_cast<uint8_t>(bits)};
    Put16(file, 0);
    Put16(file, 0);
    Put16(file, width);
    Put16(file, static_cast<uint32_t>(rows.size()));
    Put16(file, 0);
    Put32(file, PixelFormat::DepthBits(bits) | flag);
    Put32(file, size);
    for (int p = 1; p < 5; ++p)
        Put32(file, 0);
    file.insert(file.end(), plane.begin(), plane.end());
    file.insert(file.end(), table.begin(), table.end());
    return file;
}

bool Read(CFrame& frame, const std::vector<uint8_t>& bytes)
{
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
    std::memcpy(block, bytes.data(), bytes.size());
    CFileBuf file;
    if (!file.Attach(new CMemoryStream(block, static_cast<uint32_t>(bytes.size())), kFileRead))
        return false;
    return frame.ReadFrameFile(file);
}

TEST(FrameFileRunCodes, EveryRowsCodesAreCheckedOnRead)
{
    struct Case {
        const char* name;
        uint32_t bits;  // 16: two-byte values (wide kind); 8: one-byte values (8-bit kind)
        std::vector<std::vector<uint8_t>> rows;  // width 4
        bool accepted;
    };
    const uint32_t wide = PixelFormat::kRunLengthWide, eight = PixelFormat::kRunLength8;
    const Case cases[] = {
        {"16: literal, skip, repeat", 16, {{0x41, 1, 2, 0x81, 0x02, 3, 4}, {0x84}}, true},
        {"16: zero-length literal", 16, {{0x40, 0x84}, {0x84}}, false},
        {"16: zero-length repeat", 16, {{0x00, 5, 6, 0x84}, {0x84}}, false},
        {"16: skip past the row", 16, {{0x85}, {0x84}}, false},
        {"16: skip then a run past the row", 16, {{0x83, 0x02, 1, 2}, {0x84}}, false},
        {"16: literal past the row", 16, {{0x45, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}, {0x84}}, false},
        {"16: row ends short", 16, {{0x84}, {0x82}}, false},
        {"16: literal data past the plane", 16, {{0x84}, {0x44, 1, 2}}, false},
        {"16: zero skip is harmless", 16, {{0x80, 0x84}, {0x84}}, true},
        {"8: literal and repeat", 8, {{0x42, 7, 8, 0x02, 9}, {0x04, 1}}, true},
        {"8: zero-length literal", 8, {{0x40, 0x84}, {0x84}}, false},
        {"8: skip past the row", 8, {{0x82, 0x83}, {0x84}}, false},
        {"8: repeat past the row", 8, {{0x3F, 9}, {0x84}}, false},
    };
    for (const Case& c : cases) {
        CFrame frame;
        const bool read = Read(frame, CodedFile(c.bits, c.bits == 8 ? eight : wide, 4, c.rows));
        EXPECT_EQ(read, c.accepted) << c.name;
        if (!read) {
            EXPECT_EQ(frame.GetPixels(), nullptr) << c.name;
            continue;
        }
        // An accepted frame draws whole and clipped without reading past its codes (ASan watches).
        CFrame dest;
        dest.Create(6, 4, c.bits == 8 ? 8 : 16);
        EXPECT_TRUE(dest.DrawFrame(&frame, 1, 1, &NormalRegistry::Instance())) << c.name;
        EXPECT_TRUE(dest.DrawFrame(&frame, -2, 0, &NormalRegistry::Instance())) << c.name;
    }
}

} // namespace
