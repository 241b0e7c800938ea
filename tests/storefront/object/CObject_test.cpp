// The root class: defaults, copies, comparison, description and dynamic values.
#include <gtest/gtest.h>

#include "tests/storefront/object/ObjectTestClasses.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CDynamicPropertyStore.h"
#include "storefront/object/CProperty.h"

namespace {

CProperty* Prop(CObject& object, const char* name) { return object.GetClassInfo()->FindProperty(name, nullptr); }

// A fresh object has no dynamic store. Looking up or removing a value neither finds one nor
// creates the store, and only the first Add does. A second Add for the same property answers null,
// while GetOrAdd hands back the value already held.
TEST(CObject, DynamicValuesStartWithoutStore) {
    CTestThing thing;
    CProperty* comment = thing.GetTreeProperties()->Find("comment");
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(thing.GetDynamicStore(), nullptr);
    EXPECT_EQ(thing.GetDynamicValue(comment), nullptr);
    EXPECT_FALSE(thing.RemoveDynamicValue(comment));
    EXPECT_EQ(thing.GetDynamicStore(), nullptr);

    void* first = thing.AddDynamicValue(comment);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(thing.AddDynamicValue(comment), nullptr);
    EXPECT_EQ(thing.GetOrAddDynamicValue(comment), first);
    EXPECT_EQ(thing.GetDynamicStore()->GetCount(), 1u);
    EXPECT_TRUE(comment->HasDynamicValue(&thing));
    // Removing through the property reaches the same store as the object's own calls. The store
    // then stays allocated with a count of 0 rather than going back to null.
    EXPECT_TRUE(comment->RemoveDynamicValue(&thing));
    EXPECT_NE(thing.GetDynamicStore(), nullptr);
    EXPECT_EQ(thing.GetDynamicStore()->GetCount(), 0u);
}

// The capacity after each append climbs by one up to 10, then by two (12, 12, 14). This is the
// same sequence the pointer array test expects.
TEST(CObject, StoreGrowsByTheLibraryRule) {
    CDynamicPropertyStore store;
    CClassInfo* info = CTestWidget::GetStaticClassInfo();
    const uint32_t expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 12, 14};
    for (uint32_t i = 0; i < 13; ++i) {
        // Index i + 1 skips property 0, which the class-record tests show is "Dynamic Properties".
        ASSERT_NE(store.Add(info->GetProperty(i + 1)), nullptr) << i;
        EXPECT_EQ(store.GetCapacity(), expected[i]) << i;
    }
}

// The clone is checked for equality in both directions. A dynamic value is set first, so the
// comparison covers it along with the plain fields.
TEST(CObject, CloneGivesAnEqualObjectOfTheSameClass) {
    CTestWidget widget;
    widget.ResetToDefaults();
    widget.m_Width = 321;
    widget.m_Text = "hello";
    widget.m_Position[0] = -4;
    CProperty* comment = widget.GetTreeProperties()->Find("Comment");
    *static_cast<CRefString*>(widget.AddDynamicValue(comment)) = "note";
    CObject* copy = widget.Clone(0, 0xFFFFFFFFu);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassInfo(), widget.GetClassInfo());
    EXPECT_TRUE(copy->IsEqual(&widget));
    EXPECT_TRUE(widget.IsEqual(copy));
    // Changing only the copy's text must break equality. This shows IsEqual compares field values
    // and that the copy does not alias the original's text.
    static_cast<CTestWidget*>(copy)->m_Text = "other";
    EXPECT_FALSE(copy->IsEqual(&widget));
    delete copy;
}

// CopyCompatible takes m_A, which both sibling classes declare, and resets m_B, which the source
// lacks, to its default. The source's m_C has no field to go to.
TEST(CObject, CompatibleCopyFromSiblingKeepsCommonPartAndDefaultsTheRest) {
    CTestRight right;
    right.m_A = 40;
    right.m_C = 41;
    CTestLeft left;
    left.m_A = 1;
    left.m_B = 99;
    left.CopyCompatible(&right);
    EXPECT_EQ(left.m_A, 40);
    EXPECT_EQ(left.m_B, 2);  // its default
}

// The description is the class name without its leading C, followed by each described value and a
// space; m_Scale is set but not included. The second argument strips text from the name, so
// "CTestBase" with "Base" gives "Test".
TEST(CObject, DescribeNamesTheClassAndTwoFlaggedValues) {
    CTestThing thing;
    thing.m_Width = 12;
    thing.m_Title = "T";
    thing.m_Scale = 0.5f;
    CRefString text;
    thing.Describe(text, nullptr);
    EXPECT_STREQ(text.c_str(), "TestThing 12 T ");
    CTestBase base;
    base.m_A = 3;
    base.Describe(text, "Base");
    EXPECT_STREQ(text.c_str(), "Test 3 ");
}

TEST(CObject, ResetToDefaultsAndKinds) {
    CTestSubWidget sub;
    sub.ResetToDefaults();
    EXPECT_EQ(sub.m_Width, 64);
    EXPECT_EQ(sub.m_Depth, 3);
    EXPECT_EQ(sub.m_Visible, 1);
    EXPECT_EQ(sub.m_LoadOptions, 1u);
    EXPECT_TRUE(sub.IsKindOf(CTestWidget::GetStaticClassInfo()));
    // A null class counts as matched, as IsDerivedFrom(nullptr) does in the registry tests.
    EXPECT_TRUE(sub.IsKindOf(nullptr));
    EXPECT_FALSE(sub.IsKindOf(CTestThing::GetStaticClassInfo()));
    EXPECT_EQ(sub.GetObjectSize(), sizeof(CTestSubWidget));
    // A property's offset is the field's byte distance from the start of the object.
    EXPECT_EQ(Prop(sub, "Depth")->GetOffset(), static_cast<uint32_t>(reinterpret_cast<char*>(&sub.m_Depth) -
                                                                    reinterpret_cast<char*>(&sub)));
}

}  // namespace
