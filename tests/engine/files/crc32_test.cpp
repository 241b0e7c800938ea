// The pack entries' CRC-32: the carry-less path gives zlib's value for every length, start and
// running value, takes only long buffers (short ones and the tails go through the table), and
// the table takes everything when the plain routines are asked for.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/Crc32.h"

namespace {

// Bytes from a linear congruential generator seeded with 12345, with bits 16 to 23 of the state
// taken as each byte, so every run and both parameters see the same data.
std::vector<unsigned char> noise(size_t size) {
    std::vector<unsigned char> bytes(size);
    uint32_t s = 12345;
    for (unsigned char& b : bytes) {
        s = s * 1103515245u + 12345u;
        b = static_cast<unsigned char>(s >> 16);
    }
    return bytes;
}

// Reference value: zlib's crc32_z, given the same running value, length and start.
uint32_t zlibCrc(uint32_t crc, const unsigned char* data, size_t size) {
    return static_cast<uint32_t>(::crc32_z(crc, data, size));
}

class Crc32Test : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks the routine: true forces the table, and false lets the carry-less path
    // run where it is available. TearDown puts the setting back so later tests are not left on the
    // plain routines.
    void SetUp() override { crc::forcePlain(GetParam()); }
    void TearDown() override { crc::forcePlain(false); }
};

TEST_P(Crc32Test, EveryLengthStartAndRunningValueGivesZlibsValue) {
    const std::vector<unsigned char> bytes = noise((1 << 20) + 64);
    // The lengths sit on either side of 16, 64 and 80. For example, 79 is one 64-byte fold and 15
    // table bytes. Starts of 1, 3 and 15 misalign the data, and the extra 64 bytes keep start plus
    // length inside the buffer.
    const size_t lengths[] = {0, 1, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 1000, 4103, 65536, 1 << 20};
    for (size_t length : lengths)
        for (size_t start : {0, 1, 3, 15})
            for (uint32_t running : {0u, 0x12345678u, 0xFFFFFFFFu})
                EXPECT_EQ(crc::update(running, bytes.data() + start, length), zlibCrc(running, bytes.data() + start, length))
                    << "length " << length << ", start " << start << ", running value " << running;
}

TEST_P(Crc32Test, ABufferTakenInPiecesGivesTheWholeBuffersValue) {
    const std::vector<unsigned char> bytes = noise(100000);
    const uint32_t whole = zlibCrc(0, bytes.data(), bytes.size());
    // Cuts at 1 and 63 leave a first piece too short to fold, 64 and 1000 give a foldable one, and
    // 65537 passes 64 KiB. The second call must carry on from the first call's value.
    for (size_t cut : {1, 63, 64, 1000, 65537}) {
        uint32_t crc = crc::update(0, bytes.data(), cut);
        crc = crc::update(crc, bytes.data() + cut, bytes.size() - cut);
        EXPECT_EQ(crc, whole) << "cut at " << cut;
    }
}

TEST_P(Crc32Test, AChangedByteChangesTheValue) {
    std::vector<unsigned char> bytes = noise(4096);
    const uint32_t before = crc::update(0, bytes.data(), bytes.size());
    // A single flipped bit in the middle of the buffer, inside a folded block.
    bytes[2049] ^= 0x10;
    EXPECT_NE(crc::update(0, bytes.data(), bytes.size()), before);
}

INSTANTIATE_TEST_SUITE_P(Routines, Crc32Test, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Table" : "CarryLess");
                         });

// The work each path takes, counted in bytes folded by the carry-less multiply.
TEST(Crc32Work, OnlyTheLongBuffersWholeSixteenByteBlocksAreFolded) {
    crc::forcePlain(false);
    // Checked only after forcePlain(false), so a skip means the machine lacks the multiply.
    if (!crc::wideAvailable()) GTEST_SKIP() << "no carry-less multiply here, or the plain routines asked for";
    const std::vector<unsigned char> bytes = noise(100000);
    struct Case {
        const char* name;
        size_t size;
        // For 64 + 16 + 15 = 95 bytes, one 64-byte fold and one more 16-byte block make 80 folded
        // bytes, and the 15 left over go to the table. 100000 is 6250 whole blocks, so all of it
        // is folded.
        uint64_t folded;
    } cases[] = {
        {"empty", 0, 0},
        {"shorter than the fold's set-up is worth", 63, 0},
        {"one fold of 64", 64, 64},
        {"a tail of 15 left to the table", 64 + 16 + 15, 80},
        {"a large entry", 100000, 100000},
    };
    for (const Case& c : cases) {
        // The counter only grows across calls, so the work of one call is the difference.
        const uint64_t before = crc::foldedBytes();
        EXPECT_EQ(crc::update(0, bytes.data(), c.size), zlibCrc(0, bytes.data(), c.size)) << c.name;
        EXPECT_EQ(crc::foldedBytes() - before, c.folded) << c.name;
    }
}

TEST(Crc32Work, AskedForThePlainRoutinesNothingIsFolded) {
    crc::forcePlain(true);
    const std::vector<unsigned char> bytes = noise(100000);
    const uint64_t before = crc::foldedBytes();
    EXPECT_EQ(crc::update(0, bytes.data(), bytes.size()), zlibCrc(0, bytes.data(), bytes.size()));
    // Even 100000 bytes leave the counter where it was when the table is forced.
    EXPECT_EQ(crc::foldedBytes(), before);
    crc::forcePlain(false);
}

}  // namespace
