// List-item properties: names in the text, indexes in the object.
#include <gtest/gtest.h>

#include "tests/storefront/object/ObjectTestClasses.h"
#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CListItemProperty.h"

namespace {

// Every property looked up here belongs to CTestSkin and is a list-item property, which the cast
// relies on.
CListItemPropertyBase* Prop(const char* name) {
    return static_cast<CListItemPropertyBase*>(CTestSkin::GetStaticClassInfo()->FindProperty(name, nullptr));
}

std::string Text(const CTestSkin& skin, const char* name) {
    CRefString out;
    Prop(name)->ValueToText(&skin, out);
    return out.c_str();
}

// Defaults are held as names and resolved to list positions on reset. "Transparent Mask" is
// position 1 of the blit list, and "!default.ttf" is position 0 of the font list.
TEST(ListItemProperty, DefaultsAreLookedUpByName) {
    CTestSkin skin;
    skin.ResetToDefaults();
    EXPECT_EQ(skin.m_BlitType, 1);
    EXPECT_EQ(skin.m_Font, 0);
    EXPECT_EQ(skin.m_Choice, 0);
    EXPECT_TRUE(Prop("Blit Type")->IsDefault(&skin));
    EXPECT_EQ(Text(skin, "Blit Type"), "Transparent Mask");
    EXPECT_EQ(Text(skin, "Font Family"), "!default.ttf");
}

TEST(ListItemProperty, TextForms) {
    struct Case {
        const char* property;
        const char* text;
        int32_t index;
        const char* written;
    };
    // Names match without regard to case and are written back in the list's spelling. Blank text
    // gives position 0. For the font list only the part after the slash is matched. For Choice, a
    // number is taken as the position itself.
    const Case cases[] = {
        {"Blit Type", "Normal", 0, "Normal"},
        {"Blit Type", "blend black BIAS", 2, "Blend Black Bias"},
        {"Blit Type", "  ", 0, "Normal"},
        {"Font Family", "Arial.ttf", 1, "Arial.ttf"},
        {"Font Family", "Other/arial.ttf", 1, "Arial.ttf"},
        {"Choice", "second", 1, "Second"},
        {"Choice", "1", 1, "Second"},
        {"Choice", "0", 0, "First"},
    };
    for (const Case& c : cases) {
        CTestSkin skin;
        skin.ResetToDefaults();
        Prop(c.property)->ValueFromText(&skin, CRefString(c.text), nullptr);
        // The first letter of the property name picks the field to check: B for Blit Type, F for
        // Font Family, and anything else for Choice.
        const int32_t index = c.property[0] == 'B' ? skin.m_BlitType : c.property[0] == 'F' ? skin.m_Font : skin.m_Choice;
        EXPECT_EQ(index, c.index) << c.property << " <- " << c.text;
        EXPECT_EQ(Text(skin, c.property), c.written) << c.property << " <- " << c.text;
    }
}

// A position past the end of the list, or below zero, is written as empty text.
TEST(ListItemProperty, IndexOutsideTheListHasNoName) {
    CTestSkin skin;
    skin.m_BlitType = 17;
    EXPECT_EQ(Text(skin, "Blit Type"), "");
    skin.m_BlitType = -1;
    EXPECT_EQ(Text(skin, "Blit Type"), "");
    skin.PostLoadFixup();  // nothing to prepare for an index the list does not hold
}

// With secondary find on, a name the list lacks is appended, and the field gets its new position:
// 1 here, after "One".
TEST(ListItemProperty, SecondaryFindAppendsUnknownNames) {
    CNamedValueList list;
    list.Add("One", 1);
    CListItemProperty property("Pick", 0, 4, 0, &list, 1, nullptr, nullptr, 0);
    property.SetUseSecondaryFind(true);
    int32_t field = 0;
    property.ValueFromTextAt(nullptr, &field, "Two", nullptr);
    EXPECT_EQ(field, 1);
    EXPECT_EQ(list.GetCount(), 2u);
    CRefString out;
    property.ValueToTextAt(&field, out);
    EXPECT_STREQ(out.c_str(), "Two");
}

using ListItemPropertyDeathTest = ::testing::Test;

// An unknown name ends the process with code 255, and the message names both the text and the
// property as "Program.EXE:Blit Type". For Choice, "5" names no position and is fatal as well.
TEST_F(ListItemPropertyDeathTest, UnknownNameEndsTheProcessNamingTheProperty) {
    CTestSkin skin;
    EXPECT_EXIT(Prop("Blit Type")->ValueFromText(&skin, "Glow", nullptr), ::testing::ExitedWithCode(255),
                "The item we are looking for is \"Glow\"(.|\n)*referenced by \"Program.EXE:Blit Type\"");
    EXPECT_EXIT(Prop("Choice")->ValueFromText(&skin, "5", nullptr), ::testing::ExitedWithCode(255),
                "Fatal Not Found Error|\"5\"");
}

}  // namespace
