// Object-pointer fields: the text entry and its class checks, inline pointees, the binary and
// bit-packed forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/storefront/object/ObjectTestClasses.h"
#include "storefront/object/CBitReader.h"
#include "storefront/object/CBitWriter.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/ObjectFatal.h"

namespace {

// The last fatal report, as caption and text joined by ": "; cases search it for substrings.
std::string g_fatal;
void CatchFatal(const char* caption, const char* text) { g_fatal = std::string(caption) + ": " + text; }

// Catches fatal reports for one test.
struct FatalCatcher {
    // Clearing first keeps a report from an earlier case from matching this one.
    FatalCatcher() {
        g_fatal.clear();
        SetObjectFatalHook(&CatchFatal);
    }
    // Hands nullptr to the hook setter as each case ends, so later tests run with no hook
    // installed.
    ~FatalCatcher() { SetObjectFatalHook(nullptr); }
};

// Count=3 follows the body so each test can check that reading the body's block stops at its own
// closing brace and leaves the next line to the holder. ScratchFolder wipes the folder on each
// call, so every case writes to an empty folder.
std::unique_ptr<CTestHolder> ReadHolder(const std::string& body) {
    const std::string path = ScratchFolder("pointer") + "/holder.txt";
    WriteFileBytes(path, "CTestHolder\r\n{\r\n" + body + "\tCount=3\r\n}\r\n");
    return std::unique_ptr<CTestHolder>(static_cast<CTestHolder*>(CreateObjectFromFile(path.c_str(), 0, false, nullptr)));
}

std::string TextOf(CObject& object) {
    std::string text;
    object.RenderText(text, 0);
    return text;
}

}  // namespace

// The expected A values follow from each block: 5 and 8 are set in it, while the empty CTestRight
// block leaves A at 1, the value passed to CTestBase's "A" property in its declaration.
TEST(ObjectPointerProperty, ReadsTheNamedClassWithItsBlock) {
    struct Case {
        const char* name;
        const char* body;
        const char* expectedClass;  // null: no object
        int32_t a;
    };
    const Case cases[] = {
        {"derived class", "\tEnter Action=CTestLeft\r\n\t{\r\n\t\tA=5\r\n\t\tB=6\r\n\t}\r\n", "CTestLeft", 5},
        {"the required class itself", "\tEnter Action=CTestBase\r\n\t{\r\n\t\tA=8\r\n\t}\r\n", "CTestBase", 8},
        {"without the C", "\tEnter Action=TestRight\r\n\t{\r\n\t}\r\n", "CTestRight", 1},
        {"empty text", "\tEnter Action=\r\n", nullptr, 0},
    };
    for (const Case& c : cases) {
        auto holder = ReadHolder(c.body);
        ASSERT_NE(holder, nullptr) << c.name;
        // Empty text after the equals sign leaves the pointer null and reads no block.
        if (!c.expectedClass) {
            EXPECT_EQ(holder->m_Action, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(holder->m_Action, nullptr) << c.name;
        EXPECT_STREQ(holder->m_Action->GetClassInfo()->GetName(), c.expectedClass) << c.name;
        EXPECT_EQ(static_cast<CTestBase*>(holder->m_Action)->m_A, c.a) << c.name;
        EXPECT_EQ(holder->m_Count, 3) << c.name << ": the line after the block is the holder's";
    }
}

// ReadEntry is called directly with a stream holding only the block. The second call passes the
// class name in lower case and expects the same object kept with B updated to 10, not a new one.
// The third call passes empty text and a null stream and expects the pointer cleared.
TEST(ObjectPointerProperty, SameClassKeepsTheObjectAndEmptyTextDeletesIt) {
    CTestHolder holder;
    CObjectFileStream stream;
    stream.Attach("\t{\r\n\t\tB=9\r\n\t}\r\n", CObjectFileStream::kRead, true);
    const CProperty* action = holder.GetClassInfo()->FindProperty(CRefString("Enter Action"), nullptr);
    action->ReadEntry(&holder, CRefString("Enter Action"), CRefString("CTestLeft"), &stream, -1);
    CObject* first = holder.m_Action;
    ASSERT_NE(first, nullptr);
    CObjectFileStream again;
    again.Attach("\t{\r\n\t\tB=10\r\n\t}\r\n", CObjectFileStream::kRead, true);
    action->ReadEntry(&holder, CRefString("Enter Action"), CRefString("ctestleft"), &again, -1);
    EXPECT_EQ(holder.m_Action, first);
    EXPECT_EQ(static_cast<CTestLeft*>(first)->m_B, 10);
    action->ReadEntry(&holder, CRefString("Enter Action"), CRefString(), nullptr, -1);
    EXPECT_EQ(holder.m_Action, nullptr);
}

// Each case reads through ReadHolder and looks for its message in the captured report. The last
// case nests a wrong class inside "Child Control", and the report is expected to name the file and
// that property.
TEST(ObjectPointerProperty, ClassErrorsNameTheNestedFile) {
    struct Case {
        const char* name;
        const char* body;
        const char* message;
    };
    const Case cases[] = {
        {"unknown class", "\tEnter Action=CNoSuchThing\r\n\t{\r\n\t}\r\n",
         "Invalid class type: Tried to use an unknown class \"CNoSuchThing\" for a \"Enter Action\" (CTestBase)."},
        {"wrong class", "\tEnter Action=CTestThing\r\n\t{\r\n\t}\r\n",
         "Invalid class type: Tried to use a CTestThing for a Enter Action when a CTestBase is expected."},
        {"abstract class", "\tEnter Action=CTestAbstractBase\r\n\t{\r\n\t}\r\n",
         "Invalid class type: Tried to use the abstract class \"CTestAbstractBase\" for a \"Enter Action\" (CTestBase)."},
        {"nested file name", "\tChild Control=CTestHolder\r\n\t{\r\n\t\tEnter Action=CTestThing\r\n\t}\r\n",
         "holder.txt:Child Control\""},
    };
    for (const Case& c : cases) {
        FatalCatcher catcher;
        // The returned holder is dropped at once; only the fatal report is checked.
        ReadHolder(c.body);
        EXPECT_NE(g_fatal.find(c.message), std::string::npos) << c.name << ": " << g_fatal;
    }
}

// The class line and a tab-indented block are written one level deeper than the holder's own
// entries; the text is then written to a file and read back through CreateObjectFromFile for a
// full round trip.
TEST(ObjectPointerProperty, WritesTheClassLineAndBlock) {
    CTestHolder holder;
    auto* left = new CTestLeft();
    left->m_A = 4;
    left->m_B = 2;
    holder.m_Action = left;
    const std::string text = TextOf(holder);
    EXPECT_NE(text.find("\tEnter Action=CTestLeft\r\n\t{\r\n\t\tA=4\r\n\t\tB=2\r\n\t}\r\n"), std::string::npos) << text;
    const std::string path = ScratchFolder("pointer_write") + "/holder.txt";
    WriteFileBytes(path, text);
    std::unique_ptr<CObject> back(CreateObjectFromFile(path.c_str(), 0, false, nullptr));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsEqual(&holder));
}

// "Border" is declared with SetWithHeader(false), so the test expects its fields at the holder's
// own indent level with no "Border" line or block, and expects reading to route them back into a
// new border object while Count still reaches the holder.
TEST(ObjectPointerProperty, InlinePointeeReadsBackFromItsOwnEntries) {
    CTestHolder holder;
    auto* border = new CTestThing();
    border->m_Width = 7;
    border->m_Title = "edge";
    holder.m_Border = border;
    holder.m_Count = 3;
    const std::string text = TextOf(holder);
    EXPECT_NE(text.find("\tWidth=7\r\n\tTitle=edge\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Border"), std::string::npos) << text;
    const std::string path = ScratchFolder("pointer_inline") + "/holder.txt";
    WriteFileBytes(path, text);
    std::unique_ptr<CTestHolder> back(static_cast<CTestHolder*>(CreateObjectFromFile(path.c_str(), 0, false, nullptr)));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->m_Border, nullptr);
    EXPECT_EQ(static_cast<CTestThing*>(back->m_Border)->m_Width, 7);
    EXPECT_STREQ(static_cast<CTestThing*>(back->m_Border)->m_Title.c_str(), "edge");
    EXPECT_EQ(back->m_Count, 3);
}

// The class name is expected as a 4-byte little-endian length (10) followed by its 10 characters.
// Both replacement names are also 10 characters, so the length prefix stays valid and only the
// class check can fail the read.
TEST(ObjectPointerProperty, BinaryForm) {
    CTestHolder holder;
    auto* right = new CTestRight();
    right->m_C = 11;
    holder.m_Action = right;
    CObjectFileStream out;
    out.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
    holder.WriteBinary(out);
    const std::string bytes = out.GetBytes();
    EXPECT_NE(bytes.find(std::string("\x0A\x00\x00\x00" "CTestRight", 14)), std::string::npos);

    CTestHolder back;
    CObjectFileStream in;
    in.Attach(bytes, CObjectFileStream::kRead, true);
    ASSERT_TRUE(back.ReadBinary(in));
    EXPECT_TRUE(back.IsEqual(&holder));

    struct Case {
        const char* name;
        const char* replacement;
    };
    const Case cases[] = {{"unknown class", "CNoneThere"}, {"class of another kind", "CTestThing"}};
    for (const Case& c : cases) {
        std::string damaged = bytes;
        damaged.replace(damaged.find("CTestRight"), 10, c.replacement);
        CTestHolder other;
        CObjectFileStream damagedIn;
        damagedIn.Attach(damaged, CObjectFileStream::kRead, true);
        EXPECT_FALSE(other.ReadBinary(damagedIn)) << c.name;
    }
}

// The first round trip writes against a null reference; the second writes against the object just
// read.
TEST(ObjectPointerProperty, BitPackedForm) {
    CTestHolder holder;
    auto* left = new CTestLeft();
    left->m_B = 21;
    holder.m_Action = left;
    CBitWriter writer;
    holder.WriteNet(writer, nullptr);
    CTestHolder back;
    CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
    ASSERT_TRUE(back.ReadNet(reader));
    EXPECT_TRUE(back.IsEqual(&holder));

    // Against a reference of the same class only the changed field goes over.
    static_cast<CTestLeft*>(holder.m_Action)->m_B = 22;
    CBitWriter delta;
    holder.WriteNet(delta, &back);
    CBitReader deltaReader(nullptr, delta.GetBytes(), delta.GetLength());
    CObject* kept = back.m_Action;
    ASSERT_TRUE(back.ReadNet(deltaReader));
    // With a reference of the same class, the reader is expected to keep the object it already has
    // and change only B in it.
    EXPECT_EQ(back.m_Action, kept);
    EXPECT_EQ(static_cast<CTestLeft*>(back.m_Action)->m_B, 22);

    // A class outside the field's kind fails the message.
    CTestHolder wrong;
    // Writing does not check the field's required class; the test expects only the reader to
    // refuse it.
    wrong.m_Action = new CTestThing();
    CBitWriter bad;
    wrong.WriteNet(bad, nullptr);
    CTestHolder target;
    CBitReader badReader(nullptr, bad.GetBytes(), bad.GetLength());
    EXPECT_FALSE(target.ReadNet(badReader));
}

// Each level adds one holder in "Child Control", so depth counts the children under top; reading
// is expected to succeed only while depth < kMaxObjectDepth.
TEST(ObjectPointerProperty, DeeplyNestedBitMessagesFail) {
    // A chain of children, each of the holder's own class: within the limit it reads, past it the
    // message fails.
    for (const uint32_t depth : {CBitReader::kMaxObjectDepth - 1, CBitReader::kMaxObjectDepth + 5}) {
        CTestHolder top;
        CTestHolder* at = &top;
        for (uint32_t i = 0; i < depth; ++i) {
            auto* child = new CTestHolder();
            at->m_Child = child;
            at = child;
        }
        CBitWriter writer;
        top.WriteNet(writer, nullptr);
        CTestHolder back;
        CBitReader reader(nullptr, writer.GetBytes(), writer.GetLength());
        EXPECT_EQ(back.ReadNet(reader), depth < CBitReader::kMaxObjectDepth) << depth;
    }
}
