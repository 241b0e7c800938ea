// Byte streams: both line readers over a table of line endings, and the memory stream's rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/storefront/core/files/FileTests_helpers.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/core/pack/CPackCrc32.h"
#include "storefront/core/text/CRefString.h"
#include "storefront/core/files/CStream.h"

namespace {

// Each case has two expectations because the readers differ. On disk "\r\r\n" and "\n\r" each end
// one line, while the memory stream reads them as two endings with an empty line between.
struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> disk;
    std::vector<std::string> memory;
};

std::vector<std::string> ReadAll(CStream& stream) {
    // Reading stops after 101 lines, so a reader that never reports the end fails the comparison
    // instead of looping.
    std::vector<std::string> lines;
    CRefString line;
    while (stream.ReadLine(line)) {
        lines.emplace_back(line.c_str(), line.Length());
        if (lines.size() > 100) break;
    }
    return lines;
}

std::vector<LineCase> LineCases() {
    // "a78 + \r\n" puts the terminator at offsets 78 and 79, and "a77 + \r\r\n" puts its three
    // bytes at offsets 77 to 79.
    const std::string a78(78, 'a'), a77(77, 'a'), longLine(200, 'x');
    // In both readers a final terminator adds no empty line, but a file that is only "\r\n" gives
    // one empty line.
    return {
        {"crlf", "a\r\nb", {"a", "b"}, {"a", "b"}},
        {"cr_cr_lf", "a\r\r\nb", {"a", "b"}, {"a", "", "b"}},
        {"lf_lf", "a\n\nb", {"a", "", "b"}, {"a", "", "b"}},
        {"lf_cr", "a\n\rb", {"a", "b"}, {"a", "", "b"}},
        {"lone_cr", "a\rb", {"a", "b"}, {"a", "b"}},
        {"no_final_terminator", "one\ntwo", {"one", "two"}, {"one", "two"}},
        {"final_terminator", "one\r\n", {"one"}, {"one"}},
        {"empty", "", {}, {}},
        {"only_crlf", "\r\n", {""}, {""}},
        {"longer_than_buffer", longLine + "\r\nx", {longLine, "x"}, {longLine, "x"}},
        {"crlf_split_at_buffer_edge", a78 + "\r\nb", {a78, "b"}, {a78, "b"}},
        {"cr_cr_lf_split_at_buffer_edge", a77 + "\r\r\nb", {a77, "b"}, {a77, "", "b"}},
    };
}

TEST(LineReader, DiskStreamEndings) {
    const std::string folder = ScratchFolder();
    for (const LineCase& c : LineCases()) {
        const std::string path = folder + "/" + c.name + ".txt";
        WriteBytes(path, c.bytes);
        CFileStream stream;
        // kFileVerbatim opens the scratch path as given rather than under the data root.
        ASSERT_TRUE(stream.Open(path.c_str(), kFileRead | kFileVerbatim)) << c.name;
        EXPECT_EQ(ReadAll(stream), c.disk) << c.name;
        CRefString line;
        // Once the lines are exhausted, ReadLine keeps returning false.
        EXPECT_FALSE(stream.ReadLine(line)) << c.name;
    }
}

TEST(LineReader, MemoryStreamEndings) {
    for (const LineCase& c : LineCases()) {
        // The extra byte keeps the allocation non-empty for the case with no bytes.
        auto* block = static_cast<uint8_t*>(std::malloc(c.bytes.size() + 1));
        std::memcpy(block, c.bytes.data(), c.bytes.size());
        CMemoryStream stream(block, static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(ReadAll(stream), c.memory) << c.name;
    }
}

// Writing over existing bytes keeps the size at 10. Writing four bytes at offset 8 runs two past
// the end, giving size 12 and "abcd4567WXYZ".
TEST(MemoryStream, WriteInsideKeepsSizeAndPastEndExtends) {
    CMemoryStream s;
    const char ten[] = "0123456789";
    ASSERT_EQ(s.Write(ten, 10), 10u);
    s.SeekTo(0);
    s.Write("abcd", 4);
    EXPECT_EQ(s.Size(), 10);
    s.SeekTo(8);
    s.Write("WXYZ", 4);
    EXPECT_EQ(s.Size(), 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.GetData()), 12), "abcd4567WXYZ");
}

// A read at or past the end returns 0 without moving the position, and seeking beyond the size is
// accepted.
TEST(MemoryStream, ReadAtEndAnswersZeroAndKeepsPosition) {
    CMemoryStream s;
    s.Write("abc", 3);
    char buffer[8];
    EXPECT_EQ(s.Read(buffer, 8), 0u);
    EXPECT_EQ(s.Tell(), 3);
    s.SeekTo(10);
    EXPECT_EQ(s.Read(buffer, 8), 0u);
    EXPECT_EQ(s.Tell(), 10);
}

// The first write gives a capacity of 4. A later write needing 26 bytes gets exactly 26, since 8 +
// max(8 / 2, 4) = 12 would fall short.
TEST(MemoryStream, GrowthIsHalfTheCapacityAtLeastFour) {
    CMemoryStream s;
    s.Write("a", 1);
    EXPECT_EQ(s.GetCapacity(), 4u);
    s.Write("bcde", 4);
    EXPECT_EQ(s.GetCapacity(), 8u);  // 4 + max(4 / 2, 4)
    s.Write("fghijklmnopqrstuvwxyz", 21);
    EXPECT_EQ(s.GetCapacity(), 26u);
}

// The detached block now belongs to the caller, who frees it. The stream is left empty with no
// block, and its next write allocates and owns a fresh one.
TEST(MemoryStream, DetachLeavesEmptyNonOwningStream) {
    CMemoryStream s;
    s.Write("hello", 5);
    uint8_t* block = s.DetachData();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "hello", 5), 0);
    std::free(block);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_FALSE(s.OwnsBlock());
    EXPECT_EQ(s.GetData(), nullptr);
    s.Write("x", 1);
    EXPECT_TRUE(s.OwnsBlock());
    EXPECT_EQ(s.Size(), 1);
}

TEST(MemoryStream, CopyAndEquality) {
    CMemoryStream a, b, c;
    a.Write("same bytes", 10);
    b.CopyFrom(a);
    EXPECT_TRUE(a.Equals(b));
    c.Write("same byteZ", 10);
    EXPECT_FALSE(a.Equals(c));
    CMemoryStream empty1, empty2;
    EXPECT_FALSE(empty1.Equals(empty2));  // no blocks
}

// Skip returns a pointer to the byte at the old position (offset 2, 'c') and moves to 2 + 3 = 5.
TEST(MemoryStream, SkipAnswersTheOldPositionsByte) {
    CMemoryStream s;
    s.Write("abcdef", 6);
    s.SeekTo(2);
    uint8_t* at = s.Skip(3);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(*at, 'c');
    EXPECT_EQ(s.Tell(), 5);
}

// Size leaves the position where it was. A second Close is harmless, and a closed stream answers
// -1, 0, 0 and false.
TEST(DiskStream, SizeDoesNotMoveThePositionAndClosedAnswersNeutral) {
    const std::string path = ScratchFolder() + "/f.bin";
    WriteBytes(path, "0123456789");
    CFileStream s;
    ASSERT_TRUE(s.Open(path.c_str(), kFileRead | kFileVerbatim));
    s.SeekTo(4);
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(s.Tell(), 4);
    s.Close();
    s.Close();
    char b;
    EXPECT_EQ(s.Tell(), -1);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Read(&b, 1), 0u);
    EXPECT_FALSE(s.SeekTo(0));
}

// 0xCBF43926 is the standard CRC-32 check value for "123456789". Crc32Update works on the raw
// register, so a caller starts from 0xFFFFFFFF and inverts at the end, and splitting the input
// gives the same result as one pass.
TEST(Crc, KnownValuesAndStreams) {
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
    const uint32_t part = Crc32Update(0xFFFFFFFFu, "1234", 4);
    EXPECT_EQ(~Crc32Update(part, "56789", 5), 0xCBF43926u);
    CMemoryStream s;
    s.Write("123456789", 9);
    EXPECT_EQ(StreamCrc32(s), 0xCBF43926u);
    CMemoryStream empty;
    EXPECT_EQ(StreamCrc32(empty), 0u);
}

}  // namespace
