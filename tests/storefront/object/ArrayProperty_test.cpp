// Array properties: capacity rules, insertion and removal, copies and the "Array" text block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectTestClasses.h"
#include "storefront/object/CArrayProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CStringProperty.h"
#include "storefront/object/ObjectFatal.h"

namespace {

// An integer array with a capacity word and a text array without one.
class CTestLists : public CObject {
    OM_DECLARE_CLASS(CTestLists)
public:
    // The tests below rely on a fresh object starting with both counts at 0 and no element
    // storage, so that the first SetCount has to allocate.
    CTestLists() { InitPropertyDefaults(); }
    ~CTestLists() override { DestroyProperties(); }
    static void Declare(CClassInfo* info);

    // The element buffer holds m_IdCount live elements inside room for m_IdCapacity; the capacity
    // tests read m_IdCapacity directly to check how storage grows and shrinks.
    int32_t* m_Ids = nullptr;
    uint32_t m_IdCount = 0;
    uint32_t m_IdCapacity = 0;
    // No capacity word goes with this array; its declaration passes 0 where the ID array passes
    // the capacity field.
    CRefString* m_Lines = nullptr;
    uint32_t m_LineCount = 0;
};

void CTestLists::Declare(CClassInfo* info) {
    // The tests expect every element this property creates to read back as 7, whether it comes
    // from SetCount growth or from an Item Count above the listed elements.
    info->AddProperty(new CArrayProperty(
        "ApplicationID List", OM_FIELD(CTestLists, m_IdCount), 0, OM_FIELD(CTestLists, m_IdCapacity), 0,
        OM_FIELD(CTestLists, m_Ids), 0, OM_FIELD_OFFSET(CTestLists, m_Ids), 16, 0, "m_Ids", false,
        new CIntProperty("ApplicationID", 0, 4, 0, 1, 7, nullptr, 0, 0), 1, nullptr));
    auto* lines = new CArrayProperty("Lines", OM_FIELD(CTestLists, m_LineCount), 0, 0, 0, 0,
                                     OM_FIELD(CTestLists, m_Lines), 0, OM_FIELD_OFFSET(CTestLists, m_Lines), 12, 0,
                                     "m_Lines", true,
                                     new CStringProperty("Line", 0, sizeof(CRefString), 0, 1, "none", nullptr), 1,
                                     nullptr);
    // Turning off save-always means an empty Lines array leaves no text at all, while the ID array
    // keeps the default and still writes an empty block.
    lines->SetSaveAlways(false);
    info->AddProperty(lines);
}

// The lookup is by the declared name, so it must match the string in Declare exactly; the cast
// assumes the property found is an array property.
const CArrayProperty* Ids() {
    return static_cast<const CArrayProperty*>(
        CTestLists::GetStaticClassInfo()->FindProperty(CRefString("ApplicationID List"), nullptr));
}

const CArrayProperty* Lines() {
    return static_cast<const CArrayProperty*>(
        CTestLists::GetStaticClassInfo()->FindProperty(CRefString("Lines"), nullptr));
}

// Copies only the first m_IdCount elements; with a count of 0 the range is empty and the buffer is
// never read.
std::vector<int32_t> IdsOf(const CTestLists& t) { return std::vector<int32_t>(t.m_Ids, t.m_Ids + t.m_IdCount); }

std::string TextOf(CObject& object) {
    std::string out;
    object.RenderText(out, 0);
    return out;
}

// Returns false when Attach refuses the text, and otherwise whatever ReadFromStream reports.
bool ReadText(CObject& object, const std::string& text) {
    CObjectFileStream stream;
    if (!stream.Attach(text, CObjectFileStream::kRead, true)) return false;
    return object.ReadFromStream(stream);
}

}  // namespace

// Declare is passed here, so the class info holds the two array properties that Ids() and Lines()
// look up.
OM_IMPLEMENT_CLASS(CTestLists, CObject, 1.0f, &CTestLists::Declare)

TEST(ArrayProperty, CapacityRules) {
    struct Step {
        uint32_t count;
        bool keepExact;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        uint32_t expectedCapacity;
    };
    // Worked numbers: from empty, a count of 1 gets capacity 2 and a count of 2 still fits; 3 gets
    // 6, twice the count; an exact 10 grown to 11 gets 22. Shrinking 100 to 7 keeps 100 because 7
    // is not below 100/16 = 6.25, while 5 is below it and cuts the capacity to exactly 5.
    // Shrinking 20 to 0 keeps 20.
    const Case cases[] = {
        {"first append from empty", {{1, false}}, 2},
        {"second append fits", {{1, false}, {2, false}}, 2},
        {"third append doubles the count", {{1, false}, {2, false}, {3, false}}, 6},
        {"10 grows to 11", {{10, true}, {11, false}}, 22},
        {"100 shrinks to 7, not below a sixteenth", {{100, true}, {7, false}}, 100},
        {"100 shrinks to 5", {{100, true}, {5, false}}, 5},
        {"20 shrinks to 0, capacity under 21", {{20, true}, {0, false}}, 20},
        {"kept exact", {{1, false}, {9, true}}, 9},
    };
    for (const Case& c : cases) {
        CTestLists t;
        // Position -1 adds or drops at the tail; keepExact asks for a capacity equal to the count
        // instead of the growth rule.
        for (const Step& s : c.steps) ASSERT_TRUE(Ids()->SetCount(&t, s.count, -1, s.keepExact)) << c.name;
        EXPECT_EQ(t.m_IdCapacity, c.expectedCapacity) << c.name;
        EXPECT_EQ(t.m_IdCount, c.steps.back().count) << c.name;
        // Shrinking keeps the leading elements, and those came from growth, so every remaining
        // element must still be the default 7.
        for (uint32_t i = 0; i < t.m_IdCount; ++i) EXPECT_EQ(t.m_Ids[i], 7) << c.name << " element " << i;
    }
}

TEST(ArrayProperty, InsertAndRemoveAtPosition) {
    struct Case {
        const char* name;
        uint32_t count;
        int32_t position;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {"insert two at 1 (reallocates)", 7, 1, {0, 7, 7, 1, 2, 3, 4}},
        {"insert one at 0 (in place)", 6, 0, {7, 0, 1, 2, 3, 4}},
        {"append at the tail", 6, -1, {0, 1, 2, 3, 4, 7}},
        {"remove two at 1", 3, 1, {0, 3, 4}},
        {"remove the tail", 2, -1, {0, 1}},
        {"position past the end is the tail", 3, 99, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        CTestLists t;
        // These three calls end with 5 elements and capacity 6: the exact resize to 6 sets the
        // capacity, and dropping back to 5 keeps it because 5 is not below 6/16.
        ASSERT_TRUE(Ids()->SetCount(&t, 5, -1, false)) << c.name;
        ASSERT_TRUE(Ids()->SetCount(&t, 6, -1, true)) << c.name;  // capacity 6
        ASSERT_TRUE(Ids()->SetCount(&t, 5, -1, false)) << c.name;
        for (int32_t i = 0; i < 5; ++i) t.m_Ids[i] = i;
        // The change is applied at c.position: growing inserts default elements there, and
        // shrinking removes elements starting there. Count 7 exceeds capacity 6 and forces a
        // reallocation; count 6 fits in place; a position of 99 behaves like -1.
        ASSERT_TRUE(Ids()->SetCount(&t, c.count, c.position, false)) << c.name;
        EXPECT_EQ(IdsOf(t), c.expected) << c.name;
    }
}

TEST(ArrayProperty, TextElementsSurviveMovesAndCopies) {
    CTestLists a;
    const CArrayProperty* lines = Lines();
    // Each pass inserts one element at position 0, so the buffer is regrown many times and index i
    // ends up holding "line (39-i)".
    for (uint32_t i = 0; i < 40; ++i) {
        ASSERT_TRUE(lines->SetCount(&a, i + 1, 0, false));
        a.m_Lines[0].Format("line %u", i);
    }
    ASSERT_TRUE(lines->SetCount(&a, 3, 1, false));
    EXPECT_STREQ(a.m_Lines[0].c_str(), "line 39");
    EXPECT_STREQ(a.m_Lines[1].c_str(), "line 1");
    EXPECT_STREQ(a.m_Lines[2].c_str(), "line 0");

    CTestLists b;
    EXPECT_FALSE(lines->ValuesEqual(&a, &b, nullptr));
    // The first argument is the destination: b receives a's elements.
    lines->CopyValue(&b, &a, nullptr);
    EXPECT_TRUE(lines->ValuesEqual(&a, &b, nullptr));
    // Assigning to one of b's elements must leave a's element unchanged, so after the copy b's
    // elements can be changed on their own.
    b.m_Lines[2] = "changed";
    EXPECT_FALSE(lines->ValuesEqual(&a, &b, nullptr));
    EXPECT_STREQ(a.m_Lines[2].c_str(), "line 0");
}

TEST(ArrayProperty, WritesTheArrayBlock) {
    CTestLists t;
    ASSERT_TRUE(Ids()->SetCount(&t, 2));
    t.m_Ids[0] = 12;
    t.m_Ids[1] = -4;
    // Each nesting level adds one tab, and every line ends in CR LF. The array writes its name
    // with the value "Array", then a braced block that opens with "Item Count" and has one element
    // line per item.
    EXPECT_EQ(TextOf(t),
              "CTestLists\r\n{\r\n\tApplicationID List=Array\r\n\t{\r\n\t\tItem Count=2\r\n"
              "\t\tApplicationID=12\r\n\t\tApplicationID=-4\r\n\t}\r\n}\r\n");

    ASSERT_TRUE(Lines()->SetCount(&t, 1));
    t.m_Lines[0] = "hello";
    CTestLists back;
    // The round trip has to restore both the ID array and the single string element from the
    // rendered text.
    ASSERT_TRUE(ReadText(back, TextOf(t)));
    EXPECT_EQ(IdsOf(back), (std::vector<int32_t>{12, -4}));
    ASSERT_EQ(back.m_LineCount, 1u);
    EXPECT_STREQ(back.m_Lines[0].c_str(), "hello");
}

TEST(ArrayProperty, ReadsTextForms) {
    struct Case {
        const char* name;
        const char* body;
        std::vector<int32_t> expected;
    };
    // In the first case, Item Count 3 with two listed values gives {1, 2, 7}. In the third, an
    // "Array Count=2" line that comes after the only element still makes the count 2, so the tail
    // gets the default 7. A block-less "Name=value" entry appends one element each time it
    // appears.
    const Case cases[] = {
        {"count above the lines gives defaulted elements",
         "ApplicationID List=Array\n{\nItem Count=3\nApplicationID=1\nApplicationID=2\n}\n", {1, 2, 7}},
        {"lines beyond the count append", "ApplicationID List=Array\n{\nItem Count=1\nApplicationID=1\nApplicationID=2\n}\n",
         {1, 2}},
        {"no count line", "ApplicationID List=Array\n{\nApplicationID=5\nArray Count=2\n}\n", {5, 7}},
        {"foreign lines inside are ignored", "ApplicationID List=Array\n{\nOther=3\nApplicationID=9\n}\n", {9}},
        {"nested braces are passed over", "ApplicationID List=Array\n{\n{\n}\nApplicationID=4\n}\n", {4}},
        {"entries without a block append", "ApplicationID List=5\nApplicationID List=6\n", {5, 6}},
        {"negative count is empty", "ApplicationID List=Array\n{\nItem Count=-3\n}\n", {}},
    };
    for (const Case& c : cases) {
        CTestLists t;
        // Every body is wrapped in the class block, the same form RenderText writes.
        ASSERT_TRUE(ReadText(t, std::string("CTestLists\n{\n") + c.body + "}\n")) << c.name;
        EXPECT_EQ(IdsOf(t), c.expected) << c.name;
    }
}

namespace {

std::string g_fatalCaption;
// A null caption is stored as an empty string, so the comparison below never reads a null pointer.
void CatchFatal(const char* caption, const char*) { g_fatalCaption = caption ? caption : ""; }

}  // namespace

// A count the rest of the file can hold is still cut to the bound; one it cannot hold is damaged
// data and fatal (it made a library form with 99999999 hang for minutes).
TEST(ArrayProperty, HugeCountFromAFileIsBoundedOrFatal) {
    CTestLists held;
    // The text gets 2 * (kMaxFileCount + 10) bytes of trailing spaces, so a count 5 above the
    // bound still fits in what remains of the file.
    const std::string room(2 * (CArrayProperty::kMaxFileCount + 10), ' ');
    ASSERT_TRUE(ReadText(held, "CTestLists\n{\nApplicationID List=Array\n{\nItem Count=" +
                                   std::to_string(CArrayProperty::kMaxFileCount + 5) + "\n}\n}\n" + room));
    EXPECT_EQ(held.m_IdCount, CArrayProperty::kMaxFileCount);

    g_fatalCaption.clear();
    // The hook records the fatal caption in place of the default fatal handling. It is cleared
    // right after the read so later tests do not use it.
    SetObjectFatalHook(&CatchFatal);
    CTestLists t;
    (void)ReadText(t, "CTestLists\n{\nApplicationID List=Array\n{\nItem Count=2000000000\n}\n}\n");
    SetObjectFatalHook(nullptr);
    EXPECT_EQ(g_fatalCaption, "Invalid array count");
    // After the fatal count the array must still be empty, not partly allocated.
    EXPECT_EQ(t.m_IdCount, 0u);
}

TEST(ArrayProperty, EmptyArrayIsWrittenOnlyWhenAlwaysSaved) {
    CTestLists t;
    const std::string text = TextOf(t);
    EXPECT_NE(text.find("ApplicationID List=Array"), std::string::npos);
    EXPECT_NE(text.find("Item Count=0"), std::string::npos);
    // Lines is missing from the text because save-always was switched off for it in Declare, even
    // though the empty ID array still writes "Item Count=0".
    EXPECT_EQ(text.find("Lines"), std::string::npos);
}
