// Object text files: canonical writing, the save rule, and the forms the reader accepts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/storefront/object/ObjectTestClasses.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CProperty.h"
#include "storefront/object/ObjectFatal.h"

namespace fs = std::filesystem;

namespace {

// Puts a file's modification time in the past, so that a rewrite shows.
void AgeFile(const std::string& path) {
    // Moves the time 48 hours back, so that a later write by the loader shows as a changed time
    // and not only as changed bytes.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(48));
}

// Writes the bytes to a scratch file and loads it with the third argument false, while the tests
// that check rewriting pass true; ok reports whether an object came back, and the unique_ptr takes
// ownership of it.
std::unique_ptr<CObject> ReadText(const std::string& bytes, bool* ok = nullptr) {
    const std::string path = ScratchFolder("read") + "/object.txt";
    WriteFileBytes(path, bytes);
    CObject* object = CreateObjectFromFile(path.c_str(), 0, false, nullptr);
    if (ok) *ok = object != nullptr;
    return std::unique_ptr<CObject>(object);
}

// Copies each golden file to scratch, ages it, then loads it with rewriting allowed; the canonical
// render must equal the file byte for byte, and the file's time and bytes must stay as they were,
// so a file already in canonical form is never saved again.
TEST(ObjectText, GoldenFilesRoundTripAndAreLeftUntouched) {
    const char* goldens[] = {"widget.txt", "thing.txt", "sub.txt", "skin.txt"};
    for (const char* golden : goldens) {
        const std::string original = ReadFileBytes(InputPath(golden));
        const std::string path = ScratchFolder("golden") + "/" + golden;
        WriteFileBytes(path, original);
        AgeFile(path);
        const auto before = fs::last_write_time(path);
        // True as the third argument lets the loader save the file back when its text differs from
        // the canonical form.
        CObject* object = CreateObjectFromFile(path.c_str(), 0, true, nullptr);
        ASSERT_NE(object, nullptr) << golden;
        std::string rendered;
        object->RenderText(rendered, 0);
        EXPECT_EQ(rendered, original) << golden;
        // The file's time is compared as well as its bytes, because a rewrite of identical bytes
        // would still move the time.
        EXPECT_EQ(fs::last_write_time(path), before) << golden;
        EXPECT_EQ(ReadFileBytes(path), original) << golden;
        delete object;
    }
}

// Reads the golden widget without rewriting and checks every field: m_HeightCalls must be 1 after
// this single read, the text keeps an embedded newline and tab, and the bitmap comes back as a
// plain char pointer.
TEST(ObjectText, GoldenValuesAreRead) {
    CObject* object = CreateObjectFromFile(InputPath("widget.txt").c_str(), 0, false, nullptr);
    ASSERT_NE(object, nullptr);
    auto* widget = static_cast<CTestWidget*>(object);
    EXPECT_EQ(widget->m_Width, 320);
    EXPECT_EQ(widget->m_Height, 84);
    EXPECT_EQ(widget->m_HeightCalls, 1);
    EXPECT_EQ(widget->m_AppId, 7);
    EXPECT_EQ(widget->m_Mode, 100);
    EXPECT_EQ(widget->m_Alpha, 0.75f);
    EXPECT_EQ(widget->m_Visible, 0);
    EXPECT_EQ(widget->m_LoadOptions, 1u);
    EXPECT_EQ(widget->m_Position[0], 10);
    EXPECT_EQ(widget->m_Position[1], -20);
    EXPECT_STREQ(widget->m_Text.c_str(), "First line\n\tindented line");
    EXPECT_STREQ(widget->m_Bitmap, "Art/Logo.tga");
    // Comment is not a member: it is found in the class's property tree and its value is taken
    // from the object's dynamic store, as a CRefString.
    CProperty* comment = widget->GetTreeProperties()->Find("Comment");
    auto* note = static_cast<CRefString*>(widget->GetDynamicValue(comment));
    ASSERT_NE(note, nullptr);
    EXPECT_STREQ(note->c_str(), "A note, kept");
    delete object;
}

// The same widget, written with other spacing, is loaded with rewriting allowed and must leave the
// scratch file identical to the canonical widget.txt.
TEST(ObjectText, OtherSpacingIsRewrittenCanonically) {
    const std::string path = ScratchFolder("loose") + "/widget.txt";
    WriteFileBytes(path, ReadFileBytes(InputPath("widget_loose.txt")));
    CObject* object = CreateObjectFromFile(path.c_str(), 0, true, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(InputPath("widget.txt")));
    delete object;
}

// Each text has one line the reader cannot use: a misspelled name, a line with no '=', or a block
// of an unknown class with a nested brace pair. The object still loads, but the file must keep its
// exact bytes, so one unknown line is enough to stop the canonical rewrite.
TEST(ObjectText, FileWithAnUnknownLineIsNotRewritten) {
    const char* texts[] = {
        "CTestThing\r\n{\r\n\tWidht=5\r\n}\r\n",
        "CTestThing\r\n{\r\nWidth=5\r\n\tno equals sign here\r\n}\r\n",
        "CTestThing\r\n{\r\nMystery=CSomething\r\n{\r\nInner=1\r\n{\r\n}\r\n}\r\nWidth=5\r\n}\r\n",
    };
    for (const char* text : texts) {
        const std::string path = ScratchFolder("unknown") + "/thing.txt";
        WriteFileBytes(path, text);
        CObject* object = CreateObjectFromFile(path.c_str(), 0, true, nullptr);
        ASSERT_NE(object, nullptr) << text;
        EXPECT_EQ(ReadFileBytes(path), text);
        delete object;
    }
}

// Each row gives a text, then the Width and Title expected after the read; 64 and "" are what a
// row gets when it does not set that field. A value is split at the first '=' only, so "x=y"
// survives. Its spaces are not trimmed. Dash lines and blank lines are skipped.
// "CTestThing::Width" names the class and the property. An Object ID line is ignored. An unknown
// nested block is skipped as a whole. Lone LF or CR ends a line. 123456 is clamped to 99999.
TEST(ObjectText, ReaderForms) {
    struct Case {
        const char* name;
        const char* text;
        int32_t width;
        const char* title;
    };
    const Case cases[] = {
        {"value keeps later equals signs", "CTestThing\r\n{\r\nTitle=x=y\r\n}\r\n", 64, "x=y"},
        {"empty value", "CTestThing\r\n{\r\nTitle=\r\nWidth=3\r\n}\r\n", 3, ""},
        {"blank value text kept", "CTestThing\r\n{\r\nTitle=  two  \r\n}\r\n", 64, "  two  "},
        {"separators and blank lines", "CTestThing\r\n\r\n{\r\n----------\r\n\r\nWidth=9\r\n-----------x\r\n}\r\n", 9,
         ""},
        {"class and property", "CTestThing\r\n{\r\nCTestThing::Width=77\r\n}\r\n", 77, ""},
        {"object identity lines", "CTestThing\r\n{\r\nObject ID=0x00000001\r\nWidth=8\r\n}\r\n", 8, ""},
        {"unknown block skipped",
         "CTestThing\r\n{\r\nGadget=CGadget\r\n{\r\nA=1\r\n{\r\n}\r\n}\r\nWidth=12\r\n}\r\n", 12, ""},
        {"lone LF and CR ends", "CTestThing\n{\rWidth=4\n}", 4, ""},
        {"clamped", "CTestThing\r\n{\r\nWidth=123456\r\n}\r\n", 99999, ""},
    };
    for (const Case& c : cases) {
        bool ok = false;
        auto object = ReadText(c.text, &ok);
        ASSERT_TRUE(ok) << c.name;
        // The cast is reached only after ok, since a failed read leaves a null object.
        auto* thing = static_cast<CTestThing*>(object.get());
        EXPECT_EQ(thing->m_Width, c.width) << c.name;
        EXPECT_STREQ(thing->m_Title.c_str(), c.title) << c.name;
    }
}

// Comment=kept stores a dynamic value, while "0" and an empty value store none. The lookup spells
// the name "COMMENT", so Find must match without regard to case. A=5 on the next line checks that
// reading goes on after the Comment line.
TEST(ObjectText, CommentIsStoredOnlyWithAText) {
    struct Case {
        const char* value;
        bool stored;
    };
    const Case cases[] = {{"kept", true}, {"0", false}, {"", false}};
    for (const Case& c : cases) {
        const std::string text = std::string("CTestBase\r\n{\r\nComment=") + c.value + "\r\nA=5\r\n}\r\n";
        auto object = ReadText(text);
        ASSERT_NE(object, nullptr) << c.value;
        // The lookup uses capitals on purpose: it passes only if the tree matches names without
        // regard to case.
        CProperty* comment = object->GetTreeProperties()->Find("COMMENT");
        EXPECT_EQ(object->HasDynamicValue(comment), c.stored) << c.value;
        EXPECT_EQ(static_cast<CTestBase*>(object.get())->m_A, 5) << c.value;
    }
}

// A "Dynamic Properties=n" line is followed by a braced block of dynamic values, except when n is
// 0, where no block follows. A class property such as A=9 inside the block is not applied, so m_A
// keeps 1. An unknown name inside is skipped and the next entry, Comment=x, is still read.
TEST(ObjectText, DynamicPropertiesBlock) {
    struct Case {
        const char* name;
        const char* text;
        const char* comment;  // null: no value stored
        int32_t a;
    };
    const Case cases[] = {
        {"counted block", "CTestBase\r\n{\r\nDynamic Properties=1\r\n{\r\n\r\nComment=hi\r\n}\r\nA=4\r\n}\r\n", "hi", 4},
        {"zero count", "CTestBase\r\n{\r\nDynamic Properties=0\r\nA=4\r\n}\r\n", nullptr, 4},
        {"class property inside", "CTestBase\r\n{\r\nDynamic Properties=1\r\n{\r\nA=9\r\n}\r\n}\r\n", nullptr, 1},
        {"unknown name inside", "CTestBase\r\n{\r\nDynamic Properties=2\r\n{\r\nWho=1\r\nComment=x\r\n}\r\nA=2\r\n}\r\n", "x",
         2},
    };
    for (const Case& c : cases) {
        auto object = ReadText(c.text);
        ASSERT_NE(object, nullptr) << c.name;
        CProperty* comment = object->GetTreeProperties()->Find("Comment");
        auto* value = static_cast<CRefString*>(object->GetDynamicValue(comment));
        if (c.comment) {
            ASSERT_NE(value, nullptr) << c.name;
            EXPECT_STREQ(value->c_str(), c.comment) << c.name;
        } else {
            EXPECT_EQ(value, nullptr) << c.name;
        }
        EXPECT_EQ(static_cast<CTestBase*>(object.get())->m_A, c.a) << c.name;
    }
}

// A second class line in place of the opening brace, or a file that ends after the class line,
// makes the read return no object without ending the process.
TEST(ObjectText, BrokenBlocksFailTheRead) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"class line unknown", "CTestThing\r\nCNothing\r\n{\r\n}\r\n"},
        {"nothing after the class", "CTestThing\r\n"},
    };
    for (const Case& c : cases) {
        bool ok = true;
        auto object = ReadText(c.text, &ok);
        EXPECT_FALSE(ok) << c.name;
    }
    // A class line naming the object's own class or an ancestor is fine.
    CTestSubWidget sub;
    CObjectFileStream stream;
    // The stream reads from the given text in memory; the sub-widget accepts a class line naming
    // CTestWidget, one of its ancestors, and reads Depth from the body.
    stream.Attach("CTestWidget\r\n{\r\nDepth=8\r\n}\r\n", CObjectFileStream::kRead, true);
    EXPECT_TRUE(sub.ReadFromStream(stream));
    EXPECT_EQ(sub.m_Depth, 8);
}

// ReadObjectBody with true stops as soon as a property it has already read appears again. In this
// way two objects take the groups "A=1, B=2" and "A=3, B=4" from one stream, and the closing brace
// is left for the caller.
TEST(ObjectText, BodyOnlyEndsBeforeTheFirstPropertyComesAgain) {
    CObjectFileStream stream;
    stream.Attach("A=1\r\nB=2\r\nA=3\r\nB=4\r\n}\r\n", CObjectFileStream::kRead, true);
    CTestLeft first, second;
    ASSERT_TRUE(first.ReadObjectBody(stream, true));
    ASSERT_TRUE(second.ReadObjectBody(stream, true));
    EXPECT_EQ(first.m_A, 1);
    EXPECT_EQ(first.m_B, 2);
    EXPECT_EQ(second.m_A, 3);
    EXPECT_EQ(second.m_B, 4);
    // The line after the second body must still be "}", which shows that neither body read
    // consumed it.
    CRefString rest;
    ASSERT_TRUE(stream.ReadLine(rest));
    EXPECT_STREQ(rest.c_str(), "}");
}

// A read-only target makes a default save fail and keep its old bytes. A missing folder fails even
// with kSkipWritableCheck, and nothing is created there. kSkipWritableCheck does overwrite the
// read-only file with the canonical defaults: a class line, a brace, one tab-indented line per
// property, and CRLF ends. kDirectWrite gives the same bytes.
TEST(ObjectText, SaveRefusesReadOnlyFilesAndMissingFolders) {
    const std::string folder = ScratchFolder("save");
    CTestThing thing;
    thing.ResetToDefaults();
    const std::string readOnly = folder + "/locked.txt";
    WriteFileBytes(readOnly, "old");
    ::chmod(readOnly.c_str(), 0444);
    EXPECT_FALSE(thing.SaveToFile(readOnly.c_str(), 0));
    EXPECT_EQ(ReadFileBytes(readOnly), "old");
    const std::string missing = folder + "/nowhere/thing.txt";
    EXPECT_FALSE(thing.SaveToFile(missing.c_str(), 0));
    EXPECT_FALSE(thing.SaveToFile(missing.c_str(), CObjectFileStream::kSkipWritableCheck));
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(thing.SaveToFile(readOnly.c_str(), CObjectFileStream::kSkipWritableCheck));
    EXPECT_EQ(ReadFileBytes(readOnly), "CTestThing\r\n{\r\n\tWidth=64\r\n\tTitle=\r\n\tScale=1\r\n}\r\n");
    const std::string fresh = folder + "/fresh.txt";
    EXPECT_TRUE(thing.SaveToFile(fresh.c_str(), CObjectFileStream::kDirectWrite));
    EXPECT_EQ(ReadFileBytes(fresh), ReadFileBytes(readOnly));
    // No temporary file is left beside the targets.
    size_t files = 0;
    // Only locked.txt and fresh.txt may remain, so a save must remove any temporary file it made.
    for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
}

// A failed load still resets the object, and Width goes from 5 back to its default of 64. After a
// successful load, the current object file reads as "Program.EXE" and not as the path just loaded.
// CreateObjectFromFile gives null for a missing file, even with rewriting allowed.
TEST(ObjectText, LoadFromMissingFileResetsToDefaults) {
    CTestThing thing;
    thing.m_Width = 5;
    EXPECT_FALSE(thing.LoadFromFile("no/such/file.txt", 0));
    EXPECT_EQ(thing.m_Width, 64);
    EXPECT_TRUE(thing.LoadFromFile(InputPath("thing.txt").c_str(), 0));
    EXPECT_EQ(thing.m_Width, 99999);
    EXPECT_STREQ(GetCurrentObjectFile().c_str(), "Program.EXE");
    EXPECT_EQ(CreateObjectFromFile("no/such/file.txt", 0, true, nullptr), nullptr);
}

// The tagged form writes each property as <Name>value</Name>, indented by a tab, inside tags named
// after the class. The '&' in the title is written as it is, with no escaping.
TEST(ObjectText, TaggedForm) {
    CTestThing thing;
    thing.ResetToDefaults();
    thing.m_Title = "T&T";
    CObjectFileStream stream;
    stream.Attach(std::string(), CObjectFileStream::kWrite, true);
    thing.WriteTagged(stream);
    EXPECT_EQ(stream.GetBytes(),
              "<CTestThing>\r\n\t<Width>64</Width>\r\n\t<Title>T&T</Title>\r\n\t<Scale>1</Scale>\r\n</CTestThing>\r\n");
}

// Four of the broken files fail the read and two still read. Every file must keep its exact bytes,
// and the third argument is false, so no save is asked for.
TEST(ObjectText, MalformedFilesFailSoftly) {
    struct Case {
        const char* file;
        bool reads;
    };
    const Case cases[] = {
        {"no_closing_brace.txt", false},       {"closing_brace_with_text.txt", false},
        {"no_opening_brace.txt", false},       {"wrong_class_line.txt", false},
        {"lying_list_location.txt", true},     {"huge_list_count.txt", true},
        {"unterminated_multi_line.txt", false},
    };
    // Copies only: a reader that wrongly saves must not reach the checked-in files.
    const std::string folder = ScratchFolder("malformed");
    for (const Case& c : cases) {
        const std::string before = ReadFileBytes(InputPath("malformed/") + c.file);
        const std::string path = folder + "/" + c.file;
        WriteFileBytes(path, before);
        CObject* object = CreateObjectFromFile(path.c_str(), 0, false, nullptr);
        EXPECT_EQ(object != nullptr, c.reads) << c.file;
        delete object;
        EXPECT_EQ(ReadFileBytes(path), before) << c.file;
    }
}

// A byte order mark before the class line is skipped both by CreateObjectFromFile and by
// LoadFromFile. The title "a=b=c" also shows the split at the first '='.
TEST(ObjectText, ByteOrderMarkBeforeTheClassLineIsSkipped) {
    const std::string bytes = "\xEF\xBB\xBF" + ReadFileBytes(InputPath("thing.txt"));
    bool ok = false;
    auto object = ReadText(bytes, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(static_cast<CTestThing*>(object.get())->m_Width, 99999);

    const std::string path = ScratchFolder("mark") + "/thing.txt";
    WriteFileBytes(path, bytes);
    CTestThing thing;
    EXPECT_TRUE(thing.LoadFromFile(path.c_str(), 0));
    EXPECT_EQ(thing.m_Width, 99999);
    EXPECT_STREQ(thing.m_Title.c_str(), "a=b=c");
    // A file of the mark alone holds no object.
    WriteFileBytes(path, "\xEF\xBB\xBF");
    // With only the mark in the file there is no class line to read, so the load fails.
    EXPECT_FALSE(thing.LoadFromFile(path.c_str(), 0));
}

using ObjectTextDeathTest = ::testing::Test;

// EXPECT_EXIT runs each load in a child process and expects exit code 255 and output matching the
// message as a regular expression. That is why the brace is escaped as '\\{' and ".*" stands for
// the scratch folder.
TEST_F(ObjectTextDeathTest, MalformedShippedFilesEndTheProcess) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"unexpected_brace.txt", "Found unexpected '\\{' while parsing class \"CTestThing\" in file \".*unexpected_brace.txt\""},
        {"strict_unknown_property.txt", "Found unknown property \"Bogus\" with a value of \"7\" for class CTestStrict"},
        {"unknown_class.txt", "FATAL ERROR!"},
    };
    const std::string folder = ScratchFolder("shipped");
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.file;
        WriteFileBytes(path, ReadFileBytes(InputPath("malformed/") + c.file));
        EXPECT_EXIT(CreateObjectFromFile(path.c_str(), 0, false, nullptr), ::testing::ExitedWithCode(255), c.message)
            << c.file;
    }
}

// An abstract class, or an empty file with no class line at all, ends the process. A class line
// followed by nothing, by contrast, only fails the read.
TEST_F(ObjectTextDeathTest, AbstractOrMissingClassEndsTheProcess) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"abstract class", "CTestAbstract\r\n{\r\n}\r\n", "FATAL ERROR!"},
        {"empty file", "", "FATAL ERROR!"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(ReadText(c.text), ::testing::ExitedWithCode(255), c.message) << c.name;
    }
}

// CTestStrict ends the process on the unknown name "Bogus", but "Old Value" is skipped quietly and
// Value=4 on the next line is still applied.
TEST(ObjectText, StrictClassSkipsIgnoredNames) {
    auto object = ReadText("CTestStrict\r\n{\r\nOld Value=3\r\nValue=4\r\n}\r\n");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<CTestStrict*>(object.get())->m_Value, 4);
}

}  // namespace
