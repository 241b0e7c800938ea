// Object identities: what identity-on streams write, and how every reader passes over it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/storefront/object/ObjectTestClasses.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CObjectIdTable.h"

namespace {

std::string WriteWithIdentity(CObject& object) {
    CObjectFileStream stream;
    stream.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, false);
    object.WriteText(stream, true);
    stream.Finish();
    return stream.GetBytes();
}

// The listed location is the byte offset of the "Referenced Objects" line, so the expected text
// can only be built once the total size is known; the identifier 1 goes to the first object
// written.
TEST(ObjectIdTable, IdentityOnWritesIdsAndAnEmptyReferenceList) {
    CTestThing thing;
    thing.ResetToDefaults();
    thing.m_Width = 5;
    const std::string bytes = WriteWithIdentity(thing);
    const std::string tail = "}\r\nReferenced Objects\r\n{\r\n\t0\r\n}\r\n";
    // The tail is 33 characters and its first 3 are the holder's closing "}\r\n", so listAt = size
    // - 30, the offset where "Referenced Objects" begins; snprintf then writes it as eight
    // uppercase hex digits.
    const size_t listAt = bytes.size() - tail.size() + 3;
    char location[64];
    std::snprintf(location, sizeof location, "Referenced Object List Location=0x%08X", static_cast<unsigned>(listAt));
    const std::string expected = std::string("CTestThing\r\n{\r\n\t") + location +
                                 "\r\n\tObject ID=0x00000001\r\n\tWidth=5\r\n" + tail;
    EXPECT_EQ(bytes, expected);
}

// Finish patches the location in place, so the placeholder must have exactly as many characters as
// the real value; otherwise the Object ID line and every later offset would move.
TEST(ObjectIdTable, PlaceholderAndPatchHaveTheSameLength) {
    CTestThing thing;
    thing.ResetToDefaults();
    CObjectFileStream stream;
    stream.Attach(std::string(), CObjectFileStream::kWrite, false);
    thing.WriteText(stream, true);
    const std::string before = stream.GetBytes();
    stream.Finish();
    const std::string after = stream.GetBytes();
    EXPECT_NE(before.find("=0x00420042"), std::string::npos);
    // The first 16 bytes hold the class line and brace, which come before the patched value and
    // must stay put.
    EXPECT_EQ(after.substr(0, 16), before.substr(0, 16));
    EXPECT_EQ(after.find("\tObject ID"), before.find("\tObject ID"));
}

// One identity-on text is read twice: once by a stream with identity off (third Attach argument
// true) and once with it on (false).
TEST(ObjectIdTable, ReadersPassOverIdentityLines) {
    CTestThing source;
    source.ResetToDefaults();
    source.m_Width = 77;
    source.m_Title = "titled";
    const std::string bytes = WriteWithIdentity(source);

    // Identity off (every library stream): the lines are consumed, nothing is kept.
    CObjectFileStream off;
    off.Attach(bytes, CObjectFileStream::kRead, true);
    CTestThing plain;
    ASSERT_TRUE(plain.ReadFromStream(off));
    EXPECT_EQ(plain.m_Width, 77);
    EXPECT_STREQ(plain.m_Title.c_str(), "titled");
    EXPECT_EQ(off.GetIdTable().Lookup(1), nullptr);

    // Identity on: the list is read once and the object is known by its identifier.
    CObjectFileStream on;
    on.Attach(bytes, CObjectFileStream::kRead, false);
    CTestThing tracked;
    ASSERT_TRUE(tracked.ReadFromStream(on));
    EXPECT_EQ(tracked.m_Width, 77);
    EXPECT_TRUE(on.GetIdTable().IsListRead());
    EXPECT_TRUE(on.GetIdTable().GetReferenced().empty());
    // The list names no identifier, so none is registered.
    EXPECT_EQ(on.GetIdTable().Lookup(1), nullptr);
}

// A hand-written text: 0x57 is checked on the next line to be the offset of "Referenced Objects",
// and the list's count 2 is followed by 0x10 (hex) and 020 (octal), both 16.
TEST(ObjectIdTable, ReferencedIdentifiersAreRegistered) {
    const std::string bytes =
        "CTestThing\r\n{\r\nReferenced Object List Location=0x00000057\r\nObject ID=0x10\r\nWidth=4\r\n}\r\n"
        "Referenced Objects\r\n{\r\n2\r\n0x10\r\n020\r\n}\r\n";
    ASSERT_EQ(bytes.find("Referenced Objects"), 0x57u);
    CObjectFileStream on;
    on.Attach(bytes, CObjectFileStream::kRead, false);
    CTestThing thing;
    ASSERT_TRUE(thing.ReadFromStream(on));
    EXPECT_EQ(thing.m_Width, 4);
    ASSERT_EQ(on.GetIdTable().GetReferenced().size(), 2u);
    EXPECT_EQ(on.GetIdTable().GetReferenced()[1], 16u);  // octal 020
    // Identifier 16 is named by the list, so the object whose Object ID line reads 0x10 is
    // registered; in the test above, identifier 1 was not listed and was not registered.
    EXPECT_EQ(on.GetIdTable().Lookup(0x10), &thing);
}

// The first text names a position far past its end; the second has a count of two billion with no
// entries and no closing brace. The test expects the object itself to read in both cases.
TEST(ObjectIdTable, LyingListPositionAndCountAreHarmless) {
    const char* texts[] = {
        "CTestThing\r\n{\r\nReferenced Object List Location=0xFFFFFF00\r\nWidth=4\r\n}\r\n",
        "CTestThing\r\n{\r\nReferenced Object List Location=0x3F\r\nWidth=4\r\n}\r\nReferenced Objects\r\n{\r\n"
        "2000000000\r\n",
    };
    for (const char* text : texts) {
        CObjectFileStream on;
        on.Attach(text, CObjectFileStream::kRead, false);
        CTestThing thing;
        EXPECT_TRUE(thing.ReadFromStream(on)) << text;
        EXPECT_EQ(thing.m_Width, 4) << text;
    }
}

// A leading 0x reads as hex (0x1F is 31), a leading 0 as octal (017 is 15), other digits as
// decimal, and unparsable or empty text gives 0.
TEST(ObjectIdTable, AutoBaseNumbers) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    const Case cases[] = {{"0x1F", 31}, {"017", 15}, {"42", 42}, {"junk", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(ParseAutoBase(c.text), c.value) << c.text;
}

}  // namespace
