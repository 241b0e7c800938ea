// Arrays of objects by value: capacity, positions, the "Array" text block and the binary form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/storefront/object/ObjectTestClasses.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObjectArrayProperty.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/ObjectFatal.h"

namespace {

// Finds the array property of CTestChoices by its name; the cast relies on it being an object
// array property.
const CObjectArrayProperty& Choices() {
    return *static_cast<const CObjectArrayProperty*>(
        CTestChoices::GetStaticClassInfo()->FindProperty(CRefString("Choice List"), nullptr));
}

// Collects the B field of each element in order, to see which elements survived a resize.
std::vector<int32_t> BValues(const CTestChoices& choices) {
    std::vector<int32_t> values;
    for (uint32_t i = 0; i < choices.m_ItemCount; ++i) values.push_back(choices.m_Items[i].m_B);
    return values;
}

// Gives element i the value 10 + i, so the next step shows where each old element went.
void Number(CTestChoices& choices) {
    for (uint32_t i = 0; i < choices.m_ItemCount; ++i) choices.m_Items[i].m_B = static_cast<int32_t>(10 + i);
}

// Writes the text to a scratch file and builds the object from it. The cast relies on the text
// naming CTestChoices.
std::unique_ptr<CTestChoices> ReadChoices(const std::string& text) {
    const std::string path = ScratchFolder("object_array") + "/choices.txt";
    WriteFileBytes(path, text);
    return std::unique_ptr<CTestChoices>(
        static_cast<CTestChoices*>(CreateObjectFromFile(path.c_str(), 0, false, nullptr)));
}

}  // namespace

// Traced: one element gives capacity 2, and a second fits. Three grow it to 6, twice the count.
// Four at position 0 add one default element in front of 10, 11, 12. Two at position 1 remove the
// two elements there, leaving 10 and 13. Zero empties the array, but the capacity stays 6.
TEST(ObjectArrayProperty, CapacityGrowsOnlyAndElementsKeepTheirValues) {
    CTestChoices choices;
    const CObjectArrayProperty& array = Choices();
    struct Step {
        const char* name;
        uint32_t n;
        int32_t position;
        uint32_t capacity;
        std::vector<int32_t> values;  // after the step; new elements have B = 2
    };
    const Step steps[] = {
        {"first element", 1, -1, 2, {2}},
        {"within capacity", 2, -1, 2, {10, 2}},
        {"grows to twice", 3, -1, 6, {10, 11, 2}},
        {"insert at the front", 4, 0, 6, {2, 10, 11, 12}},
        {"remove two at 1", 2, 1, 6, {10, 13}},
        {"never shrinks", 0, -1, 6, {}},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(array.SetCount(&choices, s.n, s.position)) << s.name;
        EXPECT_EQ(choices.m_ItemCapacity, s.capacity) << s.name;
        EXPECT_EQ(BValues(choices), s.values) << s.name;
        Number(choices);
    }
}

TEST(ObjectArrayProperty, WritesAndReadsTheArrayBlock) {
    CTestChoices choices;
    ASSERT_TRUE(Choices().SetCount(&choices, 2));
    choices.m_Items[0].m_A = 5;
    choices.m_Items[1].m_B = 7;
    // m_Count is a plain field written after the array block, so its line checks that the block
    // ends where it should.
    choices.m_Count = 4;
    std::string text;
    choices.RenderText(text, 0);
    // The text form puts the count first, then each element as "Array Item=" with its class name
    // and a nested block. Lines end in CRLF, and each level adds a tab. Fields left at their
    // defaults (B=2, A=1) are written too.
    EXPECT_EQ(text,
              "CTestChoices\r\n{\r\n\tChoice List=Array\r\n\t{\r\n\t\tArray Count=2\r\n"
              "\t\tArray Item=CTestLeft\r\n\t\t{\r\n\t\t\tA=5\r\n\t\t\tB=2\r\n\t\t}\r\n"
              "\t\tArray Item=CTestLeft\r\n\t\t{\r\n\t\t\tA=1\r\n\t\t\tB=7\r\n\t\t}\r\n"
              "\t}\r\n\tCount=4\r\n}\r\n");
    // Both the object read back from the text and a clone must equal the original.
    auto back = ReadChoices(text);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsEqual(&choices));

    std::unique_ptr<CObject> copy(choices.Clone(0, 0xFFFFFFFFu));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEqual(&choices));
}

// A count larger than the items given fills the rest with defaults (B=2), and items without a
// count are appended. A count beyond kMaxFileCount is cut to that bound, and a negative count
// leaves the array empty. In every case the Count field after the array still reads 6.
TEST(ObjectArrayProperty, ReadsCountsAndLooseItems) {
    struct Case {
        const char* name;
        const char* body;
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {"count of 3 with two items", "\t\tArray Count=3\r\n\t\tArray Item=CTestLeft\r\n\t\t{\r\n\t\t\tB=8\r\n\t\t}\r\n"
                                       "\t\tArray Item=CTestLeft\r\n\t\t{\r\n\t\t\tB=9\r\n\t\t}\r\n", {8, 9, 2}},
        {"items without a count append", "\t\tArray Item=CTestLeft\r\n\t\t{\r\n\t\t\tB=4\r\n\t\t}\r\n", {4}},
        {"a count the file can hold but past the bound is cut", "\t\tArray Count=99999\r\n",
         std::vector<int32_t>(CObjectArrayProperty::kMaxFileCount, 2)},
        {"negative count", "\t\tArray Count=-4\r\n", {}},
    };
    // Room after the array for every count above: lines the reader passes over.
    const std::string padding = "\tPadding=" + std::string(200000, 'p') + "\r\n";
    for (const Case& c : cases) {
        auto choices = ReadChoices(std::string("CTestChoices\r\n{\r\n\tChoice List=Array\r\n\t{\r\n") + c.body +
                                   "\t}\r\n\tCount=6\r\n" + padding + "}\r\n");
        ASSERT_NE(choices, nullptr) << c.name;
        EXPECT_EQ(BValues(*choices), c.values) << c.name;
        EXPECT_EQ(choices->m_Count, 6) << c.name;
    }
}

// Round-trips three numbered elements through the binary form. Then every prefix, taken in steps
// of 7 bytes, must be rejected.
TEST(ObjectArrayProperty, BinaryForm) {
    CTestChoices choices;
    ASSERT_TRUE(Choices().SetCount(&choices, 3));
    Number(choices);
    CObjectFileStream out;
    out.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
    choices.WriteBinary(out);
    const std::string bytes = out.GetBytes();
    CTestChoices back;
    CObjectFileStream in;
    in.Attach(bytes, CObjectFileStream::kRead, true);
    ASSERT_TRUE(back.ReadBinary(in));
    EXPECT_EQ(BValues(back), (std::vector<int32_t>{10, 11, 12}));
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        CTestChoices damaged;
        CObjectFileStream part;
        part.Attach(bytes.substr(0, cut), CObjectFileStream::kRead, true);
        EXPECT_FALSE(damaged.ReadBinary(part)) << "cut at " << cut;
    }
}

namespace {

std::string g_fatalCaption;
// Records the caption of a fatal error instead of ending the process, so the test can check which
// fatal error, if any, was raised.
void CatchFatal(const char* caption, const char*) { g_fatalCaption = caption ? caption : ""; }

}  // namespace

// A count no file of this length could hold is damaged data: fatal at once, as a wrong class name
// is, rather than tens of thousands of empty elements that take minutes to lay out.
TEST(ObjectArrayProperty, ACountTheFileCannotHoldIsFatal) {
    // The cases sit on either side of the limit: 16 one-character lines fit in the bytes after the
    // count line, 17 do not.
    const struct {
        const char* name;
        const char* count;
        bool fatal;
    } cases[] = {
        {"99999999", "99999999", true},
        {"one past what the bytes left can hold", "17", true},
        {"as many as the bytes left can hold", "16", false},
        {"largest int", "2147483647", true},
    };
    for (const auto& c : cases) {
        g_fatalCaption.clear();
        // The hook is set only around the read, so other tests keep the normal fatal behaviour.
        SetObjectFatalHook(&CatchFatal);
        // 32 bytes follow the count line (17 of the array's end and the object's, 15 blanks), so at
        // most 16 one-character lines fit.
        auto choices = ReadChoices(std::string("CTestChoices\r\n{\r\n\tChoice List=Array\r\n\t{\r\n\t\tArray Count=") +
                                   c.count + "\r\n\t}\r\n\tCount=6\r\n}\r\n" + std::string(15, ' '));
        SetObjectFatalHook(nullptr);
        // An accepted count leaves the caption empty.
        EXPECT_EQ(g_fatalCaption, c.fatal ? "Invalid array count" : "") << c.name;
        if (!c.fatal) {
            ASSERT_NE(choices, nullptr) << c.name;
            // A count the file can hold is kept as given, creating 16 elements.
            EXPECT_EQ(choices->m_ItemCount, 16u) << c.name;
        }
    }
}
