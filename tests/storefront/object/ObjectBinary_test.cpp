// The binary object form: exact bytes of a sample, version and marker checks, short reads, arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ObjectTestClasses.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CObjectIdTable.h"

namespace {

// Writes the object to a new in-memory stream and returns the bytes.
std::string BinaryOf(CObject& object) {
    CObjectFileStream stream;
    stream.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
    object.WriteBinary(stream);
    return stream.GetBytes();
}

// A stream that cannot attach the bytes counts as a failed read.
bool ReadBinaryFrom(CObject& object, const std::string& bytes) {
    CObjectFileStream stream;
    if (!stream.Attach(bytes, CObjectFileStream::kRead, true)) return false;
    return object.ReadBinary(stream);
}

// Four bytes, lowest first: Le32(5) is 05 00 00 00.
std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

}  // namespace

// The layout is a 4-byte marker, then the class version as a little-endian float (00 00 2C 42 is
// 43.0), then the count of dynamic values. The properties follow in class order, with a text
// written as a 32-bit length and its bytes without a terminator.
TEST(ObjectBinary, SampleIsByteExact) {
    CTestThing thing;
    thing.m_Width = 5;
    thing.m_Title = "ab";
    thing.m_Scale = 0.5f;
    // Version 43.0: declared 1.0, 7 per own property, 3 x the root's 7.0.
    ASSERT_EQ(CTestThing::GetStaticClassInfo()->GetVersion(), 43.0f);
    const std::string expected = std::string("\x00\x00\xD8\x41", 4) + std::string("\x00\x00\x2C\x42", 4) +
                                 Le32(0) +                         // no dynamic values
                                 Le32(5) + Le32(2) + "ab" +        // Width, Title
                                 std::string("\x00\x00\x00\x3F", 4);  // Scale 0.5
    EXPECT_EQ(BinaryOf(thing), expected);

    CTestThing back;
    ASSERT_TRUE(ReadBinaryFrom(back, expected));
    EXPECT_EQ(back.m_Width, 5);
    EXPECT_STREQ(back.m_Title.c_str(), "ab");
    EXPECT_EQ(back.m_Scale, 0.5f);
}

// Offsets follow the sample layout: bytes 4 to 7 hold the version and byte 3 is the last marker
// byte. Bytes 16 to 19 hold the Title's length, after marker, version, dynamic count and Width, so
// a 22-byte prefix ends two bytes into "abc". The version must match exactly, so even the smallest
// change is refused.
TEST(ObjectBinary, RejectsDamage) {
    CTestThing thing;
    thing.m_Title = "abc";
    const std::string good = BinaryOf(thing);
    std::string otherVersion = good;
    otherVersion[4] = static_cast<char>(otherVersion[4] ^ 1);  // lowest mantissa bit
    std::string otherMarker = good;
    otherMarker[3] = 0x42;
    std::string hugeText = good;
    // A length of 0x7FFFFFFF is far past the bytes left, and the read must fail rather than try to
    // take them.
    hugeText.replace(16, 4, Le32(0x7FFFFFFF));
    struct Case {
        const char* name;
        std::string bytes;
        bool expected;
    };
    const Case cases[] = {
        {"intact", good, true},
        {"version off by one unit", otherVersion, false},
        {"other marker", otherMarker, false},
        {"empty", std::string(), false},
        {"marker only", good.substr(0, 4), false},
        {"cut inside the text", good.substr(0, 22), false},
        {"cut before the last field", good.substr(0, good.size() - 1), false},
        {"text length past the end", hugeText, false},
        {"small marker", Le32(0x3F800000) + good.substr(4), false},
    };
    for (const Case& c : cases) {
        CTestThing t;
        EXPECT_EQ(ReadBinaryFrom(t, c.bytes), c.expected) << c.name;
    }
}

// Every scalar kind in CTestWidget survives the round trip, and writing the result again yields
// the same bytes. Every shorter prefix, down to empty, is refused.
TEST(ObjectBinary, EveryScalarTypeRoundTrips) {
    CTestWidget w;
    w.m_Width = 77;
    w.m_Free = -9;
    w.m_AppId = 7;
    w.m_Alpha = 0.25f;
    w.m_Visible = 0;
    w.m_LoadOptions = 0x41;
    w.m_Position[0] = -3;
    w.m_Position[1] = 12;
    w.m_Text = "hello";
    w.m_Message.m_Text = "msg";
    const std::string bytes = BinaryOf(w);
    CTestWidget back;
    ASSERT_TRUE(ReadBinaryFrom(back, bytes));
    EXPECT_TRUE(back.IsEqual(&w));
    EXPECT_EQ(BinaryOf(back), bytes);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CTestWidget shortRead;
        EXPECT_FALSE(ReadBinaryFrom(shortRead, bytes.substr(0, cut))) << "cut at " << cut;
    }
}

// A list item is written as its name, not its position; 16 is the length of "Blend Black Bias". A
// name the list does not hold makes the binary read answer false.
TEST(ObjectBinary, ListItemsGoByName) {
    CTestSkin skin;
    skin.m_BlitType = 2;
    skin.m_Font = 1;
    skin.m_Choice = 1;
    const std::string bytes = BinaryOf(skin);
    EXPECT_NE(bytes.find(Le32(16) + "Blend Black Bias"), std::string::npos);
    CTestSkin back;
    ASSERT_TRUE(ReadBinaryFrom(back, bytes));
    EXPECT_EQ(back.m_BlitType, 2);
    EXPECT_EQ(back.m_Font, 1);
    EXPECT_EQ(back.m_Choice, 1);

    std::string unknown = bytes;
    const size_t at = unknown.find("Blend Black Bias");
    unknown.replace(at, 5, "Xxxxx");
    CTestSkin damaged;
    EXPECT_FALSE(ReadBinaryFrom(damaged, unknown));
}

// With false as the last Attach argument, the first object written also carries the position of an
// identifier list, and each object carries an identifier. Finish appends the list, whose 8 bytes
// end the stream.
TEST(ObjectBinary, IdentityOnCarriesTheListPositionAndIdentifiers) {
    CTestThing first;
    first.m_Width = 1;
    CTestThing second;
    second.m_Width = 2;
    CObjectFileStream out;
    out.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, false);
    first.WriteBinary(out);
    second.WriteBinary(out);
    out.Finish();
    const std::string bytes = out.GetBytes();
    // The first object: marker, the list position, identifier 1; the second: marker, identifier 2.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\xD8\x41", 4));
    const std::string listAt = bytes.substr(4, 4);
    EXPECT_EQ(bytes.substr(8, 4), Le32(1));
    uint32_t position = 0;
    std::memcpy(&position, listAt.data(), 4);
    ASSERT_EQ(position + 8u, bytes.size());
    // The list as written holds 0x12345678 followed by a count of 0.
    EXPECT_EQ(bytes.substr(position), Le32(0x12345678) + Le32(0));

    // Only identifiers that the list names are registered.
    const std::string referencing = bytes.substr(0, position) + Le32(0x12345678) + Le32(1) + Le32(2);
    CObjectFileStream in;
    in.Attach(referencing, CObjectFileStream::kRead, false);
    CTestThing a, b;
    ASSERT_TRUE(a.ReadBinary(in));
    ASSERT_TRUE(b.ReadBinary(in));
    EXPECT_EQ(a.m_Width, 1);
    EXPECT_EQ(b.m_Width, 2);
    EXPECT_EQ(in.GetIdTable().Lookup(2), &b);
    EXPECT_EQ(in.GetIdTable().Lookup(1), nullptr);

    struct Case {
        const char* name;
        uint32_t position;
    };
    // A position past the end, or one shifted 4 bytes so the list runs past the end, must make the
    // read fail.
    const Case cases[] = {{"list position past the end", 0xFFFFFF00u}, {"list cut short", position + 4}};
    for (const Case& c : cases) {
        std::string damaged = bytes;
        damaged.replace(4, 4, Le32(c.position));
        CObjectFileStream bad;
        bad.Attach(damaged, CObjectFileStream::kRead, false);
        CTestThing thing;
        EXPECT_FALSE(thing.ReadBinary(bad)) << c.name;
    }
    std::string hugeCount = bytes;
    // A count of 0x40000000 entries cannot fit in the bytes left, so the read fails.
    hugeCount.replace(position + 4, 4, Le32(0x40000000));
    CObjectFileStream huge;
    huge.Attach(hugeCount, CObjectFileStream::kRead, false);
    CTestThing thing;
    EXPECT_FALSE(thing.ReadBinary(huge));
}
