// A download worker beside what goes wrong around it: a clean-up whose folders are swapped for links
// as it walks, a transfer that stops taking bytes, a disk that holds the writer, and refused starts,
// each with what the page and standard error say.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../update/UpdateRig.h"
#include "CountingCallback.h"
#include "storefront/frontend/download/CDownloadWorkerWindow.h"
#include "storefront/frontend/download/PartFileWriter.h"

namespace {

namespace fs = std::filesystem;

// Descriptors of this process still open on a partial file, kept or removed.
int OpenPartFiles() {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (!ec && target.find(".part") != std::string::npos) ++n;
    }
    return n;
}

// A worker with its outcomes counted, its transfer scripted by the rig's client.
class DownloadFaults : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        UseScriptedClient();
        worker_ = std::make_unique<CDownloadWorkerWindow>(nullptr);
        worker_->SetSuccessCallback(new CountingCallback(succeeded_));
        worker_->SetFailureCallback(new CountingCallback(failed_));
        worker_->SetNotStoredCallback(new CountingCallback(notStored_));
    }
    void TearDown() override {
        worker_.reset();
        // A dropped part file's last close runs beside the frames; it ends with the case.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (OpenPartFiles() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(OpenPartFiles(), 0);
        UpdateTest::TearDown();
    }
    std::string Status() const { return worker_->GetStatusText().c_str(); }

    std::unique_ptr<CDownloadWorkerWindow> worker_;
    int succeeded_ = 0;
    int failed_ = 0;
    int notStored_ = 0;
};

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The start-up clean-up removes beneath the handle of the folder it listed: a folder swapped for a
// link to another folder after its listing leads nowhere, and the same-named partial file there
// keeps every byte; the one the clean-up listed goes from where it now lies.
TEST_F(DownloadFaults, TheCleanUpRemovesOnlyBeneathTheFoldersItListed) {
    const struct {
        const char* name;
        const char* swapped;  // the folder swapped for a link once listed
        const char* stale;    // the partial file listed in it
        const char* movedTo;  // where the listed folder went
    } cases[] = {
        {"a folder within", "Update/Deeper", "Update/Deeper/Other.bin.part", "Update/Moved"},
        {"the staging folder itself", "Update", "Update/Update.red.part", "Moved"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* f : {"Update", "Moved", "Outside"}) fs::remove_all(f);
        const std::string leaf = fs::path(c.stale).filename().string();
        WriteBytes(c.stale, std::vector<uint8_t>(7, 's'));
        WriteBytes("Outside/" + leaf, std::vector<uint8_t>(5, 'o'));
        const std::string swapped = std::string(c.swapped) + "/";
        bool swappedOnce = false;
        SetStaleDownloadScanHookForTesting([&](const std::string& folder) {
            // The folder as the clean-up reached it, from the library's folder.
            const bool listed = folder.size() >= swapped.size() &&
                                folder.compare(folder.size() - swapped.size(), swapped.size(), swapped) == 0 &&
                                (folder.size() == swapped.size() || folder[folder.size() - swapped.size() - 1] == '/');
            if (swappedOnce || !listed) return;
            swappedOnce = true;
            fs::rename(c.swapped, c.movedTo);
            fs::create_directory_symlink(fs::absolute("Outside"), c.swapped);
        });
        RemoveStaleDownloads("Update");
        SetStaleDownloadScanHookForTesting(nullptr);
        EXPECT_TRUE(swappedOnce) << "the folder was listed";
        EXPECT_EQ(ReadBytes("Outside/" + leaf), std::vector<uint8_t>(5, 'o')) << "nothing outside is removed";
        EXPECT_FALSE(fs::exists(std::string(c.movedTo) + "/" + leaf)) << "the listed file goes";
        EXPECT_TRUE(fs::is_symlink(c.swapped));
    }
    for (const char* f : {"Update", "Moved", "Outside"}) fs::remove_all(f);
}

// A transfer that takes nothing for 15 s is called stalled beside its own status, which stays at
// its last step; a byte received ends the stall at once. The seconds are the frames', as a test's
// manual clock hands them.
TEST_F(DownloadFaults, AQuietTransferIsCalledStalledAfter15Seconds) {
    ASSERT_TRUE(worker_->Start("http://example.invalid/u", "Update/Update.red"));
    client.running = true;
    client.length = 1000;
    const struct {
        const char* name;
        float seconds;
        uint32_t received;
        const char* status;
    } frames[] = {
        {"half the body", 0.5f, 500, "Receiving Response 50.0"},
        {"14 s of silence", 14.0f, 500, "Receiving Response 50.0"},
        {"15 s of silence", 1.0f, 500, "Receiving Response 50.0 - stalled (nothing received for 15 s)"},
        {"60 s of silence", 45.0f, 500, "Receiving Response 50.0 - stalled (nothing received for 60 s)"},
        {"a byte more", 0.5f, 501, "Receiving Response 50.1"},
        {"quiet again, not yet 15 s", 14.5f, 501, "Receiving Response 50.1"},
        {"quiet again for 15 s", 0.5f, 501, "Receiving Response 50.1 - stalled (nothing received for 15 s)"},
    };
    for (const auto& f : frames) {
        client.received = f.received;
        worker_->Update(f.seconds);
        EXPECT_EQ(Status(), f.status) << f.name;
    }
    EXPECT_EQ(failed_ + notStored_ + succeeded_, 0);
}

// A disk that takes the part file no faster than the writer's queue fills holds the transfer back:
// the page says it waits for the disk, never that the transfer stalled, and a transfer the server
// ends meanwhile ends on the "not stored" action, with a line that names the disk. A transfer that
// ends while the disk keeps up is the connection's.
TEST_F(DownloadFaults, ATransferTheDiskHoldsBackEndsNamingTheDisk) {
    const struct {
        const char* name;
        bool diskHeld;
        size_t body;
        const char* statusEnd;
        int notStored;
        int failed;
    } cases[] = {
        {"the writer held past its queue", true, (8u << 20) + (1u << 20), " - waiting for the disk (held 20 s)", 1, 0},
        {"a disk that keeps up", false, 4096, " - stalled (nothing received for 20 s)", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        worker_ = std::make_unique<CDownloadWorkerWindow>(nullptr);
        int notStored = 0;
        int failed = 0;
        worker_->SetFailureCallback(new CountingCallback(failed));
        worker_->SetNotStoredCallback(new CountingCallback(notStored));
        std::mutex gateMutex;
        std::condition_variable gateOpened;
        bool open = !c.diskHeld;
        int inHook = 0;  // writes held at the gate (under gateMutex)
        CPartFileWriter::SetWriteHookForTesting([&](uint32_t) {
            std::unique_lock<std::mutex> lock(gateMutex);
            ++inHook;
            gateOpened.wait(lock, [&] { return open; });
            --inHook;
        });
        client.body.assign(c.body, 'b');
        client.length = static_cast<int32_t>(c.body * 2);
        client.received = static_cast<uint32_t>(c.body);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(worker_->Start("http://example.invalid/u", "Update/Update.red"));
        client.running = true;
        // Twenty seconds of frames with nothing more taken.
        for (int i = 0; i < 41; ++i) worker_->Update(0.5f);
        const std::string status = Status();
        EXPECT_EQ(status.substr(0, 18), "Receiving Response") << status;
        EXPECT_TRUE(status.size() > std::strlen(c.statusEnd) &&
                    status.compare(status.size() - std::strlen(c.statusEnd), std::string::npos, c.statusEnd) == 0)
            << status;
        // The server gives up on the transfer.
        client.running = false;
        client.succeeded = false;
        worker_->Update(0.5f);
        worker_->Update(0.5f);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(notStored, c.notStored);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(Occurrences(said, "the disk took no more of"), c.diskHeld ? 1u : 0u) << said;
        {
            std::lock_guard<std::mutex> lock(gateMutex);
            open = true;
        }
        gateOpened.notify_all();
        // The writer's thread and the part file's last close end on their own once the disk moves.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (OpenPartFiles() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(OpenPartFiles(), 0);
        {
            // The gate is this case's: the writer's thread closes the file only after its last pass
            // through it, and taking the gate's lock orders that pass before the gate goes, which
            // the descriptor table alone does not.
            std::lock_guard<std::mutex> lock(gateMutex);
            EXPECT_EQ(inHook, 0) << "the writer's thread is still held at the gate";
        }
        CPartFileWriter::SetWriteHookForTesting(nullptr);
        EXPECT_FALSE(fs::exists("Update/Update.red"));
        EXPECT_FALSE(fs::exists("Update/Update.red.part"));
        client.body.clear();
    }
}

// A start that cannot take its partial file says why in one line, once, and only what is so: a
// file another transfer holds, a link planted at its name, a link where the staging folder belongs.
TEST_F(DownloadFaults, ARefusedStartSaysItsOneTrueCauseOnce) {
    fs::create_directories("Outside");
    const struct {
        const char* name;
        std::function<void()> plant;
        const char* said;
        int notStored;
        int failed;
    } cases[] = {
        {"another transfer's file", [] { WriteBytes("Update/Update.red.part", std::vector<uint8_t>(3, 'h')); },
         "is held by another transfer", 0, 1},
        {"a link at the partial file's name",
         [] { fs::create_symlink(fs::absolute("Outside/x.part"), "Update/Update.red.part"); },
         "is no plain file of its own", 0, 1},
        {"a link where the staging folder belongs",
         [] {
             fs::remove_all("Update");
             fs::create_directory_symlink(fs::absolute("Outside"), "Update");
         },
         "where a folder of ours belongs", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("Update");
        fs::create_directories("Update");
        c.plant();
        int holder = -1;
        if (fs::is_regular_file(fs::symlink_status("Update/Update.red.part"))) {
            holder = ::open("Update/Update.red.part", O_RDONLY | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        worker_ = std::make_unique<CDownloadWorkerWindow>(nullptr);
        int notStored = 0;
        int failed = 0;
        worker_->SetFailureCallback(new CountingCallback(failed));
        worker_->SetNotStoredCallback(new CountingCallback(notStored));
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(worker_->Start("http://example.invalid/u", "Update/Update.red"));
        worker_->Update(0.016f);
        worker_->Update(0.016f);
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (holder >= 0) ::close(holder);
        EXPECT_EQ(client.starts, 0);
        EXPECT_EQ(notStored, c.notStored);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(Occurrences(said, c.said), 1u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        if (std::string(c.said) != "is held by another transfer")
            EXPECT_EQ(said.find("held by another transfer"), std::string::npos) << said;
        fs::remove_all("Update");
    }
    fs::remove_all("Outside");
}

// A game out of descriptors: a start that took its partial file and then ran short of the writer's
// hold on it says so ("Too many open files", never "Success") and fetches nothing. Fewer and fewer
// descriptors are left until a start is refused: the first refused is that one, each start before
// it having had all it needed. The file goes in the working folder, whose handle takes no more
// descriptors to make than it keeps.
TEST_F(DownloadFaults, AStartShortOfTheWritersDescriptorNamesTheShortage) {
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    bool refused = false;
    for (int spare = 16; spare > 0 && !refused; --spare) {
        SCOPED_TRACE("descriptors left: " + std::to_string(spare));
        fs::remove("Fetched.red.part");
        worker_ = std::make_unique<CDownloadWorkerWindow>(nullptr);
        // The last start's partial file is closed beside the frames: gone before the count is made.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (OpenPartFiles() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(OpenPartFiles(), 0);
        const int startsBefore = client.starts;
        ::testing::internal::CaptureStderr();
        // Every descriptor under a lowered limit taken, then `spare` of them given back.
        std::vector<int> taken;
        rlimit lowered = saved;
        lowered.rlim_cur = 256;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
        for (int i = 0; i < spare && !taken.empty(); ++i) {
            ::close(taken.back());
            taken.pop_back();
        }
        const bool started = worker_->Start("http://example.invalid/u", "Fetched.red");
        for (int fd : taken) ::close(fd);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(started);
        if (client.starts > startsBefore) {
            client.running = false;
            continue;
        }
        refused = true;
        EXPECT_EQ(Occurrences(said, std::string("cannot be written through: ") + std::strerror(EMFILE)), 1u) << said;
    }
    EXPECT_TRUE(refused);
    worker_.reset();
    fs::remove("Fetched.red.part");
}

}  // namespace
