// Web downloads: a form's download control fetches from a local server into "Update/", reports
// progress and status frame by frame, and ends with exactly one of its success or failure actions.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../update/UpdateRig.h"
#include "../http/LocalHttpServer.h"
#include "CountingCallback.h"
#include "UnopenableFile.h"
#include "platform/files/UserFolders.h"
#include "storefront/forms/CForm.h"
#include "storefront/forms/actions/CFormAction.h"
#include "storefront/forms/controls/CFormFrameControl.h"
#include "storefront/forms/controls/CFormStaticControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/download/CDownloadWorkerWindow.h"
#include "storefront/frontend/update/DownloadedPack.h"
#include "storefront/frontend/download/CFormWebDownloadURLControl.h"
#include "storefront/frontend/download/DownloadActions.h"
#include "storefront/frontend/download/HttpWarmUp.h"
#include "storefront/frontend/download/PartFileWriter.h"
#include "storefront/frontend/http/CHttpClient.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "storefront/object/CObjectFileStream.h"
#include "tests/PlantedCases.h"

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
    // Frames until the transfer has been reported. The frames give the server's and the file
    // writer's threads the processor between them, so a busy machine only adds frames; the bound
    // only ends a transfer that never would.
    void TickUntilReported(CFormWebDownloadURLControl* control) {
        for (int i = 0; i < 2000000 && control->GetWidget() && control->GetWidget()->IsTransferring(); ++i) {
            Tick();
            std::this_thread::yield();
        }
        // A fetched bundle is staged beside the frames; its outcome comes when that is over.
        FinishStaging();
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
        {"455 of 1000", 1000, 455, 45, " 45.5"},
        {"no new whole percent", 1000, 455, 0, " 45.5"},
        {"one more percent", 1000, 460, 1, " 46.0"},
        {"past the length", 1000, 2000, 54, " 100.0"},
        {"length unknown", -1, 3000, 0, " 0.0"},
        {"length zero", 0, 10, 0, " 0.0"},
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

// The client on a local server that sends half the body, then holds the connection: once bytes have
// arrived the page says the response is arriving, never "Request Sent" as before the body, and
// after 15 s of the frames' time with nothing more, that the transfer stalled beside it. The rest
// ends the transfer as a success.
TEST_F(WebDownload, TheStatusMovesOnOnceTheBodyArrives) {
    const std::string body(4000, 'b');
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool open = false;
    auto openGate = [&] {
        {
            std::lock_guard<std::mutex> lock(gateMutex);
            open = true;
        }
        gateOpened.notify_all();
    };
    LocalHttpServer server;
    server.AddRoute("/half", [&](const HttpTestRequest& request) {
        request.send("HTTP/1.1 200 OK\r\nContent-Length: 4000\r\nConnection: close\r\n\r\n" + body.substr(0, 2000));
        std::unique_lock<std::mutex> lock(gateMutex);
        gateOpened.wait(lock, [&] { return open; });
        return body.substr(2000);
    });
    ASSERT_TRUE(server.Start());
    // Opened however the case ends, before the server's thread is joined.
    struct GateOpener {
        std::function<void()> open;
        ~GateOpener() { open(); }
    } opener{openGate};
    std::filesystem::remove_all("Update");
    CFormWebDownloadURLControl* control = ShowForm(server.Url("/half"), "Update/Other.bin");
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->Start());
    CWebClient* http = CHttpClient::Instance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (http->GetBytesReceived() < 2000 && control->GetWidget()->IsTransferring() &&
           std::chrono::steady_clock::now() < deadline) {
        Tick();
        std::this_thread::yield();
    }
    ASSERT_EQ(http->GetBytesReceived(), 2000u);
    Tick();
    EXPECT_EQ(StatusText(), "Receiving Response 50.0");
    Tick(15.0);
    EXPECT_EQ(StatusText(), "Receiving Response 50.0 - stalled (nothing received for 15 s)");
    openGate();
    TickUntilReported(control);
    EXPECT_EQ(Count("failed"), 0);
    EXPECT_EQ(ReadBytes("Update/Other.bin"), std::vector<uint8_t>(body.begin(), body.end()));
}

TEST_F(WebDownload, AnInstallWithoutAnUpdateKeySaysUpdatesComeWithTheSystemsPackagesAndFetchesNothing) {
    UseScriptedClient();
    platform::InstallPlaces places;
    places.layout = platform::Layout::Installed;
    places.program = places.data = places.library = std::filesystem::current_path().string() + "/";
    ::setenv("XDG_DATA_HOME", (std::filesystem::current_path() / "xdg").c_str(), 1);
    platform::setInstallPlacesForTesting(&places);
    struct Case {
        const char* name;
        bool key;
    };
    for (const Case c : {Case{"no key", false}, Case{"a key", true}}) {
        if (!c.key) updatesig::SetPublicKeyForTesting(nullptr);
        CCountingTestAction::Counts().clear();
        CFormWebDownloadURLControl* control = ShowForm("http://example.invalid/u");
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_TRUE(control->Start()) << c.name;
        Tick();
        EXPECT_EQ(StatusText().find("system's packages") != std::string::npos, !c.key) << c.name << ": " << StatusText();
        if (!c.key) EXPECT_FALSE(control->GetWidget() && control->GetWidget()->IsTransferring()) << c.name;
        // The page moves on from its fetch to what is true, once.
        Tick();
        EXPECT_EQ(Count("no key"), c.key ? 0 : 1) << c.name;
        if (!c.key) {
            uint8_t key[32] = {1};
            updatesig::SetPublicKeyForTesting(key);
        }
    }
    platform::setInstallPlacesForTesting(nullptr);
    ::unsetenv("XDG_DATA_HOME");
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

// A transfer writes under a temporary name: only a success leaves a file, at the destination, and
// an earlier file there does not outlive a failed transfer.
TEST_F(WebDownload, OnlyASuccessfulTransferLeavesItsFile) {
    const std::string body(1200, 'u');
    LocalHttpServer server;
    server.AddRoute("/ok", [&](const HttpTestRequest&) { return LocalHttpServer::Answer(200, body); });
    server.AddRoute("/missing", [](const HttpTestRequest&) { return LocalHttpServer::Answer(404, "not here"); });
    server.AddRoute("/error", [](const HttpTestRequest&) {
        return LocalHttpServer::Answer(500, std::string(900, 'e'));
    });
    server.AddRoute("/cut-by-length", [&](const HttpTestRequest&) {
        return "HTTP/1.1 200 OK\r\nContent-Length: 1200\r\nConnection: close\r\n\r\n" + body.substr(0, 700);
    });
    server.AddRoute("/cut-chunked", [&](const HttpTestRequest&) {
        return std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n") +
               "400\r\n" + std::string(1024, 'c') + "\r\n";
    });
    ASSERT_TRUE(server.Start());
    const struct {
        const char* path;
        bool kept;
    } cases[] = {
        {"/ok", true}, {"/missing", false}, {"/error", false}, {"/cut-by-length", false}, {"/cut-chunked", false},
    };
    for (const auto& c : cases) {
        for (bool earlierFile : {false, true}) {
            std::filesystem::remove_all("Update");
            if (earlierFile) WriteBytes("Update/Other.bin", std::vector<uint8_t>(20, 'x'));
            CCountingTestAction::Counts().clear();
            CFormWebDownloadURLControl* control = ShowForm(server.Url(c.path), "Update/Other.bin");
            ASSERT_NE(control, nullptr) << c.path;
            ASSERT_TRUE(control->Start()) << c.path;
            TickUntilReported(control);
            ASSERT_FALSE(control->GetWidget()->IsTransferring()) << c.path;
            EXPECT_EQ(Count("failed"), c.kept ? 0 : 1) << c.path;
            EXPECT_EQ(FilesIn("Update"), c.kept ? std::vector<std::string>{"Other.bin"} : std::vector<std::string>{})
                << c.path << (earlierFile ? " over an earlier file" : "");
            if (c.kept) EXPECT_EQ(ReadBytes("Update/Other.bin"), std::vector<uint8_t>(body.begin(), body.end()));
            screen.reset();
            window = nullptr;
        }
    }
}

// The frames only hand the fetched bytes over: the part file is written on a thread of its own, and
// while that thread is held (a disk that stalls) the frames go on and stop taking bytes once its
// queue is full, so neither a frame nor the memory waits on the disk.
TEST_F(WebDownload, TheFramesWriteNoByteOfTheFileAndGoOnWhileTheDiskStalls) {
    constexpr size_t kBody = 12u << 20;
    // Past the writer's queue, by a read at most.
    constexpr uint32_t kMostTakenWhileHeld = (8u << 20) + 1025;
    std::string body(kBody, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131u) >> 7);
    LocalHttpServer server;
    server.AddRoute("/big", [&](const HttpTestRequest&) { return LocalHttpServer::Answer(200, body); });
    ASSERT_TRUE(server.Start());
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<uint64_t> writtenByFrames{0};
    std::atomic<uint64_t> writtenBeside{0};
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool open = false;
    CPartFileWriter::SetWriteHookForTesting([&](uint32_t bytes) {
        if (std::this_thread::get_id() == mainThread) {
            writtenByFrames += bytes;
            return;
        }
        std::unique_lock<std::mutex> lock(gateMutex);
        gateOpened.wait(lock, [&] { return open; });
        writtenBeside += bytes;
    });
    std::filesystem::remove_all("Update");
    CFormWebDownloadURLControl* control = ShowForm(server.Url("/big"), "Update/Other.bin");
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->Start());
    CWebClient* http = CHttpClient::Instance();
    // Until the writer's queue is full, or the whole answer was taken (which only writing in the
    // frames allows).
    for (int i = 0; i < 200000 && control->GetWidget()->IsTransferring() &&
                    http->GetBytesReceived() + 1025 <= (8u << 20);
         ++i)
        Tick();
    const uint32_t taken = http->GetBytesReceived();
    for (int i = 0; i < 50; ++i) Tick();
    EXPECT_TRUE(control->GetWidget()->IsTransferring()) << "the end waits for the file";
    EXPECT_LE(http->GetBytesReceived(), kMostTakenWhileHeld) << "taken while the disk stalls";
    EXPECT_EQ(http->GetBytesReceived(), taken) << "nothing more is taken while the queue is full";
    EXPECT_EQ(StatusText().rfind("Receiving Response ", 0), 0u) << "held by the disk, past the request: " << StatusText();
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        open = true;
    }
    gateOpened.notify_all();
    TickUntilReported(control);
    CPartFileWriter::SetWriteHookForTesting(nullptr);
    EXPECT_EQ(writtenByFrames.load(), 0u);
    EXPECT_EQ(writtenBeside.load(), kBody);
    EXPECT_EQ(Count("failed"), 0);
    const std::vector<uint8_t> got = ReadBytes("Update/Other.bin");
    EXPECT_TRUE(got == std::vector<uint8_t>(body.begin(), body.end())) << got.size() << " bytes";
}

namespace {

// Descriptors of this process still open on a removed partial file.
int OpenRemovedPartFiles() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        if (!ec && target.find(".part (deleted)") != std::string::npos) ++n;
    }
    return n;
}

}  // namespace

TEST_F(WebDownload, LeavingThePageMidTransferLeavesNothing) {
    UseScriptedClient();
    client.body = std::string(300, 'p');
    const struct {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"another page", [this] { window->SwitchToPage("LastUpdateFailed"); }},
        {"the window goes", [this] {
             screen.reset();
             window = nullptr;
         }},
        {"the downloads are cancelled", [] { CancelWebDownloads(); }},
        // The session ends on the game's close message, which leaves the game's folder current.
        {"the window goes while another folder is current", [this] {
             std::filesystem::create_directories("Elsewhere/Update");
             const std::filesystem::path here = std::filesystem::current_path();
             std::filesystem::current_path("Elsewhere");
             screen.reset();
             window = nullptr;
             std::filesystem::current_path(here);
             std::filesystem::remove_all("Elsewhere");
         }},
        {"the downloads are cancelled while another folder is current", [] {
             std::filesystem::create_directories("Elsewhere/Update");
             const std::filesystem::path here = std::filesystem::current_path();
             std::filesystem::current_path("Elsewhere");
             CancelWebDownloads();
             std::filesystem::current_path(here);
             std::filesystem::remove_all("Elsewhere");
         }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        WriteBytes("Update/Update.red", std::vector<uint8_t>(20, 'x'));
        CFormWebDownloadURLControl* control = ShowForm("http://example.invalid/u");
        ASSERT_NE(control, nullptr) << c.name;
        ASSERT_TRUE(control->Start()) << c.name;
        Tick();
        ASSERT_TRUE(client.running) << c.name;
        c.leave();
        if (screen) Tick();
        EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(Count("failed") + Count("no update"), 0) << c.name;
        // The removed partial file's last descriptor is closed beside the frames, and closed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (OpenRemovedPartFiles() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(OpenRemovedPartFiles(), 0) << c.name;
        client.running = false;
        screen.reset();
        window = nullptr;
    }
}

// A process killed mid-transfer leaves its partial file; the next start deletes every one under
// the staging folder and nothing else, never through a link.
TEST_F(WebDownload, PartialFilesLeftByAKilledProcessAreRemovedAtTheNextStart) {
    std::filesystem::remove_all("Update");
    std::filesystem::remove_all("Outside");
    WriteBytes("Update/Update.red.part", std::vector<uint8_t>(20, 'x'));
    WriteBytes("Update/Deeper/Other.bin.PART", std::vector<uint8_t>(3, 'y'));
    WriteBytes("Update/Update.red", std::vector<uint8_t>(5, 'k'));
    WriteBytes("Update/part", std::vector<uint8_t>(5, 'k'));
    WriteBytes("Outside/Far.part", std::vector<uint8_t>(5, 'o'));
    std::filesystem::create_symlink(std::filesystem::absolute("Outside"), "Update/Linked");
    std::filesystem::create_symlink(std::filesystem::absolute("Outside/Far.part"), "Update/Link.part");
    RemoveStaleDownloads("update");
    EXPECT_FALSE(std::filesystem::exists("Update/Update.red.part"));
    EXPECT_FALSE(std::filesystem::exists("Update/Deeper/Other.bin.PART"));
    EXPECT_TRUE(std::filesystem::exists("Update/Update.red"));
    EXPECT_TRUE(std::filesystem::exists("Update/part"));
    EXPECT_TRUE(std::filesystem::exists("Outside/Far.part")) << "a link's target stays";
    EXPECT_FALSE(std::filesystem::is_symlink("Update/Link.part")) << "a planted link goes itself";
    EXPECT_TRUE(std::filesystem::is_symlink("Update/Linked")) << "a link to a folder is not a partial file";
    std::filesystem::remove_all("Update");
    std::filesystem::remove_all("Outside");
}

// A partial file whose transfer still runs (another game in the same folder holds its lock) is
// left to that transfer; once the holder is gone, the next clean-up removes it.
TEST_F(WebDownload, APartialFileAnotherTransferStillHoldsIsLeftAlone) {
    std::filesystem::remove_all("Update");
    WriteBytes("Update/Update.red.part", std::vector<uint8_t>(20, 'x'));
    const int holder = ::open("Update/Update.red.part", O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    RemoveStaleDownloads("Update");
    EXPECT_TRUE(std::filesystem::exists("Update/Update.red.part"));
    ::close(holder);
    RemoveStaleDownloads("Update");
    EXPECT_FALSE(std::filesystem::exists("Update/Update.red.part"));
    std::filesystem::remove_all("Update");
}

// Two games in one folder check for updates at once: the second cannot take the first one's
// partial file, writes nothing to it, fetches nothing and ends on its failure action.
TEST_F(WebDownload, ATransferWhosePartialFileAnotherTransferHoldsWritesNothingAndFails) {
    UseScriptedClient();
    client.body = "the second game's bytes";
    std::filesystem::remove_all("Update");
    const std::vector<uint8_t> first(40, 'f');
    WriteBytes("Update/Update.red.part", first);
    const int holder = ::open("Update/Update.red.part", O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    CFormWebDownloadURLControl* control = ShowForm("http://example.invalid/u");
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->Start()) << "the start is made and ends as a failure";
    Tick();
    EXPECT_EQ(client.starts, 0);
    EXPECT_FALSE(control->GetWidget()->IsTransferring());
    EXPECT_EQ(Count("failed"), 1);
    EXPECT_EQ(ReadBytes("Update/Update.red.part"), first) << "the first game's download is untouched";
    Tick();
    EXPECT_EQ(Count("failed"), 1) << "the end is reported once";
    ::close(holder);
    std::filesystem::remove_all("Update");
}


// A fetch whose staging folder cannot be had (a link where "Update" belongs) fails on this
// computer's side and runs the "not stored" callback, never the one that blames the connection;
// a partial file another transfer holds is only a wait, and ends as a failed transfer does.
TEST_F(WebDownload, AFetchWithoutItsStagingFolderFailsOnThisComputersSide) {
    UseScriptedClient();
    client.body = "bytes";
    struct Case {
        const char* name;
        bool linkedUpdate;
        int notStored;
        int failed;
    };
    for (const Case c : {Case{"a link where Update belongs", true, 1, 0},
                         Case{"a partial file another transfer holds", false, 0, 1}}) {
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Outside");
        std::filesystem::create_directories("Outside");
        int holder = -1;
        if (c.linkedUpdate) {
            std::filesystem::create_directory_symlink(std::filesystem::absolute("Outside"), "Update");
        } else {
            WriteBytes("Update/Update.red.part", std::vector<uint8_t>(4, 'f'));
            holder = ::open("Update/Update.red.part", O_RDONLY);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        CCountingTestAction::Counts().clear();
        int notStored = 0;
        CFormWebDownloadURLControl* control = ShowForm("http://example.invalid/u");
        ASSERT_NE(control, nullptr) << c.name;
        control->GetWidget()->SetNotStoredCallback(new CountingCallback(notStored));
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(control->Start()) << c.name;
        Tick();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(client.starts, 0) << c.name;
        EXPECT_EQ(notStored, c.notStored) << c.name;
        EXPECT_EQ(Count("failed"), c.failed) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty("Outside")) << c.name;
        if (holder >= 0) ::close(holder);
        screen.reset();
        window = nullptr;
        std::filesystem::remove_all("Update");
    }
    std::filesystem::remove_all("Outside");
}

// A disk that takes no more of the file (full, or over a quota) is this computer's side: the
// transfer ends on the not-stored callback, never blaming the connection, a line names the cause
// and no part of the file is left.
TEST_F(WebDownload, AFileTheDiskRefusesEndsAsNotStoredWithTheCauseSaid) {
    std::string body(1u << 20, 'b');
    LocalHttpServer server;
    server.AddRoute("/big", [&](const HttpTestRequest&) { return LocalHttpServer::Answer(200, body); });
    ASSERT_TRUE(server.Start());
    std::filesystem::remove_all("Update");
    CFormWebDownloadURLControl* control = ShowForm(server.Url("/big"), "Update/Other.bin");
    ASSERT_NE(control, nullptr);
    int notStored = 0;
    control->GetWidget()->SetNotStoredCallback(new CountingCallback(notStored));
    // A file-size limit stands for the full disk: past it a write fails as on a full one.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64u << 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(control->Start());
    TickUntilReported(control);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(notStored, 1);
    EXPECT_EQ(Count("failed"), 0);
    EXPECT_NE(said.find("the fetched file could not be written"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists("Update/Other.bin"));
    EXPECT_FALSE(std::filesystem::exists("Update/Other.bin.part"));
}

// A link planted where the partial file goes, symbolic or a second name of a file elsewhere, is
// never written through, whatever the reply; the transfer ends on its failure action and the
// link's target keeps its bytes.
TEST_F(WebDownload, ALinkPlantedAsThePartialFileIsNeverWrittenThrough) {
    UseScriptedClient();
    client.body = "bytes from the update address";
    const std::vector<uint8_t> precious(30, 'p');
    const struct {
        const char* name;
        bool hardLink;
        bool succeeded;
    } cases[] = {
        {"a symbolic link, a good reply", false, true},
        {"a symbolic link, a failing reply", false, false},
        {"a hard link, a good reply", true, true},
        {"a hard link, a failing reply", true, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Outside");
        WriteBytes("Outside/Target.bin", precious);
        std::filesystem::create_directories("Update");
        if (c.hardLink)
            std::filesystem::create_hard_link("Outside/Target.bin", "Update/Update.red.part");
        else
            std::filesystem::create_symlink(std::filesystem::absolute("Outside/Target.bin"), "Update/Update.red.part");
        CCountingTestAction::Counts().clear();
        CFormWebDownloadURLControl* control = ShowForm("http://example.invalid/u");
        ASSERT_NE(control, nullptr) << c.name;
        control->Start();
        client.running = false;
        client.succeeded = c.succeeded;
        Tick();
        Tick();
        EXPECT_EQ(ReadBytes("Outside/Target.bin"), precious) << c.name;
        EXPECT_EQ(Count("failed"), 1) << c.name;
        EXPECT_FALSE(std::filesystem::exists("Update/Update.red")) << c.name;
        screen.reset();
        window = nullptr;
    }
    std::filesystem::remove_all("Update");
    std::filesystem::remove_all("Outside");
}

// Two users share a writable library folder: the other user's partial file cannot even be opened
// to look at its lock, so it may be a running transfer's, and no clean-up deletes it.
TEST_F(WebDownload, APartialFileThatCannotBeOpenedIsLeftByEveryCleanUp) {
    UseScriptedClient();
    CFormWebDownloadURLControl* control = nullptr;
    const struct {
        const char* name;
        std::function<void()> cleanUp;
    } cases[] = {
        {"the start-up clean-up", [] { RemoveStaleDownloads("Update"); }},
        {"emptying the staging folder", [] { staging::ClearFolder("Update"); }},
        {"a download that cannot take the name", [&] {
             control->Start();
             Tick();
         }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        WriteBytes("Update/Update.red.part", std::vector<uint8_t>(20, 'x'));
        control = ShowForm("http://example.invalid/u");
        ASSERT_NE(control, nullptr) << c.name;
        {
            UnopenableFile theirs("Update/Update.red.part");
            ASSERT_TRUE(theirs.IsUnopenable()) << c.name;
            c.cleanUp();
        }
        EXPECT_EQ(ReadBytes("Update/Update.red.part"), std::vector<uint8_t>(20, 'x')) << c.name;
        EXPECT_EQ(client.starts, 0) << c.name;
        screen.reset();
        window = nullptr;
    }
    std::filesystem::remove_all("Update");
}

// What a transfer expects to be a file (its partial file, its answer) planted as something else.
enum class Planted { kPipe, kSocket, kFolder, kEmptyFolder, kSymbolicLink, kHardLink };

// A folder planted holds a file, a link to a file outside and a link to the folder outside.
void Plant(Planted what, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    switch (what) {
        case Planted::kPipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
            break;
        case Planted::kSocket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.size(), sizeof address.sun_path);
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            ::close(fd);
            ASSERT_EQ(bound, 0) << path;
            break;
        }
        case Planted::kFolder:
            UpdateTest::WriteBytes(path + "/Inner/Deep.bin", std::vector<uint8_t>(3, 'd'));
            std::filesystem::create_symlink(std::filesystem::absolute("Outside/Far.bin"), path + "/Far.part");
            std::filesystem::create_directory_symlink(std::filesystem::absolute("Outside"), path + "/ToOutside");
            break;
        case Planted::kEmptyFolder:
            std::filesystem::create_directory(path);
            break;
        case Planted::kSymbolicLink:
            std::filesystem::create_symlink(std::filesystem::absolute("Outside/Far.bin"), path);
            break;
        case Planted::kHardLink:
            std::filesystem::create_hard_link("Outside/Far.bin", path);
            break;
    }
}

bool NothingAt(const std::string& path) {
    std::error_code ec;
    return !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Anything but a file under a partial file's name was planted (transfers write regular files
// only): the start-up clean-up removes it, a folder with what is in it, and so does the emptying
// of the staging folder, which keeps subfolders; neither follows a link.
TEST_F(WebDownload, WhatIsNoFileUnderAPartialFilesNameIsRemovedByTheCleanUps) {
    const std::vector<uint8_t> far(7, 'o');
    const std::function<void()> startUp = [] { RemoveStaleDownloads("Update"); };
    const std::function<void()> emptying = [] { staging::ClearFolder("Update"); };
    const struct {
        const char* name;
        Planted what;
        const std::function<void()>& cleanUp;
    } cases[] = {
        {"a named pipe, the start-up clean-up", Planted::kPipe, startUp},
        {"a socket, the start-up clean-up", Planted::kSocket, startUp},
        {"a named pipe, emptying the staging folder", Planted::kPipe, emptying},
        {"a socket, emptying the staging folder", Planted::kSocket, emptying},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Outside");
        WriteBytes("Outside/Far.bin", far);
        Plant(c.what, "Update/Update.red.part");
        c.cleanUp();
        EXPECT_TRUE(NothingAt("Update/Update.red.part")) << c.name;
        EXPECT_EQ(ReadBytes("Outside/Far.bin"), far) << c.name;
    }
    std::filesystem::remove_all("Update");
    std::filesystem::remove_all("Outside");
}

// A folder under a partial file's name at start-up goes when empty and stays whole otherwise, and
// one line says which: a second would tell the player of a removal or a file not written that
// never happened.
TEST_F(WebDownload, AFolderUnderAPartialFilesNameIsSaidOnceByTheStartUpCleanUp) {
    const struct {
        const char* name;
        bool empty;
        const char* line;
    } cases[] = {
        {"an empty folder", true, "download: removed Update/Update.red.part, which no transfer writes"},
        {"a folder with a file in it", false, "download: 'Update/Update.red.part' is a folder where a file of ours "
                                              "belongs; it is left as it is"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        if (c.empty)
            std::filesystem::create_directories("Update/Update.red.part");
        else
            WriteBytes("Update/Update.red.part/Kept.bin", std::vector<uint8_t>(3, 'k'));
        ::testing::internal::CaptureStderr();
        RemoveStaleDownloads("Update");
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(NothingAt("Update/Update.red.part"), c.empty) << c.name;
        if (!c.empty) EXPECT_EQ(ReadBytes("Update/Update.red.part/Kept.bin"), std::vector<uint8_t>(3, 'k')) << c.name;
        size_t lines = 0;
        for (size_t at = 0; (at = said.find("Update.red.part", at)) != std::string::npos; at = said.find('\n', at))
            ++lines;
        EXPECT_EQ(lines, 1u) << c.name << ": " << said;
        EXPECT_NE(said.find(c.line), std::string::npos) << c.name << ": " << said;
    }
    std::filesystem::remove_all("Update");
}

// Something planted where the download goes is refused safely and then cleared away: a check for
// updates after it fetches and stages the update, and what the planted links point at keeps its
// bytes. A folder with files in it where the answer or its partial file goes is never cleared: what
// it holds may be the player's, so every check fails, the folder stays whole, and a line names it.
TEST_F(WebDownload, ACheckForUpdatesAfterSomethingPlantedWhereTheDownloadGoesSucceeds) {
    const std::vector<uint8_t> bundle = ReadBytes(Data("bundles/Update.red"));
    LocalHttpServer server;
    server.AddRoute("/update", [&](const HttpTestRequest&) {
        return LocalHttpServer::Answer(200, std::string(bundle.begin(), bundle.end()));
    });
    ASSERT_TRUE(server.Start());
    const std::vector<uint8_t> far(7, 'o');
    const struct {
        const char* name;
        Planted what;
        const char* at;
    } cases[] = {
        {"a named pipe as the partial file", Planted::kPipe, "Update/Update.red.part"},
        {"a socket as the partial file", Planted::kSocket, "Update/Update.red.part"},
        {"a folder as the partial file", Planted::kFolder, "Update/Update.red.part"},
        {"a symbolic link as the partial file", Planted::kSymbolicLink, "Update/Update.red.part"},
        {"a hard link as the partial file", Planted::kHardLink, "Update/Update.red.part"},
        {"an empty folder as the answer", Planted::kEmptyFolder, "Update/Update.red"},
        {"a folder with files in it as the answer", Planted::kFolder, "Update/Update.red"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Backup");
        std::filesystem::remove_all("Outside");
        PutLibrary();
        WriteBytes("Outside/Far.bin", far);
        Plant(c.what, c.at);
        // A folder with files in it stays whole, where the answer goes as where its partial file does.
        const bool keptWhole = c.what == Planted::kFolder;
        const std::string at = c.at;
        ::testing::internal::CaptureStderr();
        // The first check meets what was planted; the second is the one a player makes next.
        for (int check = 1; check <= 2; ++check) {
            CCountingTestAction::Counts().clear();
            GetKelvaneState().SetUpdateRequired(false);
            CFormWebDownloadURLControl* control = ShowForm(server.Url("/update"));
            ASSERT_NE(control, nullptr) << c.name;
            ASSERT_TRUE(control->Start()) << c.name;
            TickUntilReported(control);
            ASSERT_FALSE(control->GetWidget()->IsTransferring()) << c.name;
            screen.reset();
            window = nullptr;
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (keptWhole) {
            EXPECT_EQ(Count("failed"), 1) << c.name;
            EXPECT_FALSE(GetKelvaneState().IsUpdateRequired()) << c.name;
            EXPECT_EQ(ReadBytes(at + "/Inner/Deep.bin"), std::vector<uint8_t>(3, 'd')) << c.name;
            EXPECT_TRUE(std::filesystem::is_symlink(at + "/Far.part")) << c.name;
            EXPECT_TRUE(std::filesystem::is_symlink(at + "/ToOutside")) << c.name;
            EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << c.name << ": " << said;
            EXPECT_NE(said.find(at + "'"), std::string::npos) << c.name << ": " << said;
        } else {
            EXPECT_EQ(Count("failed"), 0) << c.name;
            EXPECT_TRUE(GetKelvaneState().IsUpdateRequired()) << c.name;
            EXPECT_TRUE(SameBytes("Update/Kelvane.dat", Data("expected/Kelvane.dat"))) << c.name;
        }
        if (at != "Update/Update.red.part" || !keptWhole) EXPECT_TRUE(NothingAt("Update/Update.red.part")) << c.name;
        EXPECT_EQ(ReadBytes("Outside/Far.bin"), far) << c.name;
    }
    std::filesystem::remove_all("Update");
    std::filesystem::remove_all("Backup");
    std::filesystem::remove_all("Outside");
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

// A player whose home, ~/.local and data folder are each reached through a link (a /home kept on
// another disk, a ~/.local moved there) fetches the update from the server and has it staged in
// the player's library folder behind those links: the links above the folder are the system's.
TEST_F(WebDownload, AnInstallWhoseHomeLocalAndDataFolderAreLinksFetchesAndStagesTheUpdate) {
    namespace fs = std::filesystem;
    const std::string here = fs::current_path().string() + "/";
    for (const char* f : {"disk", "home-link", "inst"}) fs::remove_all(here + f);
    fs::create_directories(here + "disk/home/player");
    fs::create_directories(here + "disk/local/share");
    fs::create_directories(here + "disk/data");
    fs::create_directory_symlink(here + "disk/home/player", here + "home-link");
    fs::create_directory_symlink(here + "disk/local", here + "disk/home/player/.local");
    fs::create_directory_symlink(here + "disk/data", here + "disk/local/share/" + platform::folderName());
    platform::InstallPlaces places;
    places.layout = platform::Layout::Installed;
    places.program = here + "inst/bin/";
    places.data = here + "inst/share/pelmo/";
    places.library = here + "inst/lib/pelmo/";
    platform::setInstallPlacesForTesting(&places);
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedData = saved ? saved : "";
    ::unsetenv("XDG_DATA_HOME");
    const char* savedHomeText = std::getenv("HOME");
    const std::string savedHome = savedHomeText ? savedHomeText : "";
    ::setenv("HOME", (here + "home-link").c_str(), 1);

    const std::vector<uint8_t> bundle = ReadBytes(Data("bundles/Update.red"));
    const std::string good(reinterpret_cast<const char*>(bundle.data()), bundle.size());
    LocalHttpServer server;
    int requests = 0;
    server.AddRoute("/good", [&](const HttpTestRequest&) {
        ++requests;
        return LocalHttpServer::Answer(200, good);
    });
    ASSERT_TRUE(server.Start());
    PutLibrary();
    GetKelvaneState().SetUpdateRequired(false);
    CFormWebDownloadURLControl* control = ShowForm(server.Url("/good"));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->Start());
    TickUntilReported(control);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(GetKelvaneState().IsUpdateRequired());
    EXPECT_EQ(Count("failed"), 0);
    EXPECT_TRUE(SameBytes(here + "disk/data/Ombrisk/Update/Kelvane.dat", Data("expected/Kelvane.dat")));
    EXPECT_TRUE(updatesig::VerifyFile(here + "disk/data/Ombrisk/Update/Channel.dat"));
    screen.reset();
    window = nullptr;
    platform::setInstallPlacesForTesting(nullptr);
    if (savedHome.empty()) ::unsetenv("HOME"); else ::setenv("HOME", savedHome.c_str(), 1);
    if (!savedData.empty()) ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    for (const char* f : {"disk", "home-link", "inst"}) fs::remove_all(here + f);
}

// A page of a form, by name; modal pages open over the current one.
std::string PageText(const char* name, bool modal) {
    return std::string("\t\tField=CFormFrameControl\r\n\t\t{\r\n\t\t\tPosition Method=Position Top Left\r\n"
                       "\t\t\tControl Position=0,0\r\n\t\t\tControl Name=") +
           name +
           "\r\n\t\t\tChild Controls=Array\r\n\t\t\t{\r\n\t\t\t\tItem Count=0\r\n\t\t\t}\r\n"
           "\t\t\tTheme To Use=\r\n\t\t\tText=\r\n\t\t\tFull Screen=0\r\n\t\t\tWidth=100\r\n\t\t\tHeight=100\r\n"
           "\t\t\tIs Modal Window=" +
           (modal ? "1" : "0") + "\r\n\t\t}\r\n";
}

// The update download of the data set the build authors: every way the update can fail to arrive
// or to be staged ends on its "not fetched" page, but a bundle that arrived with a refused signature
// on its "not used" page (fetching it again brings the same), a failure on this computer's side (a link
// where the library's "Backup" folder belongs, a fetched file that cannot be put in place) on its
// "not stored" page, never blaming the connection; a staged bundle leaves the page to the frame
// call, and a bundle with nothing new says so.
TEST_F(WebDownload, TheDataSetsUpdateDownloadEndsOnTheFailurePageForEveryFailure) {
#ifndef PELMO_GENERATED_LIBRARY
    GTEST_SKIP() << "the generated data set is not built";
#else
    const std::vector<uint8_t> layoutBytes = ReadBytes(
        (std::filesystem::path(PELMO_GENERATED_LIBRARY) / "Resources" / "OMReferralLayout.guiform.txt").string());
    ASSERT_FALSE(layoutBytes.empty());
    CObjectFileStream stream;
    ASSERT_TRUE(stream.Attach(std::string(layoutBytes.begin(), layoutBytes.end()), CObjectFileStream::kRead, true));
    CForm layout;
    ASSERT_TRUE(layout.ReadFromStream(stream));
    CFormControl* found = layout.FindControl(CRefString("Update Download"));
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->IsKindOf(CFormWebDownloadURLControl::GetStaticClassInfo()));
    auto* download = static_cast<CFormWebDownloadURLControl*>(found);
    // The data set's actions run over a form holding just the pages they switch to.
    PutText("Resources/pages.guiform.txt", "CForm\r\n{\r\n\tFields=Array\r\n\t{\r\n\t\tItem Count=5\r\n" +
                                               PageText("Download Update", false) +
                                               PageText("UpdateDownloadFailed", true) + PageText("UpToDate", true) +
                                               PageText("UpdateNotStored", true) + PageText("UpdateRefused", true) +
                                               "\t}\r\n}\r\n");
    const struct {
        const char* name;
        const char* bundle;  // null: the transfer failed
        const char* modalPage;
        bool staged;
        bool linkedBackup = false;  // a link where "Backup" belongs, to a folder outside
        bool notStored = false;     // the transfer failed on this computer's side
    } cases[] = {
        {"a staged bundle", "Update.red", "", true},
        {"a bundle with nothing new", "NoPatch.red", "UpToDate", false},
        {"a refused signature", "BadSignature.red", "UpdateRefused", false},
        {"a stranger's key", "WrongKey.red", "UpdateRefused", false},
        {"a bundle cut short (the transfer's fault, a new fetch may mend it)", "Truncated.red", "UpdateDownloadFailed", false},
        {"a failed transfer", nullptr, "UpdateDownloadFailed", false},
        {"a link where the backups go", "Update.red", "UpdateNotStored", false, true},
        {"a fetched file not put in place", nullptr, "UpdateNotStored", false, false, true},
    };
    const std::string outside = (std::filesystem::current_path() / "outside-backup").string();
    for (const auto& c : cases) {
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Backup");
        std::filesystem::remove_all(outside);
        if (c.linkedBackup) {
            std::filesystem::create_directories(outside);
            std::filesystem::create_directory_symlink(outside, "Backup");
        }
        PutLibrary();
        GetKelvaneState().SetUpdateRequired(false);
        MakeFormWindow();
        ASSERT_TRUE(window->LoadForm("pages", "Download Update")) << c.name;
        if (c.bundle) {
            PutBundle(c.bundle);
            CFormAction::ExecuteIfSet(download->GetSucceededAction());
        } else {
            CFormAction::ExecuteIfSet(c.notStored ? download->GetNotStoredAction() : download->GetFailedAction());
        }
        ::testing::internal::CaptureStderr();
        FinishStaging();
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (c.linkedBackup) {
            EXPECT_TRUE(std::filesystem::is_empty(outside)) << c.name;
            EXPECT_NE(said.find("cannot be written"), std::string::npos) << c.name << ": " << said;
        }
        Tick();
        EXPECT_EQ(GetKelvaneState().IsUpdateRequired(), c.staged) << c.name;
        const CFormFrameControl* modal = window->GetModalPage();
        EXPECT_STREQ(modal ? modal->GetControlName().c_str() : "", c.modalPage) << c.name;
        ASSERT_NE(window->GetCurrentPage(), nullptr) << c.name;
        EXPECT_STREQ(window->GetCurrentPage()->GetControlName().c_str(), "Download Update") << c.name;
        screen.reset();
        window = nullptr;
        std::filesystem::remove_all("Backup");  // a link itself, never what it leads to
        std::filesystem::remove_all(outside);
    }
#endif
}

// A folder of the player's standing where the partial file goes is never emptied, by the start-up
// clean-up nor by a check for updates: it stays whole with everything in it, a line names it, and
// the check ends as not stored (nothing can be stored under that name), never blaming the connection.
TEST_F(WebDownload, AFolderWhereThePartialFileGoesIsLeftWholeAndTheFetchIsNotStored) {
    UseScriptedClient();
    client.body = "bytes";
    std::filesystem::remove_all("Update");
    std::filesystem::remove_all("Outside");
    WriteBytes("Outside/Far.bin", std::vector<uint8_t>(7, 'o'));
    Plant(Planted::kFolder, "Update/Update.red.part");
    for (int i = 0; i < 50; ++i)
        WriteBytes("Update/Update.red.part/Mine/" + std::to_string(i) + ".txt", std::vector<uint8_t>(2, 'm'));
    ::testing::internal::CaptureStderr();
    RemoveStaleDownloads("Update");
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Update.red.part' is a folder"), std::string::npos) << said;
    CFormWebDownloadURLControl* control = ShowForm("http://example.invalid/u");
    ASSERT_NE(control, nullptr);
    int notStored = 0;
    control->GetWidget()->SetNotStoredCallback(new CountingCallback(notStored));
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(control->Start());
    Tick();
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(client.starts, 0);
    EXPECT_EQ(notStored, 1);
    EXPECT_EQ(Count("failed"), 0);
    EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << said;
    EXPECT_EQ(ReadBytes("Update/Update.red.part/Inner/Deep.bin"), std::vector<uint8_t>(3, 'd'));
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(std::filesystem::exists("Update/Update.red.part/Mine/" + std::to_string(i) + ".txt")) << i;
    EXPECT_EQ(ReadBytes("Outside/Far.bin"), std::vector<uint8_t>(7, 'o'));
    screen.reset();
    window = nullptr;
    std::filesystem::remove_all("Update");
    std::filesystem::remove_all("Outside");
}

// An update announced larger than the player may store is never fetched: the transfer ends at the
// announcement on the too-large action (the failure action when none is set), and nothing is left.
TEST_F(WebDownload, AnUpdateAnnouncedLargerThanMayBeStoredIsNotFetched) {
    for (const bool tooLargeAction : {true, false}) {
        UseScriptedClient();
        client.body = "bytes";
        CCountingTestAction::Counts().clear();
        std::filesystem::remove_all("Update");
        CFormWebDownloadURLControl* control = ShowForm("http://example.invalid/u");
        ASSERT_NE(control, nullptr);
        int tooLarge = 0;
        if (tooLargeAction) control->GetWidget()->SetTooLargeCallback(new CountingCallback(tooLarge));
        ASSERT_TRUE(control->Start());
        client.running = true;
        client.length = static_cast<int32_t>(downloadedpack::kMaxBundleBytes + 1);
        client.received = 0;
        ::testing::internal::CaptureStderr();
        Tick();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(control->GetWidget()->IsTransferring()) << tooLargeAction;
        EXPECT_GE(client.cancels, 1) << tooLargeAction;
        EXPECT_EQ(tooLarge, tooLargeAction ? 1 : 0);
        EXPECT_EQ(Count("failed"), tooLargeAction ? 0 : 1);
        EXPECT_NE(said.find("more than an update may be"), std::string::npos) << said;
        EXPECT_TRUE(FilesIn("Update").empty());
        screen.reset();
        window = nullptr;
    }
}

// Over HTTP: a server announcing a bundle larger than an update may be is stopped at its
// announcement, the body never taken, and the page says it is too large.
TEST_F(WebDownload, AServedBundleAnnouncedTooLargeEndsOnTheTooLargeAction) {
    LocalHttpServer server;
    server.AddRoute("/huge", [&](const HttpTestRequest&) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(downloadedpack::kMaxBundleBytes + 1) +
               "\r\nConnection: close\r\n\r\n" + std::string(4096, 'h');
    });
    ASSERT_TRUE(server.Start());
    std::filesystem::remove_all("Update");
    CCountingTestAction::Counts().clear();
    CFormWebDownloadURLControl* control = ShowForm(server.Url("/huge"));
    ASSERT_NE(control, nullptr);
    int tooLarge = 0;
    control->GetWidget()->SetTooLargeCallback(new CountingCallback(tooLarge));
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(control->Start());
    TickUntilReported(control);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(tooLarge, 1) << said;
    EXPECT_EQ(Count("failed"), 0);
    EXPECT_LT(CHttpClient::Instance()->GetBytesReceived(), 4096u) << "the body was taken";
    EXPECT_TRUE(FilesIn("Update").empty());
}

}  // namespace

// The process's exit waits for the client's loading worker: the client's start sets up the TLS
// library's state, which the exit frees, and a worker cut off in it faulted at the exit or left its
// blocks to the leak check.
TEST(HttpWarmUpExit, TheExitWaitsForAWorkerStillLoading) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetHttpWarmUpWorkForTesting([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                std::fputs("the client loaded\n", stderr);
            });
            StartHttpWarmUp();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "the client loaded");
}

// A worker past its loading still ends its thread afterwards, and the TLS library frees a thread's
// own state only then: an exit in between left that block to the leak check (seen in a whole run of
// the suite on two busy cores). The exit joins the worker's thread.
TEST(HttpWarmUpExit, TheExitWaitsForTheWorkersThreadToEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetHttpWarmUpWorkForTesting([] {
                struct Ending {
                    ~Ending() {
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        std::fputs("the worker's thread ended\n", stderr);
                    }
                };
                static thread_local Ending ending;
                (void)&ending;
            });
            StartHttpWarmUp();
            while (IsHttpWarmingUp()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "the worker's thread ended");
}

// A fetch started while the web client's library still loads on its worker touches no client and
// waits for nothing: it starts at the first frame after the load, once, and a page left meanwhile
// starts nothing.
TEST_F(WebDownload, AStartWhileTheClientLoadsBeginsAtTheFirstFrameAfterTheLoad) {
    UseScriptedClient();
    struct Case {
        const char* name;
        bool leaveFirst;
    } cases[] = {{"start waits for the load", false}, {"page left during the load", true}};
    for (const Case& c : cases) {
        std::atomic<bool> release{false};
        SetHttpWarmUpWorkForTesting([&release] {
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        StartHttpWarmUp();
        ASSERT_TRUE(IsHttpWarmingUp()) << c.name;
        // A new form: the last case's page and its transfer go with the old one.
        CFormWebDownloadURLControl* control = ShowForm("http://example.invalid/u");
        ASSERT_NE(control, nullptr) << c.name;
        client = ScriptedClient{};
        ASSERT_TRUE(control->Start()) << c.name;
        for (int i = 0; i < 3; ++i) Tick();
        EXPECT_EQ(client.starts, 0) << c.name << ": no frame starts a fetch while the client loads";
        EXPECT_TRUE(control->GetWidget()->IsTransferring()) << c.name;
        if (c.leaveFirst) window->SwitchToPage("LastUpdateFailed");
        release.store(true);
        // Generous: only a worker that never ends fails this.
        for (int i = 0; i < 60000 && IsHttpWarmingUp(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(IsHttpWarmingUp()) << c.name;
        Tick();
        Tick();
        EXPECT_EQ(client.starts, c.leaveFirst ? 0 : 1) << c.name;
        EXPECT_EQ(client.cancels, 0) << c.name << ": no other transfer is cancelled";
        if (!c.leaveFirst) EXPECT_EQ(client.lastUrl, "http://example.invalid/u") << c.name;
        EXPECT_EQ(Count("failed"), 0) << c.name;
        SetHttpWarmUpWorkForTesting(nullptr);
    }
}
