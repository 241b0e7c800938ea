// Compressed blocks: the header layout, round trips and blocks whose sizes or data lie.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/storefront/core/files/FileTests_helpers.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/core/files/CompressedBlock.h"

namespace {

// A file over a memory stream holding the given bytes.
void OpenBytes(CFileBuf& f, const std::string& bytes) {
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
    std::copy(bytes.begin(), bytes.end(), block);
    // A failed ASSERT here returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(f.Attach(new CMemoryStream(block, static_cast<uint32_t>(bytes.size())), kFileRead));
}

std::string Contents(CFileBuf& f) {
    // The cast holds only for files attached to a CMemoryStream, as every caller in this file
    // does.
    auto* memory = static_cast<CMemoryStream*>(f.GetStream());
    return std::string(reinterpret_cast<const char*>(memory->GetData()), static_cast<size_t>(memory->Size()));
}

// The value is written little-endian, low byte first, matching the block header.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The header is a marker byte (1), a 4-byte packed size and a 4-byte data size. Here the packed
// size is 8 and the data size 0, and the 8 packed bytes make 1 + 4 + 4 + 8 = 17.
TEST(CompressedBlock, EmptyInputWritesSeventeenBytes) {
    CFileBuf f;
    ASSERT_TRUE(f.Attach(new CMemoryStream(), kFileWrite));
    EXPECT_TRUE(WriteCompressedBlock(*f.GetStream(), nullptr, 0, 6));
    const std::string bytes = Contents(f);
    ASSERT_EQ(bytes.size(), 17u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes.substr(1, 8), std::string("\x08\0\0\0\0\0\0\0", 8));
}

TEST(CompressedBlock, RoundTrip) {
    std::string data;
    for (int i = 0; i < 1000; ++i) data += static_cast<char>(i * 31);
    CFileBuf f;
    ASSERT_TRUE(f.Attach(new CMemoryStream(), kFileWrite | kFileRead));
    ASSERT_TRUE(WriteCompressedBlock(*f.GetStream(), data.data(), 1000, 6));
    // Writing leaves the position at the end, so the stream is rewound before reading back.
    f.Seek(0);
    uint32_t size = 0;
    uint8_t* out = ReadCompressedBlock(*f.GetStream(), size);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(size, 1000u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), data);
    std::free(out);
}

TEST(CompressedBlock, BadBlocksYieldNothing) {
    std::string good;
    {
        CFileBuf f;
        ASSERT_TRUE(f.Attach(new CMemoryStream(), kFileWrite));
        const std::string data(300, 'k');
        WriteCompressedBlock(*f.GetStream(), data.data(), 300, 6);
        good = Contents(f);
    }
    // This is the payload length after the 9-byte header. withSizes rebuilds that header around
    // the same payload.
    const uint32_t packed = static_cast<uint32_t>(good.size() - 9);
    auto withSizes = [&](uint32_t p, uint32_t n) {
        std::string s("\x01", 1);
        Put32(s, p);
        Put32(s, n);
        return s + good.substr(9);
    };
    std::string damaged = good;
    // Byte 12 is the fourth payload byte.
    damaged[12] = static_cast<char>(damaged[12] ^ 0x5A);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"marker_not_one", "\x02" + good.substr(1)},
        {"packed_size_beyond_data", withSizes(packed + 1, 300)},
        {"packed_size_zero", withSizes(0, 300)},
        {"size_larger_than_data", withSizes(packed, 301)},
        {"size_smaller_than_data", withSizes(packed, 299)},
        {"size_beyond_any_ratio", withSizes(packed, 0xFFFFFFF0u)},
        {"damaged_data", damaged},
        {"truncated_header", good.substr(0, 5)},
    };
    for (const Case& c : cases) {
        CFileBuf f;
        OpenBytes(f, c.bytes);
        // Size starts at 77 so each case shows that a failed read also resets it to 0.
        uint32_t size = 77;
        uint8_t* out = ReadCompressedBlock(*f.GetStream(), size);
        EXPECT_EQ(out, nullptr) << c.name;
        EXPECT_EQ(size, 0u) << c.name;
        std::free(out);
    }
}

}  // namespace
