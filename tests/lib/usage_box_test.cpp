// The binding's usage-error box stands in the game's window as its other boxes do: a wrapper called
// before OM_Initialize returns at once, and the game's frames go on while the box waits for OK.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api/OmbriskApi.h"
#include "lib/om_apifunctions.h"
#include "platform/Backends.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/WindowMessageBox.h"
#include "platform/headless/HeadlessBackend.h"
#include "tests/lib/BindingFixture.h"

namespace {

// The headless backend as a display would show it: boxes stand only where someone sees them.
class ShownHeadless : public platform::HeadlessBackend {
public:
    bool hasDisplay() const override { return true; }
};

LRESULT quietProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

class UsageBox : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        // No hook: the box goes where a player would see it.
        platform::setMessageBoxHook(nullptr);
        ASSERT_TRUE(platform::startBackend("headless"));
        platform::setBackend(std::make_unique<ShownHeadless>());
        platform::WindowDesc desc;
        desc.clientWidth = 320;
        desc.clientHeight = 200;
        desc.proc = quietProc;
        window_ = CreateGameWindow(desc);
        ASSERT_NE(window_, nullptr);
        // The game's window, shown: where a box with no window named stands.
        ShowWindow(window_, true);
        SetFocus(window_);
    }
    void TearDown() override {
        DestroyWindow(window_);
        platform::stopBackend();
        BindingTest::TearDown();
    }
    HWND window_ = nullptr;
};

// Both the usage box and the corruption box stand in the window and hold nothing: each wrapper
// answers its neutral value at once, and a box of the same words is not stacked again.
TEST_F(UsageBox, TheUsageBoxStandsInTheGamesWindowBesideTheApplicationErrorBox) {
    const struct {
        const char* name;
        void (*call)();
        const char* caption;
        const char* text;
    } cases[] = {
        {"a wrapper before OM_Initialize", [] { EXPECT_EQ(OM_GetValueAsInt("answer", 7), 7); },
         "Error In Ombrisk API Usage", "Must call OM_Initialize before any other API function."},
        {"the same wrapper again", [] { EXPECT_TRUE(OM_IsTheMenuSessionComplete()); }, "Error In Ombrisk API Usage",
         "Must call OM_Initialize before any other API function."},
    };
    int standing = 0;
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        c.call();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("[") + c.caption + "] " + c.text), std::string::npos) << c.name << ": " << said;
        standing = platform::messageBoxesStandingIn(window_);
        EXPECT_EQ(standing, 1) << c.name << ": one box, standing in the window, not stacked";
    }
    // The corruption box of a library that is not there stands beside it.
    EXPECT_EQ(initialize(), OM_ERROR_CODE_DLL_NOT_FOUND);
    EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200), OM_ERROR_CODE_NONE);
    EXPECT_EQ(platform::messageBoxesStandingIn(window_), standing + 1);
    OM_ShutDown();
}

}  // namespace
