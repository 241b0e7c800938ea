// The forms test rig.
#include "FormsFixture.h"

#include <fstream>
#include <sstream>

#include "storefront/core/files/DataRoot.h"
#include "storefront/forms/CForm.h"
#include "storefront/forms/FormLookup.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/object/ObjectFatal.h"
#include "storefront/toolkit/frames/CJFrameWindow.h"

namespace {
// The test that is running. It lets the plain-function fatal hook reach that test's fatalMessages,
// and it is null outside SetUp and TearDown.
FormsTest* g_Current = nullptr;
void RecordFatal(const char* caption, const char* text) {
    // Each message is stored as "caption: text". Messages are dropped when no test is current.
    if (g_Current) g_Current->fatalMessages.push_back(std::string(caption) + ": " + text);
}
}  // namespace

std::string ReadInput(const std::string& relative) {
    // The file is read whole and byte for byte. A file that does not open gives an empty string.
    std::ifstream in(std::string(PELMO_TEST_INPUTS) + "/" + relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string RenderCanonical(CObject& object) {
    std::string text;
    object.RenderText(text, 0);
    return text;
}

// Setup runs in a fixed order. It registers the form classes, routes fatal messages to this test,
// then clears and rebuilds the folder "scratch/Suite.Name". Next it moves the working directory
// there and points DataRoot at "." so relative paths resolve inside it, then scans the list.
void FormsTest::SetUp() {
    ToolkitTest::SetUp();
    RegisterFormClasses();
    g_Current = this;
    SetObjectFatalHook(&RecordFatal);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder =
        std::filesystem::current_path() / "scratch" / (std::string(info->test_suite_name()) + "." + info->name());
    // This wipes leftovers from an earlier run of the same test.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Resources");
    std::filesystem::create_directories(folder / "Kelvane");
    // The old working directory and root are saved first, because TearDown restores them.
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    m_previousRoot = DataRoot();
    DataRoot() = ".";
    RescanList();
}

void FormsTest::TearDown() {
    // The screen, and the window with it, go before the list is cleared and the working directory
    // is restored.
    screen.reset();
    window = nullptr;
    GetGuiFormsList().ClearEntries();
    DataRoot() = m_previousRoot;
    std::filesystem::current_path(m_previousFolder);
    SetObjectFatalHook(nullptr);
    g_Current = nullptr;
    ToolkitTest::TearDown();
}

void FormsTest::PutText(const std::string& relative, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(relative).parent_path());
    std::ofstream out(relative, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void FormsTest::PutFixture(const char* fixture, const std::string& relative) { PutText(relative, ReadInput(fixture)); }

void FormsTest::PutListForm(const char* name) {
    // For example, "sample" copies the fixture "sample.guiform.txt" to
    // "Resources/sample.guiform.txt" and rescans.
    PutFixture((std::string(name) + ".guiform.txt").c_str(), std::string("Resources/") + name + ".guiform.txt");
    RescanList();
}

void FormsTest::RescanList() { GetGuiFormsList().SetLocation(nullptr, "Resources", 0); }

CFormWindow* FormsTest::MakeFormWindow(float scale) {
    MakeScreen(320, 240);
    // The window has the screen's size at the given scale.
    window = new CFormWindow(screen.get(), 320, 240, scale);
    screen->AddChild(window, 0, nullptr, 0, 0, kPlaceNoGrow);
    window->MoveTo(0, 0);
    // Session actions on this window reach the RecordingSession, whose fields the tests read.
    window->SetSession(&session);
    return window;
}

CJWindow* FormsTest::CurrentPageWidget() const {
    CFormFrameControl* page = window ? window->GetCurrentPage() : nullptr;
    return page ? page->GetWidget() : nullptr;
}

void FormsTest::ClickOn(CJWindow* target) {
    const Rect& r = target->GetScreenRect();
    // The centre comes from integer halving. For example, the rect (10,20)-(31,41) gives the point
    // (20,30).
    MoveMouse((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    Tick();
    PressButton(0);
    Tick();
    ReleaseButton(0);
    Tick();
}
