// The bit-packed coder: bit order, list-item vectors, range codes, reads past the end, failures,
// and objects coded against a reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectTestClasses.h"
#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "storefront/object/CMessage.h"

namespace {

// Copies exactly GetLength() bytes, which includes a final byte that is only partly filled with
// bits.
std::vector<uint8_t> BytesOf(const CBitWriter& writer) {
    return std::vector<uint8_t>(writer.GetBytes(), writer.GetBytes() + writer.GetLength());
}

// A list of the first n of "a", "b", "c", "d", in that order or reversed.
struct LetterList {
    CNamedValueList list;
    LetterList(uint32_t n, bool reversed) {
        static const char* const kNames[] = {"a", "b", "c", "d"};
        // For example, n = 3 gives "a", "b", "c", or "c", "b", "a" when reversed; every item gets
        // the value 0.
        for (uint32_t i = 0; i < n; ++i) list.Add(kNames[reversed ? n - 1 - i : i], 0);
    }
};

}  // namespace

TEST(BitCoder, PacksBitsLeastSignificantFirst) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> fields;  // value, width
        std::vector<uint8_t> expected;
    };
    // Fields pack from bit 0 upward. 5 in 3 bits (101), then 0x1F in 5 bits (11111), gives
    // 11111101 = 0xFD. After one bit, 0x80000001 sets bit 1 of the first byte (0x03) and bit 0 of
    // the fifth byte (0x01). A width of 0 writes nothing.
    const Case cases[] = {
        {"three bits then five", {{5, 3}, {0x1F, 5}}, {0xFD}},
        {"field across a byte", {{1, 1}, {0x1FF, 9}}, {0xFF, 0x03}},
        {"whole word after one bit", {{1, 1}, {0x80000001u, 32}}, {0x03, 0x00, 0x00, 0x00, 0x01}},
        {"zero width", {{0, 0}, {1, 1}}, {0x01}},
    };
    for (const Case& c : cases) {
        CBitWriter writer;
        for (const auto& f : c.fields) writer.WriteBits(f.first, f.second);
        EXPECT_EQ(BytesOf(writer), c.expected) << c.name;
        CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
        // Reading back with the same widths in the same order must return each value.
        for (const auto& f : c.fields) EXPECT_EQ(reader.ReadBits(f.second), f.first) << c.name;
        EXPECT_FALSE(reader.HasFailed()) << c.name;
    }
}

TEST(BitCoder, ByteFieldsStartOnAFreshByte) {
    CBitWriter writer;
    writer.WriteBits(1, 1);
    writer.WriteU32(0x04030201);
    writer.WriteBits(1, 2);
    writer.WriteString("hi");
    writer.WriteString(nullptr);
    writer.WriteByte(7);
    // The single bit fills byte 0 as 0x01. The U32 then starts on a new byte, low byte first, and
    // the two-bit field gets its own byte. "hi" ends with a NUL, a null string writes only a NUL,
    // and the last byte is 7.
    const std::vector<uint8_t> expected = {0x01, 0x01, 0x02, 0x03, 0x04, 0x01, 'h', 'i', 0, 0, 7};
    EXPECT_EQ(BytesOf(writer), expected);

    CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
    EXPECT_TRUE(reader.ReadBool());
    EXPECT_EQ(reader.ReadU32(), 0x04030201u);
    EXPECT_EQ(reader.ReadBits(2), 1u);
    CRefString text;
    reader.ReadString(text);
    EXPECT_STREQ(text.c_str(), "hi");
    reader.ReadString(text);
    // A null string written by the writer reads back as empty.
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(reader.ReadByte(), 7);
    EXPECT_FALSE(reader.HasFailed());
}

TEST(BitCoder, ListItemVectors) {
    struct Case {
        const char* name;
        uint32_t count;
        std::vector<int32_t> indices;
        std::vector<uint8_t> expected;
    };
    // Each item's first use sends its name after its index bits; later uses send the bits alone.
    const Case cases[] = {
        {"one item: no bits", 1, {0, 0}, {1, 0, 0, 0, 'a', 0}},
        {"two items: one bit", 2, {1, 0, 1}, {2, 0, 0, 0, 0x01, 'b', 0, 0x00, 'a', 0, 0x01}},
        {"three items: 00, 1, 01", 3, {0, 1, 2, 0, 1, 2},
         {3, 0, 0, 0, 0x00, 'a', 0, 0x01, 'b', 0, 0x02, 'c', 0, 0x14}},
        {"four items: two bits", 4, {3, 2, 3}, {4, 0, 0, 0, 0x03, 'd', 0, 0x02, 'c', 0, 0x03}},
        {"index past the end is clamped", 2, {9}, {2, 0, 0, 0, 0x01, 'b', 0}},
    };
    for (const Case& c : cases) {
        LetterList sent(c.count, false);
        CBitWriter writer;
        for (int32_t index : c.indices) writer.WriteListItem(sent.list, index);
        EXPECT_EQ(BytesOf(writer), c.expected) << c.name;
        EXPECT_TRUE(writer.IsDirty()) << c.name;

        // The receiving side holds the same names in another order and answers its own indices.
        LetterList local(c.count, true);
        CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
        for (int32_t index : c.indices) {
            // The writer clamps an index past the end to count - 1, so the expected name is taken
            // from that clamped index; for example, 9 with two items becomes 1, which is "b".
            const int32_t clamped = index < static_cast<int32_t>(c.count) ? index : static_cast<int32_t>(c.count) - 1;
            // The reader matches each item by its name and returns the index in its own list, so
            // with the reversed order the index can differ from the one sent.
            const int32_t got = reader.ReadListItem(local.list);
            EXPECT_STREQ(local.list.GetItemName(static_cast<uint32_t>(got)), sent.list.GetItemName(clamped)) << c.name;
        }
        EXPECT_FALSE(reader.HasFailed()) << c.name;
    }
}

TEST(BitCoder, RangeCodeWidths) {
    struct Case {
        const char* name;
        uint32_t maxValue;
        uint32_t value;
        uint32_t bits;
    };
    // When the range size is a power of two, every value takes the full width; 0..7 uses 3 bits.
    // For 0..5, values 2 and 3 take 2 bits and 0, 1, 4 and 5 take 3. A range of a single value
    // (0..0) takes no bits.
    const Case cases[] = {
        {"0..7 value 0", 7, 0, 3}, {"0..7 value 7", 7, 7, 3},   {"0..5 value 0", 5, 0, 3},
        {"0..5 value 1", 5, 1, 3}, {"0..5 value 2", 5, 2, 2},   {"0..5 value 3", 5, 3, 2},
        {"0..5 value 4", 5, 4, 3}, {"0..5 value 5", 5, 5, 3},   {"0..0", 0, 0, 0},
        {"full word", 0xFFFFFFFFu, 0xDEADBEEFu, 32},             {"0..1", 1, 1, 1},
    };
    for (const Case& c : cases) {
        CBitWriter writer;
        WriteRangeCode(writer, c.value, c.maxValue);
        EXPECT_EQ(writer.GetBitLength(), c.bits) << c.name;
        CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
        EXPECT_EQ(ReadRangeCode(reader, c.maxValue), c.value) << c.name;
        EXPECT_FALSE(reader.HasFailed()) << c.name;
    }
}

TEST(BitCoder, ReadsPastTheEndGiveCFBytesAndFail) {
    const uint8_t one[] = {0x81};
    CBitReader reader(nullptr, one, 1);
    // From 0x81 the low nibble comes out first (1), then the high nibble (8).
    EXPECT_EQ(reader.ReadBits(4), 0x1u);
    EXPECT_EQ(reader.ReadBits(4), 0x8u);
    EXPECT_FALSE(reader.HasFailed());
    // Each byte read past the end comes back as 0xCF, and the reader is marked failed from that
    // point on.
    EXPECT_EQ(reader.ReadBits(8), 0xCFu);
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_EQ(reader.ReadU32(), 0xCFCFCFCFu);

    const uint8_t noNul[] = {'a', 'b'};
    CBitReader strings(nullptr, noNul, 2);
    CRefString text("x");
    // When a string has no NUL before the end, the read empties the target, sets the failure, and
    // leaves the read position where it was.
    strings.ReadString(text);
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_TRUE(strings.HasFailed());
    EXPECT_EQ(strings.ReadByte(), 'a');  // the failed string read did not move
}

TEST(BitCoder, DamagedListsFailTheMessage) {
    CNamedList& types = GetMessageTypeList();
    GetMessageTypeId("Test Ping");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool messageList;
        const char* caption;
        const char* inText;
    };
    // Every case fails while decoding the list item and must return index 0. "Count cut short" has
    // only two of the four count bytes, and "name without end" has no NUL after 'b'. A name
    // missing from the message type list and a name missing from another list give different
    // captions.
    const Case cases[] = {
        {"count above the cap", {0x51, 0xC3, 0, 0}, true, "Improperly formatted network message",
         "Received an improperly formatted message of type \"Ping Handler\""},
        {"unknown message type", {2, 0, 0, 0, 0x01, 'Z', 'o', 'r', 'k', 0}, true, "Missing network message handler",
         "A message of type \"Zork\" was received"},
        {"unknown item of another list", {2, 0, 0, 0, 0x01, 'Z', 0}, false, "Fatal Not Found Error", "\"Z\""},
        {"count cut short", {2, 0}, false, "Improperly formatted network message", ""},
        {"name without end", {2, 0, 0, 0, 0x01, 'b'}, false, "Improperly formatted network message", ""},
    };
    for (const Case& c : cases) {
        LetterList letters(2, false);
        CNamedList& list = c.messageList ? types : letters.list;
        // The reader always gets the message type list as its first argument; each case chooses
        // whether the item is read against that list or against the letter list.
        CBitReader reader(&types, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        // The current type name set here appears in the failure text, as the first case's expected
        // message shows.
        reader.SetCurrentType("Ping Handler");
        EXPECT_EQ(reader.ReadListItem(list), 0) << c.name;
        ASSERT_TRUE(reader.HasFailed()) << c.name;
        EXPECT_STREQ(reader.GetFailureCaption().c_str(), c.caption) << c.name;
        EXPECT_NE(std::string(reader.GetFailureText().c_str()).find(c.inText), std::string::npos)
            << c.name << ": " << reader.GetFailureText().c_str();
    }
}

TEST(BitCoder, ObjectsAgainstAReference) {
    CTestWidget reference;
    reference.m_Width = 40;
    reference.m_Text = "same";
    CTestWidget changed;
    changed.m_Width = 41;
    changed.m_Text = "same";
    changed.m_Alpha = 0.25f;
    changed.m_Mode = 4;
    changed.m_Visible = 0;
    changed.m_LoadOptions = 6;

    CBitWriter full;
    changed.WriteNet(full, nullptr);
    CBitWriter delta;
    changed.WriteNet(delta, &reference);
    // Writing against a reference must take fewer bits than the full form.
    EXPECT_LT(delta.GetBitLength(), full.GetBitLength());

    CTestWidget fromFull;
    CBitReader fullReader(nullptr, full.GetBytes(), full.GetLength());
    ASSERT_TRUE(fromFull.ReadNet(fullReader));
    EXPECT_TRUE(fromFull.IsEqual(&changed));

    // The receiver of a delta holds the reference.
    CTestWidget fromDelta;
    // The delta reader starts from the reference values. Fields the delta does not carry, such as
    // the unchanged text, keep what the receiver already holds.
    fromDelta.m_Width = 40;
    fromDelta.m_Text = "same";
    CBitReader deltaReader(nullptr, delta.GetBytes(), delta.GetLength());
    ASSERT_TRUE(fromDelta.ReadNet(deltaReader));
    EXPECT_EQ(fromDelta.m_Width, 41);
    EXPECT_EQ(fromDelta.m_Mode, 4);
    EXPECT_EQ(fromDelta.m_Alpha, 0.25f);
    EXPECT_EQ(fromDelta.m_LoadOptions, 6u);
    EXPECT_STREQ(fromDelta.m_Text.c_str(), "same");

    // Each length from 0 up to one byte short of the full encoding must make ReadNet fail.
    for (uint32_t n = 0; n < full.GetLength(); ++n) {
        CTestWidget cut;
        CBitReader reader(nullptr, full.GetBytes(), n);
        EXPECT_FALSE(cut.ReadNet(reader)) << "cut at " << n;
    }
}

TEST(BitCoder, LimitedIntegersUseTheirRange) {
    // "Width" has limits 0..99999 (17 bits, with an extra bit near the ends); an out-of-range value
    // goes clamped.
    CTestThing thing;
    thing.m_Width = 123456;
    CBitWriter writer;
    thing.WriteNet(writer, nullptr);
    CTestThing back;
    CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
    ASSERT_TRUE(back.ReadNet(reader));
    // The writer clamps the out-of-range 123456, so the reader sees the upper limit 99999.
    EXPECT_EQ(back.m_Width, 99999);
}
