// The simple actions on the sample form: session flags, controls found by name and class, pages,
// and the browser, which takes only plain web addresses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "TestActions.h"
#include "storefront/core/os/ProcessLaunch.h"
#include "storefront/core/os/RegistryValues.h"
#include "storefront/forms/controls/CFormCheckBoxControl.h"
#include "storefront/forms/controls/CFormEditControl.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/forms/controls/CFormProgressBarControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/toolkit/controls/CJEditBox.h"

namespace {

// Each test runs on the sample form opened at "Main", with "<%Player%>" set to Ann and no value
// for "<%Place%>". Spawn requests are captured in spawned.
class ActionsTest : public FormsTest {
public:
    void SetUp() override {
        FormsTest::SetUp();
        PutFixture("sample.guiform.txt", "Kelvane/sample.guiform.txt");
        MakeFormWindow();
        window->AddSubstitution("<%Player%>", "Ann");
        ASSERT_TRUE(window->LoadForm("sample", "Main"));
        // Every spawn request's argv is recorded, and the hook answers true.
        SetSpawnHook([this](const SpawnRequest& request, int32_t*) {
            spawned.push_back(request.argv);
            return true;
        });
    }
    void TearDown() override {
        // The hook is removed before the base teardown, so it never outlives this fixture's
        // spawned list.
        SetSpawnHook(nullptr);
        FormsTest::TearDown();
    }
    bool Run(const char* file) {
        // The unique_ptr owns the action read from the file. A file that does not read fails the
        // expectation, and Run then answers false.
        std::unique_ptr<CFormAction> action(ReadActionFile(file));
        EXPECT_NE(action, nullptr) << file;
        return action && action->Execute();
    }
    std::vector<std::vector<std::string>> spawned;
};

}  // namespace

TEST_F(ActionsTest, SessionActionsReachTheSessionOfTheFormWindow) {
    // The flag starts false. After the set action the session holds it, and it is also written to
    // the registry as the dword 1.
    EXPECT_FALSE(Run("get-always-connected.txt"));
    EXPECT_TRUE(Run("set-always-connected.txt"));
    EXPECT_TRUE(session.alwaysConnected);
    EXPECT_TRUE(Run("get-always-connected.txt"));
    RegistryValue value;
    ASSERT_TRUE(RegistryRead(RegistryHive::LocalMachine, GetProductRegistryKey().c_str(), "AlwaysConnected", value));
    EXPECT_EQ(value.dword, 1u);

    EXPECT_FALSE(Run("get-last-web.txt"));
    EXPECT_TRUE(Run("set-last-web.txt"));
    EXPECT_TRUE(Run("get-last-web.txt"));
    EXPECT_TRUE(Run("minimize.txt"));
    EXPECT_TRUE(Run("return-to-game.txt"));
    // After minimize and return-to-game, the recording session has counted exactly one end of the
    // menu session.
    EXPECT_EQ(session.ends, 1);
}

TEST_F(ActionsTest, ControlActionsAnswerFalseForMissingOrOtherControls) {
    struct Case {
        const char* file;
        bool expected;
    };
    // Only tick-visits succeeds. The others name a control of another class, an empty name, a
    // missing control, or an empty page or form.
    const Case cases[] = {
        {"tick-visits.txt", true},       {"tick-wrong-class.txt", false}, {"set-text-empty-name.txt", false},
        {"clear-edit-wrong-class.txt", false}, {"get-check-missing.txt", false}, {"switch-empty.txt", false},
        {"load-empty.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.file), c.expected) << c.file;
    // The false answers changed nothing else.
    EXPECT_EQ(window->FindControlAs<CFormProgressBarControl>("Visits")->GetTickCount(), 2)
        << "once by the page's enter action, once while hidden";
    // The default text keeps a literal backslash-n and an unfilled "<%Place%>", since this fixture
    // substitutes only "<%Player%>".
    EXPECT_STREQ(window->FindControlAs<CFormStaticControl>("Greeting")->GetText().c_str(), "Hello Ann\\nfrom <%Place%>");
}

TEST_F(ActionsTest, ControlActionsChangeTheirControls) {
    window->FindControlAs<CFormEditControl>("Email")->GetWidget()->SetText("typed");
    EXPECT_TRUE(Run("clear-edit.txt"));
    EXPECT_STREQ(window->FindControlAs<CFormEditControl>("Email")->GetText().c_str(), "");

    EXPECT_TRUE(Run("get-check.txt"));
    EXPECT_TRUE(Run("uncheck.txt"));
    EXPECT_FALSE(Run("get-check.txt"));

    EXPECT_TRUE(Run("set-text.txt"));
    // Set text stores the action's text as written. Tokens in it are not substituted.
    EXPECT_STREQ(window->FindControlAs<CFormStaticControl>("Greeting")->GetText().c_str(), "New <%Player%>")
        << "taken as stored";
    EXPECT_TRUE(Run("restore-text.txt"));
    // Restoring brings back the default text with Ann filled in.
    EXPECT_STREQ(window->FindControlAs<CFormStaticControl>("Greeting")->GetText().c_str(), "Hello Ann\\nfrom <%Place%>");

    EXPECT_TRUE(Run("tick-visits.txt"));
    EXPECT_TRUE(Run("reset-visits.txt"));
    // Reset brings the count back to zero however many ticks came before.
    EXPECT_EQ(window->FindControlAs<CFormProgressBarControl>("Visits")->GetTickCount(), 0);
}

TEST_F(ActionsTest, PageActionsSwitchAndGoBack) {
    EXPECT_TRUE(Run("switch-done.txt"));
    EXPECT_STREQ(window->GetCurrentPage()->GetControlName().c_str(), "Done");
    EXPECT_TRUE(Run("back.txt"));
    EXPECT_STREQ(window->GetCurrentPage()->GetControlName().c_str(), "Main");
}

TEST_F(ActionsTest, TheBrowserOpensOnlyPlainWebAddresses) {
    struct Case {
        const char* file;
        bool expected;
    };
    const Case cases[] = {
        {"browser-https.txt", true},   {"browser-http.txt", true},    {"browser-empty.txt", false},
        {"browser-file.txt", false},   {"browser-script.txt", false}, {"browser-option.txt", false},
        {"browser-blank.txt", false},
    };
    // An accepted address spawns exactly one process and a refused one spawns none. Only the http
    // and https cases are accepted.
    for (const Case& c : cases) {
        spawned.clear();
        EXPECT_EQ(Run(c.file), c.expected) << c.file;
        EXPECT_EQ(spawned.size(), c.expected ? 1u : 0u) << c.file;
    }
    spawned.clear();
    Run("browser-https.txt");
    ASSERT_EQ(spawned.size(), 1u);
    // The browser is launched as xdg-open with the address as its single argument.
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", "https://example.org/shop?a=1"}));
}
