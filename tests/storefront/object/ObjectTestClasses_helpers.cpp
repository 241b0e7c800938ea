// The test classes' declarations and file helpers.
#include "tests/storefront/object/ObjectTestClasses.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "storefront/object/CBoolProperty.h"
#include "storefront/object/CFloatProperty.h"
#include "storefront/object/CIntProperty.h"
#include "storefront/object/CListItemProperty.h"
#include "storefront/object/CObjectArrayProperty.h"
#include "storefront/object/CObjectPointerProperty.h"
#include "storefront/core/memory/CNamedList.h"

// Properties are added in the order they are declared. The identity test expects only Width to be
// written when it is the one field changed after ResetToDefaults.
void CTestThing::Declare(CClassInfo* info) {
    info->AddProperty(new CIntProperty("Width", OM_FIELD(CTestThing, m_Width), 0, 1, 64, nullptr, 0, 99999));
    info->AddProperty(new CStringProperty("Title", OM_FIELD(CTestThing, m_Title), 0, 1, "", nullptr));
    info->AddProperty(new CFloatProperty("Scale", OM_FIELD(CTestThing, m_Scale), 0, 1, 1.0f, nullptr, 0, 0, 1.0f));
}
// Registers CTestThing under CObject with version 1.0 and Declare as its property function.
OM_IMPLEMENT_CLASS(CTestThing, CObject, 1.0f, &CTestThing::Declare)

void CTestWidget::Declare(CClassInfo* info) {
    info->AddProperty(new CIntProperty("Width", OM_FIELD(CTestWidget, m_Width), 0, 1, 64, nullptr, 0, 99999));
    info->AddProperty(new CIntProperty("Free", "Pixels", OM_FIELD(CTestWidget, m_Free), 0, 1, -3, nullptr, 0, 0));
    // Passing the setter means reads of "Height" go through SetHeight, and its call count lets a
    // test tell that apart from a direct write to m_Height.
    info->AddProperty(new CIntProperty("Height", OM_FIELD(CTestWidget, m_Height), 0, 1, 0,
                                       static_cast<CIntProperty::Setter>(&CTestWidget::SetHeight), 0, 0));
    // Named values map 7 to "Seven" and 0 to "None" for ApplicationID.
    auto* app = new CNamedIntProperty("ApplicationID", OM_FIELD(CTestWidget, m_AppId), 0, 1, 0, nullptr, 0, 0);
    app->AddName(7, "Seven");
    app->AddName(0, "None");
    info->AddProperty(app);
    auto* mode = new CNamedIntProperty("Mode", OM_FIELD(CTestWidget, m_Mode), 0, 1, 1, nullptr, 1, 5);
    mode->AddName(100, "Special");
    info->AddProperty(mode);
    auto* alpha = new CFloatProperty("Alpha", OM_FIELD(CTestWidget, m_Alpha), 0, 1, 1.0f, nullptr, 0.0f, 1.0f, 1.0f);
    alpha->AddName(0.5f, "Half");
    info->AddProperty(alpha);
    info->AddProperty(new CBoolProperty("Visible", OM_FIELD(CTestWidget, m_Visible), 0, 1, 1, nullptr));
    // Both flag-bit properties share the one m_LoadOptions word, each with its own bit arguments;
    // the slash in their names is part of the property name.
    info->AddProperty(new CFlagBitProperty("Load/Center Hot Spot", OM_FIELD(CTestWidget, m_LoadOptions), 0, 1, 1, 1,
                                           nullptr));
    info->AddProperty(new CFlagBitProperty("Load/Pair Bits", OM_FIELD(CTestWidget, m_LoadOptions), 0, 6, 1, 0,
                                           nullptr));
    info->AddProperty(new CPointProperty("Control Position", OM_FIELD(CTestWidget, m_Position), 0, 1, 5, 6, nullptr));
    info->AddProperty(new CStringProperty("Text", OM_FIELD(CTestWidget, m_Text), 0, 1, "", nullptr));
    // MakeTranslated builds the property for a CStringPair field instead of a CRefString one.
    info->AddProperty(CStringProperty::MakeTranslated("Text String", OM_FIELD(CTestWidget, m_Message), 0, 1,
                                                      "* Some cool message to put in the slideshow!", nullptr));
    info->AddProperty(new CCharPointerProperty("Bitmap Name", OM_FIELD(CTestWidget, m_Bitmap), 0, 1, nullptr, nullptr));
}
OM_IMPLEMENT_CLASS(CTestWidget, CObject, 2.0f, &CTestWidget::Declare)

void CTestSubWidget::Declare(CClassInfo* info) {
    info->AddProperty(new CIntProperty("Depth", OM_FIELD(CTestSubWidget, m_Depth), 0, 1, 3, nullptr, 0, 0));
}
OM_IMPLEMENT_CLASS(CTestSubWidget, CTestWidget, 1.0f, &CTestSubWidget::Declare)

void CTestBase::Declare(CClassInfo* info) {
    info->AddProperty(new CIntProperty("A", OM_FIELD(CTestBase, m_A), 0, 1, 1, nullptr, 0, 0));
}
OM_IMPLEMENT_CLASS(CTestBase, CObject, 1.0f, &CTestBase::Declare)

void CTestLeft::Declare(CClassInfo* info) {
    info->AddProperty(new CIntProperty("B", OM_FIELD(CTestLeft, m_B), 0, 1, 2, nullptr, 0, 0));
}
OM_IMPLEMENT_CLASS(CTestLeft, CTestBase, 1.0f, &CTestLeft::Declare)

void CTestRight::Declare(CClassInfo* info) {
    info->AddProperty(new CIntProperty("C", OM_FIELD(CTestRight, m_C), 0, 1, 3, nullptr, 0, 0));
}
OM_IMPLEMENT_CLASS(CTestRight, CTestBase, 1.0f, &CTestRight::Declare)

void CTestStrict::Declare(CClassInfo* info) {
    info->AddProperty(new CIntProperty("Value", OM_FIELD(CTestStrict, m_Value), 0, 1, 0, nullptr, 0, 0));
    info->SetStrict(true);
    info->AddIgnoredPropertyName("Old Value");
}
OM_IMPLEMENT_CLASS(CTestStrict, CObject, 1.0f, &CTestStrict::Declare)

OM_IMPLEMENT_ABSTRACT_CLASS(CTestAbstract, CObject, 1.0f, nullptr)

OM_IMPLEMENT_ABSTRACT_CLASS(CTestAbstractBase, CTestBase, 1.0f, nullptr)

void CTestHolder::Declare(CClassInfo* info) {
    // "Enter Action" requires CTestBase or a class derived from it, so CTestThing and the abstract
    // CTestAbstractBase are refused in the class-error test.
    info->AddProperty(new CObjectPointerProperty("Enter Action", OM_FIELD(CTestHolder, m_Action), 0,
                                                 CTestBase::GetStaticClassInfo(), 1, nullptr, nullptr));
    auto* border = new CObjectPointerProperty("Border", OM_FIELD(CTestHolder, m_Border), 0,
                                              CTestThing::GetStaticClassInfo(), 1, nullptr, nullptr);
    // Set before AddProperty: the border is written inline with no class line or block, as the
    // inline pointee test expects.
    border->SetWithHeader(false);
    info->AddProperty(border);
    // The child's required class is the holder itself, which lets the depth test build chains of
    // holders.
    info->AddProperty(new CObjectPointerProperty("Child Control", OM_FIELD(CTestHolder, m_Child), 0,
                                                 CTestHolder::GetStaticClassInfo(), 1, nullptr, nullptr));
    // Count is added after the three pointers, so it is written after their blocks.
    info->AddProperty(new CIntProperty("Count", OM_FIELD(CTestHolder, m_Count), 0, 1, 0, nullptr, 0, 0));
}
OM_IMPLEMENT_CLASS(CTestHolder, CObject, 1.0f, &CTestHolder::Declare)

void CTestChoices::Declare(CClassInfo* info) {
    info->AddProperty(new CObjectArrayProperty(
        "Choice List", OM_FIELD(CTestChoices, m_ItemCount), 0, OM_FIELD(CTestChoices, m_ItemCapacity), 0,
        OM_FIELD(CTestChoices, m_Items), 0, OM_FIELD_OFFSET(CTestChoices, m_Items), 12, 0, "m_ChoiceList", 0,
        CTestLeft::GetStaticClassInfo(), 1, nullptr));
    info->AddProperty(new CIntProperty("Count", OM_FIELD(CTestChoices, m_Count), 0, 1, 0, nullptr, 0, 0));
}
OM_IMPLEMENT_CLASS(CTestChoices, CObject, 1.0f, &CTestChoices::Declare)

void CTestVersion::Declare(CClassInfo* info) {
    info->AddProperty(new CIntProperty("Version Number", OM_FIELD(CTestVersion, m_Number), 0, 1, 0, nullptr, 0, 0));
    info->AddProperty(new CStringProperty("Info String", OM_FIELD(CTestVersion, m_Info), 0, 1, "", nullptr));
}
// Registered with version 0.0, unlike the other test classes.
OM_IMPLEMENT_CLASS(CTestVersion, CObject, 0.0f, &CTestVersion::Declare)

CNamedValueList& CTestSkin::BlitTypes() {
    static CNamedValueList list;
    if (!list.GetCount()) {
        list.Add("Normal", 0);
        list.Add("Transparent Mask", 1);
        list.Add("Blend Black Bias", 2);
    }
    return list;
}

CNamedValueList& CTestSkin::Fonts() {
    // Both fonts carry the value 0, so the entries differ only by name.
    static CNamedValueList list;
    if (!list.GetCount()) {
        list.Add("Fonts/!default.ttf", 0);
        list.Add("Fonts/Arial.ttf", 0);
    }
    return list;
}

CNamedValueList& CTestSkin::Choices() {
    static CNamedValueList list;
    if (!list.GetCount()) {
        list.Add("First", 0);
        list.Add("Second", 0);
    }
    return list;
}

void CTestSkin::Declare(CClassInfo* info) {
    info->AddProperty(new CListItemProperty("Render/Blit Type", OM_FIELD(CTestSkin, m_BlitType), 0, &BlitTypes(), 1,
                                            "Transparent Mask", nullptr, 0));
    auto* font = new CListItemProperty("Font Family", OM_FIELD(CTestSkin, m_Font), 0, &Fonts(), 1, "!default.ttf",
                                       nullptr, 0);
    // The default "!default.ttf" gives only the file name, while the list entry holds
    // "Fonts/!default.ttf".
    font->SetFileNameOnly(true);
    info->AddProperty(font);
    auto* choice = new CListItemProperty("Choice", OM_FIELD(CTestSkin, m_Choice), 0, &Choices(), 1, nullptr, nullptr, 0);
    choice->SetAcceptIndex(true);
    info->AddProperty(choice);
}
OM_IMPLEMENT_CLASS(CTestSkin, CObject, 1.0f, &CTestSkin::Declare)

std::string ReadFileBytes(const std::string& path) {
    // Binary mode keeps the "\r\n" pairs the tests compare byte for byte; a file that cannot be
    // opened reads back as an empty string, with no error reported.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // trunc replaces any earlier contents instead of appending to them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Joins the PELMO_TEST_INPUTS path and the name with a slash.
std::string InputPath(const char* name) { return std::string(PELMO_TEST_INPUTS) + "/" + name; }

std::string ScratchFolder(const char* name) {
    const std::filesystem::path folder = std::filesystem::current_path() / "scratch" / name;
    // Removing the folder before creating it means each call starts with an empty folder, deleting
    // files from earlier calls with the same name.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}
