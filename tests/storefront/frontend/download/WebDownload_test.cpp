// Web downloads: a form's download control fetches from a local server into "Update/", reports
// progress and status frame by frame, and ends with exactly one of its success or failure actions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "../update/UpdateRig.h"
#include "../http/LocalHttpServer.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/download/CDownloadWorkerWindow.h"
#include "storefront/frontend/download/CFormWebDownloadURLControl.h"
#include "storefront/frontend/download/DownloadActions.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

class WebDownload : public UpdateTest {
public:
    // The test form's main page, its download pointing at the address.
    CFormWebDownloadURLControl* ShowForm(const std::string& url, const std::string& file = "Update/Update.red") {
        PutListForm("updates");
        MakeFormWindow();
        window->AddSubstitution("<%UpdateURL%>", url.c_str());
        window->AddSubstitution("<%UpdateFile%>", file.c_str());
        if (!window->LoadForm("updates", "Main")) return nullptr;
        return window->FindControlAs<CFormWebDownloadURLControl>("Downloader");
    }
    // Frames until the transfer has been reported; at most a few thousand.
    void TickUntilReported(CFormWebDownloadURLControl* control) {
        for (int i = 0; i < 20000 && control->GetWidget() && control->GetWidget()->IsTransferring(); ++i) Tick();
    }
    int Count(const char* label) { return CCountingTestAction::Counts()[label]; }
    std::string StatusText() {
        auto* status = window->FindControlAs<CFormStaticControl>("Status");
        return status ? status->GetText().c_str() : "";
    }
};

TEST_F(WebDownload, ProgressIsCountedInWholePercentsAndShownInTheStatus) {
    UseScriptedClient();
    CFormWebDownloadURLControl* control = ShowForm("http://example.invalid/u");
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->Start());
    const struct {
        const char* name;
        int32_t length;
        uint32_t received;
        int ticks;  // progress actions this frame
        const char* statusEnd;
    } frames[] = {
        {"455 of 1000", 1000, 455, 45, " 45.500000"},
        {"no new whole percent", 1000, 455, 0, " 45.500000"},
        {"one more percent", 1000, 460, 1, " 46.000000"},
        {"past the length", 1000, 2000, 54, " 100.000000"},
        {"length unknown", -1, 3000, 0, " 0.000000"},
        {"length zero", 0, 10, 0, " 0.000000"},
    };
    int before = 0;
    for (const auto& f : frames) {
        client.running = true;
        client.length = f.length;
        client.received = f.received;
        Tick();
        EXPECT_EQ(Count("tick") - before, f.ticks) << f.name;
        before = Count("tick");
        const std::string status = StatusText();
        EXPECT_EQ(status.substr(0, 18), "Receiving Response") << f.name;
        EXPECT_TRUE(status.size() >= std::strlen(f.statusEnd) &&
                    status.compare(status.size() - std::strlen(f.statusEnd), std::string::npos, f.statusEnd) == 0)
            << f.name << ": " << status;
        EXPECT_EQ(Count("failed") + Count("no update"), 0) << f.name;
    }
    client.running = false;
    client.succeeded = false;
    Tick();
    Tick();
    EXPECT_EQ(Count("failed"), 1) << "the end is reported once";
}

TEST_F(WebDownload, StartsAreRefusedWhenTheyCannotRunOrWouldWriteOutsideTheStagingFolder) {
    UseScriptedClient();
    const struct {
        const char* destination;
        bool busy;
        bool started;
    } cases[] = {
        {"Update/Update.red", false, true},   {"update\\Other.red", false, true},
        {"Update/Update.red", true, false},   {"../Update.red", false, false},
        {"Update/../Ombrisk.dll", false, false}, {"/tmp/Update.red", false, false},
        {"Update/", false, false},            {"Ombrisk.dll", false, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        CFormWebDownloadURLControl* control = ShowForm("http://example.invalid/u", c.destination);
        ASSERT_NE(control, nullptr) << c.destination;
        client.running = c.busy;
        const int startsBefore = client.starts;
        EXPECT_EQ(control->Start(), c.started) << c.destination << (c.busy ? " (busy)" : "");
        EXPECT_EQ(client.starts - startsBefore, c.started ? 1 : 0) << c.destination;
        if (!c.started) EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{}) << c.destination;
        client.running = false;
        control->GetWidget()->CancelTransfer();
        screen.reset();
        window = nullptr;
    }
}

TEST_F(WebDownload, AWorkerNeverStartedRunsNothingAndAClosedOneCancelsItsTransfer) {
    UseScriptedClient();
    CFormWebDownloadURLControl* control = ShowForm("http://example.invalid/u");
    ASSERT_NE(control, nullptr);
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_TRUE(CCountingTestAction::Counts().empty());
    ASSERT_TRUE(control->Start());
    EXPECT_TRUE(IsWebDownloadRunning());
    window->SwitchToPage("LastUpdateFailed");  // the download's page goes away
    Tick();
    EXPECT_EQ(client.cancels, 1);
    EXPECT_FALSE(IsWebDownloadRunning());
    EXPECT_EQ(Count("failed") + Count("no update"), 0) << "a cancelled transfer reports to nobody";
}

TEST_F(WebDownload, TheInitiateActionStartsOnlyADownloadControl) {
    UseScriptedClient();
    ASSERT_NE(ShowForm("http://example.invalid/u"), nullptr);
    const struct {
        const char* name;
        bool answer;
    } cases[] = {{"Downloader", true}, {"Status", false}, {"Nobody", false}, {"", false}};
    for (const auto& c : cases) {
        const std::string text = std::string("CFormActionInitiateWebDownloadURL\r\n{\r\n\tName Of Form Web Download URL "
                                             "Control=") + c.name + "\r\n}\r\n";
        CObjectFileStream stream;
        ASSERT_TRUE(stream.Attach(text, CObjectFileStream::kRead, true));
        CFormActionInitiateWebDownloadURL action;
        ASSERT_TRUE(action.ReadFromStream(stream)) << c.name;
        client.running = false;
        EXPECT_EQ(action.Execute(), c.answer) << c.name;
    }
    CFormActionAutoDialWeb dial;
    EXPECT_TRUE(dial.Execute()) << "whatever the dial answers";
}

// The whole road over HTTP: the signed bundle served by a local server, downloaded by the form,
// staged by the success action; damaged or failed transfers end with the failure action or a
// refused bundle, and nothing is staged.
TEST_F(WebDownload, TheServedBundleIsDownloadedAndStagedAndBadTransfersStageNothing) {
    const std::string good(reinterpret_cast<const char*>(ReadBytes(Data("bundles/Update.red")).data()),
                           ReadBytes(Data("bundles/Update.red")).size());
    const std::string bad(reinterpret_cast<const char*>(ReadBytes(Data("bundles/BadSignature.red")).data()),
                          ReadBytes(Data("bundles/BadSignature.red")).size());
    LocalHttpServer server;
    server.AddRoute("/good", [&](const HttpTestRequest&) { return LocalHttpServer::Answer(200, good); });
    server.AddRoute("/bad", [&](const HttpTestRequest&) { return LocalHttpServer::Answer(200, bad); });
    server.AddRoute("/cut", [&](const HttpTestRequest&) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(good.size()) + "\r\nConnection: close\r\n\r\n" +
               good.substr(0, good.size() / 2);
    });
    server.AddRoute("/error", [&](const HttpTestRequest&) { return LocalHttpServer::Answer(500, "no update here"); });
    ASSERT_TRUE(server.Start());
    const struct {
        const char* path;
        bool staged;
        int failed;    // the transfer's failure action
        int refused;   // a whole transfer whose bundle was refused
    } cases[] = {
        {"/good", true, 0, 0},
        {"/bad", false, 0, 1},
        {"/cut", false, 1, 0},
        {"/error", false, 1, 0},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Backup");
        PutLibrary();
        CCountingTestAction::Counts().clear();
        GetKelvaneState().SetUpdateRequired(false);
        CFormWebDownloadURLControl* control = ShowForm(server.Url(c.path));
        ASSERT_NE(control, nullptr) << c.path;
        ASSERT_TRUE(control->Start()) << c.path;
        TickUntilReported(control);
        ASSERT_FALSE(control->GetWidget()->IsTransferring()) << c.path;
        EXPECT_EQ(GetKelvaneState().IsUpdateRequired(), c.staged) << c.path;
        EXPECT_EQ(Count("failed"), c.failed) << c.path;
        EXPECT_EQ(Count("no update"), 0) << c.path;
        EXPECT_LE(Count("tick"), 100) << c.path;
        if (c.staged) {
            EXPECT_TRUE(SameBytes("Update/Kelvane.dat", Data("expected/Kelvane.dat")));
            EXPECT_TRUE(updatesig::VerifyFile("Update/Channel.dat"));
        } else {
            EXPECT_FALSE(std::filesystem::exists("Update/Kelvane.dat")) << c.path;
            EXPECT_FALSE(std::filesystem::exists("Backup/Kelvane.dat")) << c.path;
        }
        for (const char* name : {"Kelvane.dat", "Channel.dat", "Ombrisk.dll"})
            EXPECT_TRUE(SameBytes(name, Data(std::string("library/") + name))) << c.path << ": " << name;
        screen.reset();
        window = nullptr;
    }
}

}  // namespace
