// The update steps of a menu frame: the failure page on request, the shared update once a session
// and never during a download, its page (full screen on the very first attempt, which is recorded
// in the settings), and the end of the session once an update is staged.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "UpdateRig.h"
#include "storefront/core/os/RegistryValues.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/download/CDownloadWorkerWindow.h"
#include "storefront/frontend/download/CFormWebDownloadURLControl.h"
#include "storefront/frontend/update/FrameUpdateSteps.h"
#include "storefront/frontend/update/StagingJob.h"
#include "tools/updatebundle/BundleWriter.h"

namespace {

int g_checks = 0;
bool g_stages = false;
bool CountingCheck() {
    ++g_checks;
    return g_stages;
}

class FrameUpdateSteps : public UpdateTest {
public:
    void SetUp() override {
        UpdateTest::SetUp();
        g_checks = 0;
        g_stages = false;
        SetSharedUpdateCheckForTesting(&CountingCheck);
        CKelvaneState& s = GetKelvaneState();
        s.SetApplication(4321, "Test Game", 1.0f, 7, 7);
        s.SetMenuType(1);
        s.SetFirstSharedUpdateAttemptDone(false);
        s.SetSessionActive(true);
        PutListForm("updates");
        MakeFormWindow();
        window->AddSubstitution("<%UpdateURL%>", "http://example.invalid/u");
        window->AddSubstitution("<%UpdateFile%>", "Update/Update.red");
        ASSERT_TRUE(window->LoadForm("updates", "Main"));
    }
    void TearDown() override {
        SetSharedUpdateCheckForTesting(nullptr);
        GetKelvaneState().SetSessionActive(false);
        GetKelvaneState().SetFirstSharedUpdateAttemptDone(false);
        UpdateTest::TearDown();
    }
    // One frame's update steps around the tick, as the frame draw runs them, with the staging it
    // starts seen through to its end and the frame after it.
    void Frame(bool firstOfSession, bool skip = false, bool showFailed = false) {
        CKelvaneState& s = GetKelvaneState();
        s.SetUpdateRequired(false);
        BeforeMenuTick(showFailed, firstOfSession);
        AfterMenuTick(s, screen.get(), skip);
        if (!IsStagingRunning()) return;
        FinishStaging();
        s.SetUpdateRequired(false);
        BeforeMenuTick(false, false);
        AfterMenuTick(s, screen.get(), skip);
    }
    std::string Page() const {
        CFormFrameControl* page = window->GetCurrentPage();
        return page ? page->GetControlName().c_str() : "";
    }
    static uint32_t StoredAttempt(bool* found) {
        return RegReadDword(GetGameRegistryKey(4321).c_str(), "DoneFirstSharedUpdateAttempt", found);
    }
};

TEST_F(FrameUpdateSteps, TheFailurePageIsShownWhenTheGameAsks) {
    Frame(true, false, false);
    EXPECT_EQ(Page(), "Main");
    Frame(false, false, true);
    EXPECT_EQ(Page(), "LastUpdateFailed");
}

TEST_F(FrameUpdateSteps, TheSharedUpdateRunsOnceASessionUnlessSkipped) {
    bool found = false;
    Frame(true);
    Frame(false);
    Frame(false);
    EXPECT_EQ(g_checks, 1);
    EXPECT_EQ(StoredAttempt(&found), 1u);
    EXPECT_TRUE(found);
    EXPECT_TRUE(GetKelvaneState().IsFirstSharedUpdateAttemptDone());
    EXPECT_EQ(Page(), "Main") << "nothing was staged";
    Frame(true, true);
    Frame(false, true);
    EXPECT_EQ(g_checks, 1) << "skipped while the game says so";
    Frame(false);
    EXPECT_EQ(g_checks, 2) << "a new session checks again";
    GetKelvaneState().SetMenuType(2);
    Frame(true);
    EXPECT_EQ(g_checks, 2) << "only the catalogue menu checks";
}

TEST_F(FrameUpdateSteps, NoSharedUpdateRunsWhileADownloadLandsInTheStagingFolder) {
    UseScriptedClient();
    auto* control = window->FindControlAs<CFormWebDownloadURLControl>("Downloader");
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->Start());
    Frame(true);
    Frame(false);
    EXPECT_EQ(g_checks, 0);
    client.running = false;
    client.succeeded = false;
    Tick();  // the worker reports the end
    EXPECT_FALSE(IsWebDownloadRunning());
    Frame(false);
    EXPECT_EQ(g_checks, 1) << "due from the session's start, run once the download is over";
}

// The session goes on while the game makes the update ready to install: the update stays reported
// at every frame, and the page (which says so) stays.
TEST_F(FrameUpdateSteps, AStagedUpdateShowsItsPageAndStaysReportedWhileTheSessionLasts) {
    const struct {
        const char* name;
        bool firstAttemptDone;
        const char* page;
    } cases[] = {
        {"first attempt ever", false, "PerformingKelvaneUpdateFullScreen"},
        {"a later attempt", true, "PerformingKelvaneUpdate"},
    };
    for (const auto& c : cases) {
        CKelvaneState& s = GetKelvaneState();
        s.SetSessionActive(true);
        s.SetFirstSharedUpdateAttemptDone(c.firstAttemptDone);
        window->SwitchToPage("Main");
        g_stages = true;
        Frame(true);
        EXPECT_TRUE(s.IsUpdateRequired()) << c.name;
        EXPECT_EQ(Page(), c.page) << c.name;
        s.SetUpdateRequired(false);
        BeforeMenuTick(false, false);
        AfterMenuTick(s, screen.get(), false);
        EXPECT_TRUE(s.IsUpdateRequired()) << c.name;
        EXPECT_EQ(Page(), c.page) << c.name;
        EXPECT_TRUE(s.IsSessionActive()) << c.name;
    }
}

// The service pack of a version, at a path of the library folder.
void PutServicePack(const std::string& path, int32_t version) {
    using namespace updatebundle;
    UpdateTest::WriteBytes(path, Pack({Entry("Resources/Kelvane.version.txt", VersionText(version, "Service"))}));
}

// A check that stages a service of version 5 over the one of version 3 in force.
bool StagingCheck() {
    ++g_checks;
    PutServicePack("Update/Kelvane.dat", 5);
    return true;
}

// An update told to the game and installed since: the next session starts on a short page that says
// so, once. One the game has not installed yet (its files still wait in "Update/") says nothing yet;
// one whose install failed and was dropped has its own page; one rolled back with no failure page
// asked (the flag set, its version not the one in force) says nothing; and no later session calls
// any of them installed.
TEST_F(FrameUpdateSteps, TheSessionAfterAnInstallSaysTheCatalogueWasUpdated) {
    const struct {
        const char* name;
        bool stillWaiting;
        bool installFailed;   // the game asks for the failure page
        int32_t inForce;      // the service version in force at the next session
        const char* page;
        const char* laterPage;  // once the files no longer wait
    } cases[] = {
        {"installed", false, false, 5, "CatalogueUpdated", "Main"},
        {"not installed yet", true, false, 5, "Main", "CatalogueUpdated"},
        {"the install failed", false, true, 3, "LastUpdateFailed", "Main"},
        {"rolled back, no failure page", false, false, 3, "Main", "Main"},
    };
    SetSharedUpdateCheckForTesting(&StagingCheck);
    for (const auto& c : cases) {
        bool found = false;
        (void)RegWriteDword(GetGameRegistryKey(4321).c_str(), "UpdateToldToGame", 0);
        std::filesystem::remove_all("Update");
        std::filesystem::create_directories("Update");
        PutServicePack("Kelvane.dat", 3);
        window->SwitchToPage("Main");
        Frame(true);
        ASSERT_TRUE(GetKelvaneState().IsUpdateRequired()) << c.name;
        if (!c.stillWaiting) std::filesystem::remove_all("Update");
        PutServicePack("Kelvane.dat", c.inForce);
        window->SwitchToPage("Main");
        Frame(true, true, c.installFailed);
        EXPECT_EQ(Page(), c.page) << c.name;
        window->SwitchToPage("Main");
        std::filesystem::remove_all("Update");
        Frame(true, true);
        // Installed at last between the sessions, or said once already, or failed and dropped.
        EXPECT_EQ(Page(), c.laterPage) << c.name << ": a later session";
        EXPECT_EQ(RegReadDword(GetGameRegistryKey(4321).c_str(), "UpdateToldToGame", &found), 0u) << c.name;
    }
}

}  // namespace
