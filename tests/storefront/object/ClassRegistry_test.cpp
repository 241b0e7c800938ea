// Class records, versions, the registry and creation by class name.
#include <gtest/gtest.h>

#include <vector>

#include "tests/storefront/object/ObjectTestClasses.h"
#include "platform/MessageBox.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CClassRegistry.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CProperty.h"

namespace {

// A class's version is its declared version, plus 7 per own property, plus 3 times the parent's
// version. So adding a property to any ancestor changes the version of every class below it.
TEST(ClassVersion, ComputedFromDeclaredVersionPropertiesAndParent) {
    struct Case {
        const char* name;
        CClassInfo* info;
        float version;
    };
    // CObject: 0 + 7 x 1. CTestThing: 1 + 7 x 3 + 3 x 7. CTestWidget: 2 + 7 x 13 + 21.
    // CTestSubWidget: 1 + 7 + 3 x 114. CTestBase: 1 + 7 + 21; CTestLeft: 1 + 7 + 3 x 29.
    const Case cases[] = {
        {"CObject", CObject::GetStaticClassInfo(), 7.0f},
        {"CTestThing", CTestThing::GetStaticClassInfo(), 43.0f},
        {"CTestWidget", CTestWidget::GetStaticClassInfo(), 114.0f},
        {"CTestSubWidget", CTestSubWidget::GetStaticClassInfo(), 350.0f},
        {"CTestBase", CTestBase::GetStaticClassInfo(), 29.0f},
        {"CTestLeft", CTestLeft::GetStaticClassInfo(), 95.0f},
        {"CClassThatCanNotBeConstructedOrDerivedFrom",
         CClassThatCanNotBeConstructedOrDerivedFrom::GetStaticClassInfo(), 21.0f},
    };
    for (const Case& c : cases) {
        // The floats are compared exactly. Each expected value is a whole number, and sums of
        // small whole numbers are exact in float.
        EXPECT_EQ(c.info->GetVersion(), c.version) << c.name;
        // GetName keeps the leading C, unlike the display name.
        EXPECT_STREQ(c.info->GetName(), c.name) << c.name;
    }
}

// The subclass record lists the parent's properties first, in the parent's order, then its own
// Depth. Its entry at index 1 is a distinct object from the parent's. Past the last index the name
// is null, and GetPropertyNameString empties its output rather than leaving "x" there.
TEST(ClassInfo, InheritedPropertiesComeFirstAsClones) {
    CClassInfo* sub = CTestSubWidget::GetStaticClassInfo();
    CClassInfo* widget = CTestWidget::GetStaticClassInfo();
    ASSERT_EQ(sub->GetPropertyCount(), widget->GetPropertyCount() + 1);
    EXPECT_EQ(sub->GetInheritedCount(), widget->GetPropertyCount());
    EXPECT_STREQ(sub->GetPropertyName(0), "Dynamic Properties");
    EXPECT_STREQ(sub->GetPropertyName(1), "Width");
    EXPECT_NE(sub->GetProperty(1), widget->GetProperty(1));
    EXPECT_STREQ(sub->GetPropertyName(sub->GetPropertyCount() - 1), "Depth");
    EXPECT_EQ(sub->GetPropertyName(sub->GetPropertyCount()), nullptr);
    CRefString out("x");
    sub->GetPropertyNameString(out, 999);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(sub->IsDerivedFrom(widget));
    // A null class counts as an ancestor, mirroring IsKindOf(nullptr).
    EXPECT_TRUE(sub->IsDerivedFrom(nullptr));
    EXPECT_FALSE(widget->IsDerivedFrom(sub));
}

TEST(ClassInfo, FindPropertyByNameCaseAndAlternativeName) {
    CClassInfo* info = CTestWidget::GetStaticClassInfo();
    int32_t index = -2;
    // Names match without regard to case, and the index out-parameter receives the found position.
    EXPECT_EQ(info->FindProperty("width", &index), info->GetProperty(1));
    EXPECT_EQ(index, 1);
    // In class order each look-up hits the cursor first.
    EXPECT_EQ(info->FindProperty("FREE", &index), info->GetProperty(2));
    // The property found under this name is identified by its category "Load".
    EXPECT_EQ(info->FindProperty("Center Hot Spot", &index)->GetCategory().Compare("Load"), 0);
    // A miss returns null and overwrites the index from the previous hit with -1.
    EXPECT_EQ(info->FindProperty("Nope", &index), nullptr);
    EXPECT_EQ(index, -1);
}

// The display name drops a leading C only when an upper-case letter follows, so "Cursor" stays
// whole. It removes the strip text wherever it matches without regard to case, so "action" takes
// out "Action". The exception is a strip text equal to the whole remaining name, which is kept.
TEST(ClassInfo, DisplayNames) {
    struct Case {
        const char* name;
        const char* strip;
        const char* expected;
    };
    const Case cases[] = {
        {"CFormActionSwitchPage", nullptr, "FormActionSwitchPage"},
        {"CFormActionSwitchPage", "Page", "FormActionSwitch"},
        {"CFormActionSwitchPage", "action", "FormSwitchPage"},
        {"CFormActionSwitchPage", "FormActionSwitchPage", "FormActionSwitchPage"},
        {"Cursor", nullptr, "Cursor"},
        {"CForm", nullptr, "Form"},
    };
    for (const Case& c : cases) {
        CClassInfo* slot = nullptr;
        // Build writes the new record into slot as well as returning it. These records are never
        // registered, so the test deletes each one.
        CClassInfo* info =
            CClassInfo::Build(&slot, c.name, 1.0f, CClassInfo::NoParent(), 8, true, nullptr, nullptr, nullptr);
        CRefString out;
        info->GetDisplayName(out, c.strip);
        EXPECT_STREQ(out.c_str(), c.expected) << c.name << " / " << (c.strip ? c.strip : "-");
        EXPECT_EQ(slot, info);
        delete info;
    }
}

// A record whose name is already registered goes in only with a higher version. Here b ties with a
// at 5.0 and is refused, and c at 5.5 replaces a in the same place, leaving one entry at index 0.
TEST(ClassRegistry, RegistersOnlyNewerVersions) {
    CClassRegistry registry;
    CClassInfo* slot = nullptr;
    CClassInfo* a = CClassInfo::Build(&slot, "CVersioned", 5.0f, CClassInfo::NoParent(), 8, true, nullptr, nullptr, nullptr);
    CClassInfo* b = CClassInfo::Build(&slot, "CVersioned", 5.0f, CClassInfo::NoParent(), 8, true, nullptr, nullptr, nullptr);
    CClassInfo* c = CClassInfo::Build(&slot, "CVersioned", 5.5f, CClassInfo::NoParent(), 8, true, nullptr, nullptr, nullptr);
    EXPECT_TRUE(registry.Register(a, nullptr));
    EXPECT_FALSE(registry.Register(b, nullptr));
    EXPECT_EQ(registry.Find("CVersioned", nullptr), a);
    EXPECT_TRUE(registry.Register(c, nullptr));
    int32_t index = -2;
    // The lookup ignores case.
    EXPECT_EQ(registry.Find("cversioned", &index), c);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(registry.GetCount(), 1u);
    delete a;  // removed records are not deleted by the registry
    delete b;
}

// A name without the leading C still finds the class, and a miss sets the index to -1 whether or
// not the name starts with C. An alias added to a class record is also matched without regard to
// case.
TEST(ClassRegistry, FindsWithoutLeadingCAndByAlias) {
    CClassRegistry& registry = GetClassRegistry();
    int32_t index = -2;
    EXPECT_EQ(registry.Find("TestThing", &index), CTestThing::GetStaticClassInfo());
    EXPECT_GE(index, 0);
    EXPECT_EQ(registry.Find("CNoSuchClass", &index), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(registry.Find("NoSuchClass", &index), nullptr);
    CTestBase::GetStaticClassInfo()->AddAliasName("OldBaseName");
    EXPECT_EQ(registry.Find("oldbasename", nullptr), CTestBase::GetStaticClassInfo());
}

// Modules passed to the releaser are kept here, in a global, so the capture-free lambda below can
// record them.
std::vector<void*> g_released;

// Two classes are registered under one module handle. After the first is removed and deleted the
// releaser has not run; after the second it has run exactly once, with that handle.
TEST(ClassRegistry, ModuleIsReleasedWithItsLastClass) {
    g_released.clear();
    CClassRegistry::SetModuleReleaser([](void* module) { g_released.push_back(module); });
    {
        CClassRegistry registry;
        // The handle is only compared and recorded, never dereferenced by the test.
        void* module = reinterpret_cast<void*>(0x1234);
        CClassInfo* slot = nullptr;
        registry.Register(CClassInfo::Build(&slot, "CPlugA", 1.0f, CClassInfo::NoParent(), 8, true, nullptr, nullptr, nullptr), module);
        registry.Register(CClassInfo::Build(&slot, "CPlugB", 1.0f, CClassInfo::NoParent(), 8, true, nullptr, nullptr, nullptr), module);
        CClassInfo* a = registry.GetAt(0);
        registry.RemoveAt(0);
        delete a;
        EXPECT_TRUE(g_released.empty());
        CClassInfo* b = registry.GetAt(0);
        registry.RemoveAt(0);
        delete b;
        ASSERT_EQ(g_released.size(), 1u);
        EXPECT_EQ(g_released[0], module);
    }
    // Clearing the releaser keeps later registries from calling into this test's lambda.
    CClassRegistry::SetModuleReleaser(nullptr);
}

// CreateObject resolves the name as Find does, ignoring case and a missing leading C. The test
// deletes the object afterwards.
TEST(ClassRegistry, CreatesObjectsByClassName) {
    CObject* object = GetClassRegistry().CreateObject("testwidget", 0, 0xFFFFFFFFu);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassInfo(), CTestWidget::GetStaticClassInfo());
    EXPECT_TRUE(object->IsKindOf(CObject::GetStaticClassInfo()));
    delete object;
    // The object model's own classes are there without any registrar being linked in.
    EXPECT_NE(GetClassRegistry().Find("CObject", nullptr), nullptr);
    EXPECT_NE(GetClassRegistry().Find("CClassThatCanNotBeConstructedOrDerivedFrom", nullptr), nullptr);
}

using ClassRegistryDeathTest = ::testing::Test;

// The names fail for different reasons: an unknown class, an abstract one, the root class, and a
// class that cannot be constructed. All of them end the process with code 255 and a "FATAL ERROR!"
// message. EXPECT_EXIT runs each call in a child process, so the test run itself continues.
TEST_F(ClassRegistryDeathTest, UnknownOrAbstractClassEndsTheProcess) {
    const char* names[] = {"CNoSuchClass", "CTestAbstract", "CObject", "CClassThatCanNotBeConstructedOrDerivedFrom"};
    for (const char* name : names) {
        EXPECT_EXIT(GetClassRegistry().CreateObject(name, 0, 0xFFFFFFFFu), ::testing::ExitedWithCode(255),
                    "FATAL ERROR!")
            << name;
    }
}

}  // namespace
