// Text forms of the scalar property types, with limits, names, bits and points.
#include <gtest/gtest.h>

#include "tests/storefront/object/ObjectTestClasses.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CProperty.h"

namespace {

// Callers use the result without a null check, so every name passed here must exist on the
// object's class. A missing name still records a failure that names the property before the null
// pointer is returned.
const CProperty* Prop(const CObject& object, const char* name) {
    const CProperty* p = object.GetClassInfo()->FindProperty(name, nullptr);
    EXPECT_NE(p, nullptr) << name;
    return p;
}

// Reads the text into the property, then writes it back out. The result therefore shows both how
// input is parsed (clamped, mapped to a name, cut at the first non-digit) and how the stored value
// is formatted. A null stream means a multi-line block can never be read.
std::string Roundtrip(CObject& object, const char* name, const char* text) {
    const CProperty* p = Prop(object, name);
    p->ValueFromText(&object, CRefString(text), nullptr);
    CRefString out;
    p->ValueToText(&object, out);
    return out.c_str();
}

TEST(ScalarProperties, TextForms) {
    struct Case {
        const char* property;
        const char* text;
        const char* expected;
    };
    // Each expected string is what the property writes after reading the text. Width clamps 100000
    // to 99999 and reads "  42abc" as 42. Free saturates 99999999999 to 2147483647. ApplicationID
    // writes -1 as 4294967295, and names are matched without regard to case. Mode keeps 100
    // because that value has the name Special, even though it lies outside 1..5. Alpha writes 0.5
    // as Half. For Control Position a missing or unreadable coordinate keeps its default of 5 or
    // 6, and only a comma separates the two values.
    const Case cases[] = {
        // Clamped integer 0..99999.
        {"Width", "100000", "99999"},
        {"Width", "-5", "0"},
        {"Width", "  42abc", "42"},
        {"Width", "abc", "0"},
        {"Width", "", "0"},
        // Integer without limits.
        {"Free", "-7", "-7"},
        {"Free", "99999999999", "2147483647"},
        {"Free", "+12", "12"},
        // Named integer without limits: names both ways, unsigned decimal otherwise.
        {"ApplicationID", "-1", "4294967295"},
        {"ApplicationID", "seven", "Seven"},
        {"ApplicationID", "7", "Seven"},
        {"ApplicationID", "NONE", "None"},
        {"ApplicationID", "12", "12"},
        {"ApplicationID", "4294967295", "4294967295"},
        {"ApplicationID", "99999999999", "4294967295"},
        // Named integer 1..5 with a name outside the limits.
        {"Mode", "100", "Special"},
        {"Mode", "sPecial", "Special"},
        {"Mode", "9", "5"},
        {"Mode", "0", "1"},
        {"Mode", "-1", "5"},
        {"Mode", "3", "3"},
        // Float 0..1 with the name Half.
        {"Alpha", "0.5", "Half"},
        {"Alpha", "HALF", "Half"},
        {"Alpha", "2", "1"},
        {"Alpha", "-1", "0"},
        {"Alpha", "0.25", "0.25"},
        {"Alpha", "junk", "0"},
        // Bool.
        {"Visible", "1", "1"},
        {"Visible", "0", "0"},
        {"Visible", "7", "1"},
        {"Visible", "yes", "0"},
        // Flag bits.
        {"Center Hot Spot", "1", "1"},
        {"Center Hot Spot", "0", "0"},
        {"Pair Bits", "5", "1"},
        {"Pair Bits", "0", "0"},
        // Points.
        {"Control Position", "3,4", "3,4"},
        {"Control Position", " -2, 9", "-2,9"},
        {"Control Position", "8", "8,6"},
        {"Control Position", "a,b", "5,6"},
        {"Control Position", "1;2", "1,6"},
    };
    for (const Case& c : cases) {
        // A fresh widget reset to defaults for each case makes partial reads, such as "8" for a
        // point, fall back to known defaults rather than to the previous case.
        CTestWidget widget;
        widget.ResetToDefaults();
        EXPECT_EQ(Roundtrip(widget, c.property, c.text), c.expected) << c.property << " <- \"" << c.text << "\"";
    }
}

// Floats are written without trailing zeros or an exponent, so 1e3 comes back as 1000.
TEST(ScalarProperties, FloatWrittenShortest) {
    CTestThing thing;
    EXPECT_EQ(Roundtrip(thing, "Scale", "0.5"), "0.5");
    EXPECT_EQ(Roundtrip(thing, "Scale", "1e3"), "1000");
    EXPECT_EQ(Roundtrip(thing, "Scale", "-12.75"), "-12.75");
}

// Pair Bits has mask 6, that is bits 0x2 and 0x4. With 0x12 stored only 0x2 of the mask is set,
// yet it reads as 1, so any set mask bit counts as true. Writing 1 sets both bits (0x12 | 0x6 =
// 0x16), and writing 0 clears both (0x10). The default of Pair Bits clears its bits, while the
// default of Center Hot Spot sets 0x1, giving 0x11.
TEST(ScalarProperties, FlagBitsActOnEveryBitOfTheMask) {
    CTestWidget widget;
    widget.m_LoadOptions = 0x10 | 0x2;
    const CProperty* pair = Prop(widget, "Pair Bits");
    CRefString out;
    pair->ValueToText(&widget, out);
    EXPECT_STREQ(out.c_str(), "1");
    pair->ValueFromText(&widget, "1", nullptr);
    EXPECT_EQ(widget.m_LoadOptions, 0x16u);
    pair->ValueFromText(&widget, "0", nullptr);
    EXPECT_EQ(widget.m_LoadOptions, 0x10u);
    EXPECT_EQ(pair->GetMask(), 6u);
    pair->SetToDefault(&widget);
    EXPECT_EQ(widget.m_LoadOptions, 0x10u);
    Prop(widget, "Center Hot Spot")->SetToDefault(&widget);
    EXPECT_EQ(widget.m_LoadOptions, 0x11u);
    EXPECT_TRUE(Prop(widget, "Center Hot Spot")->IsDefault(&widget));
}

TEST(ScalarProperties, SetterReceivesTheValue) {
    CTestWidget widget;
    widget.m_HeightCalls = 0;
    // Height is stored through a setter, which must run exactly once per read and receive the
    // parsed value 21.
    Prop(widget, "Height")->ValueFromText(&widget, "21", nullptr);
    EXPECT_EQ(widget.m_HeightCalls, 1);
    EXPECT_EQ(widget.m_Height, 21);
}

// The unclamped reads store 100000, above Width's 99999, and 3.5, above Alpha's range of 0..1.
TEST(ScalarProperties, UnclampedReadSkipsLimitsAndNames) {
    CTestWidget widget;
    auto* width = static_cast<const CIntProperty*>(Prop(widget, "Width"));
    width->ValueFromTextUnclamped(&widget, "100000");
    EXPECT_EQ(widget.m_Width, 100000);
    auto* alpha = static_cast<const CFloatProperty*>(Prop(widget, "Alpha"));
    alpha->ValueFromTextUnclamped(&widget, "3.5");
    EXPECT_EQ(widget.m_Alpha, 3.5f);
}

// With save-always set, ShouldSave is true even for the default value; without it, only a value
// that differs from the default is saved. The flag lives on the shared static class info, so the
// test turns it back on at the end.
TEST(ScalarProperties, BoolSavedOnlyWhenNotDefaultUnlessSaveAlways) {
    CTestWidget widget;
    widget.ResetToDefaults();
    CProperty* visible = CTestWidget::GetStaticClassInfo()->FindProperty("Visible", nullptr);
    EXPECT_TRUE(visible->ShouldSave(&widget));  // save-always is set after construction
    visible->SetSaveAlways(false);
    EXPECT_FALSE(visible->ShouldSave(&widget));
    widget.m_Visible = 0;
    EXPECT_TRUE(visible->ShouldSave(&widget));
    visible->SetSaveAlways(true);
}

// The subclass's ApplicationID keeps its own name list at a different address from the parent's,
// with two entries and Seven first.
TEST(ScalarProperties, ClonedNamedPropertiesOwnTheirNames) {
    CClassInfo* sub = CTestSubWidget::GetStaticClassInfo();
    auto* mine = static_cast<const CNamedIntProperty*>(sub->FindProperty("ApplicationID", nullptr));
    auto* parents = static_cast<const CNamedIntProperty*>(CTestWidget::GetStaticClassInfo()->FindProperty("ApplicationID", nullptr));
    ASSERT_NE(mine->GetNames(), nullptr);
    EXPECT_NE(mine->GetNames(), parents->GetNames());
    EXPECT_EQ(mine->GetNames()->GetCount(), 2u);
    EXPECT_STREQ(mine->GetNames()->GetItemName(0), "Seven");
}

// The declared string splits at its first slash into category and name. Later slashes stay in the
// name, no slash gives an empty category, and a leading slash gives an empty category with the
// rest as the name.
TEST(PropertyNames, CategoryBeforeTheFirstSlash) {
    struct Case {
        const char* declared;
        const char* category;
        const char* name;
    };
    const Case cases[] = {
        {"Load/Center Hot Spot", "Load", "Center Hot Spot"},
        {"Texture/Left/Side", "Texture", "Left/Side"},
        {"Width", "", "Width"},
        {"/Lead", "", "Lead"},
    };
    for (const Case& c : cases) {
        CIntProperty p(c.declared, 0, 4, 0, 1, 0, nullptr, 0, 0);
        EXPECT_STREQ(p.GetCategory().c_str(), c.category) << c.declared;
        EXPECT_STREQ(p.GetName().c_str(), c.name) << c.declared;
        EXPECT_STREQ(p.GetMemberName().c_str(), c.name) << c.declared;
    }
}

// With region offset 0 and size 8, MoveValue moves both int32 elements, not just the first four
// bytes.
TEST(PropertyBase, MoveValueMovesTheRegion) {
    CIntProperty p("Pair", 0, 4, 0, 1, 0, nullptr, 0, 0);
    p.SetRegion(0, 8);
    int32_t src[2] = {1, 2}, dst[2] = {0, 0};
    p.MoveValue(dst, src);
    EXPECT_EQ(dst[0], 1);
    EXPECT_EQ(dst[1], 2);
}

}  // namespace
