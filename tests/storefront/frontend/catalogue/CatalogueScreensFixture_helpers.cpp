// The catalogue screens' test rig.
#include "CatalogueScreensFixture.h"

#include <filesystem>

#include "storefront/forms/actions/CFormActionLaunchWebBrowser.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/forms/controls/CFormPictureControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CProperty.h"
#include "storefront/object/CResourceListRegistry.h"
#include "storefront/toolkit/theme/CSkinManager.h"

// The base rig runs first. The old bit depth is saved so TearDown can restore it. The fixture's
// Resources folder is copied into the working folder, and the form goes under Kelvane so that
// LoadForm("referral") finds it.
void CatalogueScreensTest::SetUp() {
    FormsTest::SetUp();
    // The library runs at 16 bits, which it sets at start-up; rescaled pictures take that depth.
    m_PreviousDepth = GetDisplayBitDepth();
    SetDisplayBitDepth(16);
    const std::filesystem::path fixture = std::filesystem::path(PELMO_TEST_INPUTS) / "screens";
    std::filesystem::copy(fixture / "Resources", "Resources",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(fixture / "referral.guiform.txt", "Kelvane/referral.guiform.txt",
                               std::filesystem::copy_options::overwrite_existing);
    // The lists must exist before RescanCatalogue points them at Resources. The skins are placed
    // before the window is made, and any "<%ApplicationID%>" in a form reads 42.
    MakeCatalogueLists();
    GetSkinManager().SetLocation("Skin Themes", "Resources", 0);
    RescanCatalogue();
    MakeFormWindow();
    window->AddSubstitution("<%ApplicationID%>", "42");
}

// Session objects are deleted before the base rig tears down. Skins and lists are then cleared or
// relocated so the next test starts clean.
void CatalogueScreensTest::TearDown() {
    GetKelvaneState().DeleteSessionObjects();
    FormsTest::TearDown();
    GetSkinManager().ClearEntries();
    GetResourceListRegistry().RelocateAll();
    // The library's raw pointers are dropped before m_Frames frees the frames they point to.
    graphics.libraryFrames.clear();
    m_Frames.clear();
    SetDisplayBitDepth(m_PreviousDepth);
}

// Closing the pages first means the loaded form replaces what was shown. A form that fails to load
// stops the test.
void CatalogueScreensTest::ShowLayout(const char* page) {
    window->ClosePages();
    ASSERT_TRUE(window->LoadForm("referral", page));
}

void CatalogueScreensTest::PutCatalogueFile(const std::string& name, const std::string& text) {
    PutText("Resources/" + name, text);
    RescanCatalogue();
}

void CatalogueScreensTest::RemoveCatalogueFile(const std::string& name) {
    std::filesystem::remove("Resources/" + name);
    RescanCatalogue();
}

// Points three lists at Resources, which makes them read their files again. The asset version list
// is left where it is.
void CatalogueScreensTest::RescanCatalogue() {
    GetGameInformationFiles().SetLocation(nullptr, "Resources", 0);
    GetApplicationListFiles().SetLocation(nullptr, "Resources", 0);
    GetManagerInformationFiles().SetLocation(nullptr, "Resources", 0);
}

// The rig owns the frame through m_Frames, and the library gets only a raw pointer to it, valid
// until TearDown.
CFrame* CatalogueScreensTest::AddLibraryFrame(const char* name, uint32_t width, uint32_t height) {
    auto frame = std::make_unique<CFrame>();
    frame->Create(width, height, 16);
    CFrame* raw = frame.get();
    m_Frames.push_back(std::move(frame));
    graphics.libraryFrames.emplace_back(name, raw);
    return raw;
}

std::string CatalogueScreensTest::CurrentPageName() const {
    CFormFrameControl* page = window->GetCurrentPage();
    // Answers an empty string when no page is shown.
    return page ? page->GetControlName().c_str() : "";
}

std::string CatalogueScreensTest::StaticText(const char* control) const {
    auto* text = window->FindControlAs<CFormStaticControl>(control);
    // A sentinel string tells a missing control apart from a static control with empty text.
    return text ? text->GetText().c_str() : "<no static control>";
}

std::string CatalogueScreensTest::PictureName(const char* control) const {
    auto* picture = window->FindControlAs<CFormPictureControl>(control);
    return picture ? picture->GetImageName().c_str() : "<no picture control>";
}

// Finds the property through the control's class info and writes its value as text. A missing
// control and a missing property both give "<no property>".
std::string CatalogueScreensTest::PropertyText(const char* control, const char* property) const {
    CFormControl* found = window->FindControl(control);
    CProperty* p = found ? found->GetClassInfo()->FindProperty(CRefString(property), nullptr) : nullptr;
    if (!p) return "<no property>";
    CRefString text;
    p->ValueToText(found, text);
    return text.c_str();
}

std::string CatalogueScreensTest::WebLink(CFormAction* action) {
    // dynamic_cast gives null both for a null action and for any other action type, so both answer
    // an empty string.
    auto* web = dynamic_cast<CFormActionLaunchWebBrowser*>(action);
    return web ? web->GetUrl().c_str() : "";
}
