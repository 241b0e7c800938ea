// Text properties: one-line and multi-line forms, translation, heap character strings.
#include <gtest/gtest.h>

#include <string>

#include "tests/storefront/object/ObjectTestClasses.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/CProperty.h"

namespace {

// Looks the name up on CTestWidget's static class info with no null check, so only declared names
// may be used.
const CProperty* Prop(const char* name) { return CTestWidget::GetStaticClassInfo()->FindProperty(name, nullptr); }

// Each indent adds one tab before the name prefix. The tests therefore compare the exact bytes,
// including tabs and CRLF line ends, for a given nesting level.
std::string Written(CTestWidget& widget, const char* name, uint32_t level) {
    CObjectFileStream stream;
    stream.Attach(std::string(), CObjectFileStream::kWrite, true);
    for (uint32_t i = 0; i < level; ++i) stream.Indent();
    Prop(name)->WriteNamePrefix(&widget, stream);
    Prop(name)->WriteValue(&widget, stream);
    return stream.GetBytes();
}

TEST(StringProperty, OneLineTextStaysOnTheEntryLine) {
    CTestWidget widget;
    widget.m_Text = "Hello = world";
    // An "=" inside a one-line value is written as is, after the first "Name=".
    EXPECT_EQ(Written(widget, "Text", 1), "\tText=Hello = world\r\n");
}

TEST(StringProperty, MultiLineBlockIsWrittenExactly) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // A text containing a line break is written as the word multi-line on the entry line, then "{"
    // at column 0. The text follows with its own bare \n breaks and leading tabs kept, then CRLF
    // and the closing brace indented to the entry's level. A trailing break therefore gives
    // "z\n\r\n".
    const Case cases[] = {
        {"two lines", "a\nb", "\t\tText=multi-line\r\n{\r\na\nb\r\n\t\t}\r\n"},
        {"leading tabs and an empty line", "\tx\n\ny", "\t\tText=multi-line\r\n{\r\n\tx\n\ny\r\n\t\t}\r\n"},
        {"trailing break", "z\n", "\t\tText=multi-line\r\n{\r\nz\n\r\n\t\t}\r\n"},
    };
    for (const Case& c : cases) {
        CTestWidget widget;
        widget.m_Text = c.text;
        EXPECT_EQ(Written(widget, "Text", 2), c.expected) << c.name;
    }
}

TEST(StringProperty, MultiLineTextRoundTripsWithLeadingTabs) {
    const char* texts[] = {"first\n\tsecond\n\t\tthird", "a\n\nb", "line\n", "\tlead\nx"};
    for (const char* text : texts) {
        CTestWidget widget;
        widget.m_Text = text;
        const std::string bytes = Written(widget, "Text", 2);
        // rfind with start position 0 matches only at the beginning, so this checks that the bytes
        // start with the entry line and the opening brace.
        EXPECT_EQ(bytes.rfind("\t\tText=multi-line\r\n{\r\n", 0), 0u) << text;
        EXPECT_NE(bytes.find("\r\n\t\t}\r\n"), std::string::npos) << text;
        CObjectFileStream in;
        in.Attach(bytes, CObjectFileStream::kRead, true);
        CRefString line;
        // Consumes the entry line so the stream stands at "{" when the property reads the block.
        // The word is then passed in a different case ("Multi-Line"), which must still be
        // recognised.
        in.ReadLine(line);  // the entry line; its value goes to the property
        CTestWidget back;
        Prop("Text")->ValueFromText(&back, "Multi-Line", &in);
        EXPECT_STREQ(back.m_Text.c_str(), text) << text;
    }
}

TEST(StringProperty, MultiLineBlockReadingRules) {
    struct Case {
        const char* name;
        const char* bytes;
        const char* expected;
    };
    // The closing brace may be indented or surrounded by blanks, and the line after it is not
    // taken into the text. Leading empty lines are dropped while inner ones are kept. The end of
    // the file also ends a block. CRLF becomes \n, and the last line gets no trailing break.
    const Case cases[] = {
        {"closing line indented", "{\r\none\r\ntwo\r\n\t\t}\r\nNext=1\r\n", "one\ntwo"},
        {"leading empty lines dropped", "{\r\n\r\n\r\nbody\r\n\r\nend\r\n}\r\n", "body\n\nend"},
        {"ends with the file", "{\r\nonly\r\n", "only"},
        {"closing with blanks", "{\r\nx\r\n  }  \r\n", "x"},
    };
    for (const Case& c : cases) {
        CObjectFileStream in;
        in.Attach(c.bytes, CObjectFileStream::kRead, true);
        CTestWidget widget;
        Prop("Text")->ValueFromText(&widget, "multi-line", &in);
        EXPECT_STREQ(widget.m_Text.c_str(), c.expected) << c.name;
    }
    // Without a file the word is just a text.
    CTestWidget widget;
    // Without a stream to read the block from, the word is stored as literal text.
    Prop("Text")->ValueFromText(&widget, "multi-line", nullptr);
    EXPECT_STREQ(widget.m_Text.c_str(), "multi-line");
}

// ShouldSave follows the same save-always rule as the bool. ValuesEqual is case-sensitive, so "x"
// and "X" differ.
TEST(StringProperty, SavingAndDefaults) {
    CTestWidget widget;
    widget.ResetToDefaults();
    CProperty* text = CTestWidget::GetStaticClassInfo()->FindProperty("Text", nullptr);
    EXPECT_TRUE(text->IsDefault(&widget));
    EXPECT_TRUE(text->ShouldSave(&widget));
    text->SetSaveAlways(false);
    EXPECT_FALSE(text->ShouldSave(&widget));
    widget.m_Text = "x";
    EXPECT_TRUE(text->ShouldSave(&widget));
    text->SetSaveAlways(true);
    CTestWidget other;
    other.m_Text = "X";
    EXPECT_FALSE(text->ValuesEqual(&widget, &other, text));
}

// Reading and copying a translated text must both update m_Translation along with m_Text, so the
// translation never lags the text.
TEST(StringProperty, TranslatedTextKeepsItsTranslationCurrent) {
    CTestWidget widget;
    widget.ResetToDefaults();
    EXPECT_STREQ(widget.m_Message.m_Text.c_str(), "* Some cool message to put in the slideshow!");
    EXPECT_STREQ(widget.m_Message.m_Translation.c_str(), "* Some cool message to put in the slideshow!");
    Prop("Text String")->ValueFromText(&widget, "Bonjour", nullptr);
    EXPECT_STREQ(widget.m_Message.m_Text.c_str(), "Bonjour");
    EXPECT_STREQ(widget.m_Message.m_Translation.c_str(), "Bonjour");
    CTestWidget copy;
    Prop("Text String")->CopyValue(&copy, &widget, Prop("Text String"));
    EXPECT_STREQ(copy.m_Message.m_Translation.c_str(), "Bonjour");
}

// The pointer is null by default, and reading a path fills it. CopyValue gives the copy its own
// buffer (a different address with the same characters). Reading an empty text returns it to the
// default, and writing the default clears the output string, replacing "x".
TEST(CharPointerProperty, SetCopyAndDefaults) {
    CTestWidget widget;
    EXPECT_EQ(widget.m_Bitmap, nullptr);
    const CProperty* bitmap = Prop("Bitmap Name");
    EXPECT_TRUE(bitmap->IsDefault(&widget));
    bitmap->ValueFromText(&widget, "Pictures/Logo.tga", nullptr);
    ASSERT_NE(widget.m_Bitmap, nullptr);
    EXPECT_STREQ(widget.m_Bitmap, "Pictures/Logo.tga");
    EXPECT_FALSE(bitmap->IsDefault(&widget));
    CTestWidget copy;
    bitmap->CopyValue(&copy, &widget, bitmap);
    EXPECT_STREQ(copy.m_Bitmap, "Pictures/Logo.tga");
    EXPECT_NE(copy.m_Bitmap, widget.m_Bitmap);
    bitmap->ValueFromText(&widget, "", nullptr);
    EXPECT_TRUE(bitmap->IsDefault(&widget));
    CRefString out("x");
    bitmap->SetToDefault(&widget);
    bitmap->ValueToText(&widget, out);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(StringProperty, ValueArraysAreConstructedAndDestroyed) {
    const CProperty* text = Prop("Text");
    // AllocValueArray constructs each of the 3 elements as an empty CRefString, so elements can be
    // assigned before FreeValueArray destroys them.
    auto* values = static_cast<CRefString*>(text->AllocValueArray(3));
    ASSERT_NE(values, nullptr);
    values[1] = "kept";
    EXPECT_TRUE(values[0].IsEmpty());
    EXPECT_STREQ(values[1].c_str(), "kept");
    text->FreeValueArray(values);
}

}  // namespace

namespace {

// Covers a text with a character outside ASCII plus a line break, the same text cut before the
// break, and a plain text shaped like a marker. Each must read back with equal content and equal
// length.
TEST(StringProperty, WideTextsAndLiteralMarkersRoundTrip) {
    const char16_t euro[] = {u'a', 0x20AC, u'\n', u'b', 0};
    CRefString wide(euro, 4);
    CRefString wideOneLine(euro, 2);
    CRefString marker("UNICODE-HEX<41>");
    const CRefString* texts[] = {&wide, &wideOneLine, &marker};
    for (const CRefString* text : texts) {
        CTestWidget widget;
        widget.m_Text = *text;
        CObjectFileStream out;
        out.Attach(std::string(), CObjectFileStream::kWrite, true);
        Prop("Text")->WriteValue(&widget, out);
        CObjectFileStream in;
        in.Attach(out.GetBytes(), CObjectFileStream::kRead, true);
        CRefString first;
        ASSERT_TRUE(in.ReadLine(first));
        CTestWidget back;
        // The first line goes to ValueFromText along with the stream, so a multi-line block
        // written after it can be read from the following lines.
        Prop("Text")->ValueFromText(&back, first, &in);
        EXPECT_EQ(back.m_Text.Compare(*text), 0) << out.GetBytes();
        EXPECT_EQ(back.m_Text.Length(), text->Length()) << out.GetBytes();
    }
}

}  // namespace
