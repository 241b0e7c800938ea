// The shared update between the library folder and the shared folders: newer signed shared copies
// are staged, newer signed own copies are handed on, and nothing unsigned moves either way.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "FifoOpenWatch.h"
#include "UpdateRig.h"
#include "storefront/frontend/update/CFormActionProcessUpdateFile.h"
#include "storefront/frontend/update/SharedUpdate.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "storefront/object/ObjectFatal.h"
#include "tools/updatebundle/BundleWriter.h"

namespace {

using namespace updatebundle;
using SharedUpdate = UpdateTest;

const char* const kService = "Shared/Kelvane";
const char* const kChannel = "Shared/Channels/7";

// Signed (or not) files of a folder: the service pack of a version, the library, the channel pack.
void PutService(const std::string& folder, int32_t version, bool sign = true, const char* library = "lib") {
    const Bytes pack = Pack({Entry("Resources/Kelvane.version.txt", VersionText(version, "Service"))});
    const Bytes dll(library, library + std::strlen(library));
    UpdateTest::WriteBytes(folder + "/Kelvane.dat", pack);
    UpdateTest::WriteBytes(folder + "/Ombrisk.dll", dll);
    if (!sign) return;
    UpdateTest::WriteBytes(folder + "/Kelvane.dat.sig", Sign(TestSeed(), pack));
    UpdateTest::WriteBytes(folder + "/Ombrisk.dll.sig", Sign(TestSeed(), dll));
}

void PutChannel(const std::string& folder, int32_t version, bool sign = true) {
    const Bytes pack = Pack({Entry("Resources/Channel.version.txt", VersionText(version, "Channel"))});
    UpdateTest::WriteBytes(folder + "/Channel.dat", pack);
    if (sign) UpdateTest::WriteBytes(folder + "/Channel.dat.sig", Sign(TestSeed(), pack));
}

// Descriptors this process holds now.
size_t OpenDescriptors() {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

SharedUpdatePlaces Places(int32_t ownService, int32_t ownChannel) {
    return SharedUpdatePlaces{kService, kChannel, ownService, ownChannel};
}

TEST_F(SharedUpdate, SharedVersionsComeOnlyFromSignedPacks) {
    PutService("a", 5);
    PutService("b", 5, false);
    PutService("c", 5);
    Bytes tampered = ReadBytes("c/Kelvane.dat");
    tampered[tampered.size() / 2] ^= 1;
    WriteBytes("c/Kelvane.dat", tampered);
    WriteBytes("d/Kelvane.dat", Pack({Entry("Other.txt", std::string("x"))}));
    WriteBytes("d/Kelvane.dat.sig", Sign(TestSeed(), ReadBytes("d/Kelvane.dat")));
    // Signed with the trusted key, but compressed: the pack reader's rules for the library's own
    // packs would stop the program, so the pack is refused before it is read.
    WriteBytes("e/Kelvane.dat",
               MarkedDeflated(Pack({Entry("Resources/Kelvane.version.txt", VersionText(5, "Service"))})));
    WriteBytes("e/Kelvane.dat.sig", Sign(TestSeed(), ReadBytes("e/Kelvane.dat")));
    const struct {
        const char* name;
        const char* pack;
        int32_t version;
    } cases[] = {{"signed", "a/Kelvane.dat", 5},         {"unsigned", "b/Kelvane.dat", 0},
                 {"tampered", "c/Kelvane.dat", 0},       {"without the record", "d/Kelvane.dat", 0},
                 {"missing", "nowhere/Kelvane.dat", 0},  {"signed but compressed", "e/Kelvane.dat", 0}};
    // Every read gives its descriptor back: a catalogue checks again and again while it is open.
    const size_t before = OpenDescriptors();
    for (const auto& c : cases)
        EXPECT_EQ(ReadSharedVersion(c.pack, "Resources/Kelvane.version.txt"), c.version) << c.name;
    EXPECT_EQ(OpenDescriptors(), before);
}

// A signed shared pack whose version record the object reader would stop the program over is
// taken for no version, said on stderr, and the update goes on.
TEST_F(SharedUpdate, ADamagedVersionRecordInASignedPackIsTakenForNone) {
    const struct {
        const char* name;
        std::string record;
    } cases[] = {
        {"an unexpected brace", "CAssetVersionInfo\r\n{\r\n\t{\r\n\tVersion Number=9\r\n}\r\n"},
        {"a brace after the number", "CAssetVersionInfo\r\n{\r\n\tVersion Number=9\r\n{\r\n}\r\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("Shared");
        std::filesystem::remove_all("Update");
        const Bytes pack = Pack({Entry("Resources/Channel.version.txt", c.record)});
        WriteBytes(std::string(kChannel) + "/Channel.dat", pack);
        WriteBytes(std::string(kChannel) + "/Channel.dat.sig", Sign(TestSeed(), pack));
        // As in the game: no hook catches the reader's fatal errors, which end the process.
        const ObjectFatalHook fixtureHook = SetObjectFatalHook(nullptr);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ReadSharedVersion(std::string(kChannel) + "/Channel.dat", "Resources/Channel.version.txt"), 0)
            << c.name;
        EXPECT_FALSE(PerformSharedSystemUpdate(Places(3, 2))) << c.name;
        const std::string said = ::testing::internal::GetCapturedStderr();
        SetObjectFatalHook(fixtureHook);
        EXPECT_NE(said.find("is taken for no version"), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{}) << c.name;
    }
}

// A named pipe where a shared pack's signature should be is a missing signature, never opened:
// the shared update would otherwise wait on the main thread for a writer.
TEST_F(SharedUpdate, ANamedPipeAsASharedSignatureCountsAsNone) {
    PutService(kService, 5);
    std::filesystem::remove("Shared/Kelvane/Kelvane.dat.sig");
    FifoOpenWatch pipe("Shared/Kelvane/Kelvane.dat.sig");
    ASSERT_TRUE(pipe.Made());
    EXPECT_FALSE(PerformSharedSystemUpdate(Places(3, 0)));
    EXPECT_FALSE(updatesig::VerifyFile("Shared/Kelvane/Kelvane.dat"));
    EXPECT_FALSE(pipe.StopAndAskOpened());
    EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{});
}

// Another game in the same folder is downloading an update when this one opens its catalogue: the
// shared update empties the staging folder but leaves the file that transfer holds; once it lets
// go, the next clean-up takes it.
TEST_F(SharedUpdate, ThePartialFileOfAnotherGamesRunningTransferIsLeftInPlace) {
    WriteBytes("Update/Update.red.part", Bytes(20, 'x'));
    WriteBytes("Update/Ombrisk.dll", Bytes(4, 'o'));
    const int holder = ::open("Update/Update.red.part", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(PerformSharedSystemUpdate(Places(3, 0)));
    EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{"Update.red.part"});
    ::close(holder);
    EXPECT_FALSE(PerformSharedSystemUpdate(Places(3, 0)));
    EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{});
}

// "Check for Updates" stops a running check, whose download then lands in "Update/" while the
// check winds down: the stopped check empties nothing there, and says nothing of the packs its
// stopped reads could not judge.
TEST_F(SharedUpdate, AStoppedCheckLeavesTheDownloadFolderAndCallsNoPackUnread) {
    PutService(".", 3);
    PutChannel(".", 2);
    WriteBytes("Update/Update.red", Bytes(20, 'r'));
    ::testing::internal::CaptureStderr();
    std::atomic<int> stopSeen{-1};
    ASSERT_TRUE(StartStaging(
        [&stopSeen] {
            // The steps begin once the stop is asked, however soon the worker runs: every step
            // meets it. The bound only ends a check that failed.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!StagingStopAsked() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stopSeen = StagingStopAsked() ? 1 : 0;
            const int32_t version = ReadPackVersion("Kelvane.dat", VersionEntryOf("Kelvane").c_str());
            const bool staged = PerformSharedSystemUpdate(Places(3, 2));
            return version == 0 && !staged ? StagingOutcome::kNothingNew : StagingOutcome::kFailed;
        },
        nullptr, StagingCallbacks{}));
    StopStaging();
    FinishStaging();
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(stopSeen, 1) << "the worker never saw the stop asked";
    EXPECT_EQ(said, "") << "the stopped check said something of a pack";
    EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{"Update.red"}) << "the stopped check emptied the folder";
}

// "Update/" or "Backup/" put in place as a link to a folder elsewhere: neither the shared update
// nor a downloaded bundle writes a staged or backup copy through it, or deletes anything there.
TEST_F(SharedUpdate, NoStagedOrBackupCopyGoesThroughALinkedFolder) {
    const Bytes elsewhere(5, 'k');
    const struct {
        const char* name;
        const char* linked;
        bool bundle;  // a downloaded bundle rather than the shared update
    } cases[] = {
        {"the shared update with Update/ a link", "Update", false},
        {"the shared update with Backup/ a link", "Backup", false},
        {"a downloaded bundle with Backup/ a link", "Backup", true},
    };
    for (const auto& c : cases) {
        for (const char* folder : {"Shared", "Update", "Backup", "Outside"}) std::filesystem::remove_all(folder);
        WriteBytes("Outside/Ombrisk.dll", elsewhere);
        std::filesystem::create_directory_symlink(std::filesystem::absolute("Outside"), c.linked);
        bool staged = false;
        if (c.bundle) {
            PutLibrary();
            PutBundle("Update.red");
            staged = StageUpdateBundle(nullptr);
        } else {
            PutService(".", 3, true, "own");
            PutService(kService, 5, true, "newer");
            staged = PerformSharedSystemUpdate(Places(3, 0));
        }
        EXPECT_FALSE(staged) << c.name;
        EXPECT_EQ(FilesIn("Outside"), std::vector<std::string>{"Ombrisk.dll"}) << c.name;
        EXPECT_EQ(ReadBytes("Outside/Ombrisk.dll"), elsewhere) << c.name;
    }
    for (const char* folder : {"Shared", "Update", "Backup", "Outside"}) std::filesystem::remove_all(folder);
    std::filesystem::create_directories("Update");
}

// The shared folders are the installation's to arrange: a link on their way (a linked home
// folder, games in two folders sharing one through a link) neither stops the own files from being
// handed on nor a newer shared pair from being staged. Only the library's own staging folders are
// held to have no link on their way.
TEST_F(SharedUpdate, ALinkOnTheWayToTheSharedFoldersIsTakenAsItIs) {
    std::filesystem::remove_all("Shared");
    std::filesystem::create_directories("RealHome/Games");
    std::filesystem::create_directory_symlink(std::filesystem::absolute("RealHome"), "LinkedHome");
    const std::string service = std::filesystem::absolute("LinkedHome/Games/Kelvane").string();
    const std::string channel = std::filesystem::absolute("LinkedHome/Games/Channels/7").string();
    PutService(".", 5, true, "own library");
    PutChannel(".", 2);
    EXPECT_FALSE(PerformSharedSystemUpdate(SharedUpdatePlaces{service, channel, 5, 2}));
    EXPECT_TRUE(SameBytes("RealHome/Games/Kelvane/Ombrisk.dll", "Ombrisk.dll"));
    EXPECT_TRUE(SameBytes("RealHome/Games/Kelvane/Kelvane.dat", "Kelvane.dat"));
    EXPECT_TRUE(SameBytes("RealHome/Games/Channels/7/Channel.dat", "Channel.dat"));
    // Another game hands on a newer pair the same way; this one stages it.
    PutService("RealHome/Games/Kelvane", 6, true, "newer library");
    EXPECT_TRUE(PerformSharedSystemUpdate(SharedUpdatePlaces{service, channel, 5, 2}));
    EXPECT_EQ(FilesIn("Update"),
              (std::vector<std::string>{"Kelvane.dat", "Kelvane.dat.sig", "Ombrisk.dll", "Ombrisk.dll.sig"}));
    for (const char* folder : {"LinkedHome", "RealHome", "Update", "Backup"}) std::filesystem::remove_all(folder);
    std::filesystem::create_directories("Update");
}

// Below the player's data folder the shared folders are the library's own: a link planted at
// "Ombrisk/Kelvane" there is never followed, neither to hand the own pair on into whatever it
// points at nor to stage a pair from it, and a line says so each way. The data folder itself
// reached through a link is the system's arrangement and stays usable.
TEST_F(SharedUpdate, ALinkPlantedAtTheSharedFolderBelowThePlayersDataIsNeverFollowed) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string before = saved ? saved : "";
    for (const char* folder : {"RealData", "Data", "Outside", "Update", "Backup"}) std::filesystem::remove_all(folder);
    std::filesystem::create_directories("RealData/Ombrisk/Channels/7");
    std::filesystem::create_directories("Outside");
    std::filesystem::create_directory_symlink(std::filesystem::absolute("RealData"), "Data");
    std::filesystem::create_directory_symlink(std::filesystem::absolute("Outside"), "RealData/Ombrisk/Kelvane");
    ::setenv("XDG_DATA_HOME", std::filesystem::absolute("Data").c_str(), 1);
    const std::string service = std::filesystem::absolute("Data/Ombrisk/Kelvane").string();
    const std::string channel = std::filesystem::absolute("Data/Ombrisk/Channels/7").string();
    const struct {
        const char* name;
        int32_t outsideVersion;  // the pair the link points at; 0: none
        const char* said;
    } cases[] = {
        {"the own newer pair is not handed on through it", 0, "a symbolic link stands at"},
        {"a newer pair behind it is not staged", 6, "nothing is read from it"},
    };
    for (const auto& c : cases) {
        for (const char* name : {"Ombrisk.dll", "Kelvane.dat", "Ombrisk.dll.sig", "Kelvane.dat.sig"})
            std::filesystem::remove(std::filesystem::path("Outside") / name);
        if (c.outsideVersion) PutService("Outside", c.outsideVersion, true, "planted");
        const std::vector<std::string> outsideBefore = FilesIn("Outside");
        PutService(".", 5, true, "own library");
        PutChannel(".", 2);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(PerformSharedSystemUpdate(SharedUpdatePlaces{service, channel, 5, 2})) << c.name;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(FilesIn("Outside"), outsideBefore) << c.name;
        EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{}) << c.name;
        // The channel's folder beside it, reached through the linked data folder, is handed on to.
        EXPECT_TRUE(SameBytes("RealData/Ombrisk/Channels/7/Channel.dat", "Channel.dat")) << c.name;
    }
    if (saved)
        ::setenv("XDG_DATA_HOME", before.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    for (const char* folder : {"RealData", "Data", "Outside", "Update", "Backup"}) std::filesystem::remove_all(folder);
    std::filesystem::create_directories("Update");
}

TEST_F(SharedUpdate, ANewerOwnServiceIsHandedOnAndNothingStaged) {
    PutService(".", 3, true, "own library");
    PutChannel(".", 2);
    PutChannel(kChannel, 2);
    EXPECT_FALSE(PerformSharedSystemUpdate(Places(3, 2)));
    EXPECT_TRUE(SameBytes("Shared/Kelvane/Ombrisk.dll", "Ombrisk.dll"));
    EXPECT_TRUE(SameBytes("Shared/Kelvane/Kelvane.dat.sig", "Kelvane.dat.sig"));
    EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{});
}

TEST_F(SharedUpdate, AnUnsignedOwnBuildIsNotHandedOnAndNotReported) {
    PutService(".", 3, false);
    PutChannel(".", 2, false);
    PutService(kService, 1, true, "old shared");
    PutChannel(kChannel, 1);
    const Bytes sharedChannel = ReadBytes("Shared/Channels/7/Channel.dat");
    // A developer's unsigned build with nothing newer to stage: no update, and nothing to say.
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PerformSharedSystemUpdate(Places(3, 2)));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadBytes("Shared/Kelvane/Ombrisk.dll"), Bytes({'o', 'l', 'd', ' ', 's', 'h', 'a', 'r', 'e', 'd'}));
    EXPECT_EQ(ReadBytes("Shared/Channels/7/Channel.dat"), sharedChannel);
}

// An install without an update key, updated by the system's packages, beside newer signed copies
// another game left in the shared folders: no file can be checked, so nothing is staged or handed
// on, the download folder is left as it is, and nothing is said, since nothing is wrong.
TEST_F(SharedUpdate, WithoutAnUpdateKeyNothingMovesAndNothingIsSaid) {
    PutService(".", 3, true, "own");
    PutChannel(".", 2);
    PutService(kService, 5, true, "newer");
    PutChannel(kChannel, 4);
    WriteBytes("Update/Update.red.part", Bytes{'p'});
    updatesig::SetPublicKeyForTesting(nullptr);
    ASSERT_FALSE(updatesig::HasPublicKey());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PerformSharedSystemUpdate(Places(3, 2)));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{"Update.red.part"});
    EXPECT_EQ(FilesIn("Backup"), std::vector<std::string>{});
    EXPECT_EQ(ReadBytes("Shared/Kelvane/Ombrisk.dll"), Bytes({'n', 'e', 'w', 'e', 'r'}));
}

TEST_F(SharedUpdate, ANewerSharedChannelIsStagedWithABackup) {
    PutService(".", 3);
    PutService(kService, 3);
    PutChannel(".", 2);
    PutChannel(kChannel, 4);
    EXPECT_TRUE(PerformSharedSystemUpdate(Places(3, 2)));
    EXPECT_EQ(FilesIn("Update"), (std::vector<std::string>{"Channel.dat", "Channel.dat.sig"}));
    EXPECT_TRUE(updatesig::VerifyFile("Update/Channel.dat"));
    EXPECT_EQ(FilesIn("Backup"), (std::vector<std::string>{"Channel.dat", "Channel.dat.sig", "Kelvane.dat",
                                                            "Kelvane.dat.sig", "Ombrisk.dll", "Ombrisk.dll.sig"}));
}

TEST_F(SharedUpdate, ANewerSharedServiceIsStagedOnlyWhenSigned) {
    const struct {
        const char* name;
        bool sign;
        bool staged;
    } cases[] = {{"signed", true, true}, {"unsigned", false, false}};
    for (const auto& c : cases) {
        std::filesystem::remove_all("Shared");
        std::filesystem::remove_all("Backup");
        PutService(".", 3, true, "own");
        PutService(kService, 5, c.sign, "newer");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(PerformSharedSystemUpdate(Places(3, 0)), c.staged) << c.name;
        // A newer shared copy that cannot be taken for want of a signature is reported.
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("Shared/Kelvane/Kelvane.dat") != std::string::npos, !c.sign) << c.name << ": " << said;
        if (c.staged) {
            EXPECT_EQ(FilesIn("Update"), (std::vector<std::string>{"Kelvane.dat", "Kelvane.dat.sig", "Ombrisk.dll",
                                                                    "Ombrisk.dll.sig"}))
                << c.name;
            EXPECT_TRUE(SameBytes("Backup/Ombrisk.dll", "Ombrisk.dll")) << c.name;
        } else {
            EXPECT_EQ(FilesIn("Update"), std::vector<std::string>{}) << c.name;
            // An unsigned shared copy counts as none: the own signed pair replaces it.
            EXPECT_TRUE(SameBytes("Shared/Kelvane/Ombrisk.dll", "Ombrisk.dll")) << c.name;
        }
    }
}

std::atomic<int> g_blocks{0};
std::atomic<int> g_stopAt{-1};
std::atomic<bool> g_stalled{false};
std::atomic<bool> g_release{false};

void StallAtBlock() {
    if (++g_blocks != g_stopAt) return;
    g_stalled = true;
    // Only a check that failed waits the bound out: the test lets go as soon as it has looked.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    while (!g_release && std::chrono::steady_clock::now() < until) ::usleep(500);
}

// A check stopped at any block of its reads says nothing of the good, signed files it was reading:
// no "carries no valid signature", no "is not used", and no '\' in any path it prints.
TEST_F(SharedUpdate, AStoppedCheckCallsNoGoodFileUnsigned) {
    PutService(".", 3, true, "own");
    PutService(kService, 5, true, "newer");
    PutChannel(".", 2);
    PutChannel(kChannel, 4);
    g_blocks = 0;
    g_stopAt = -1;
    SetStagingBlockHookForTesting(&StallAtBlock);
    ASSERT_TRUE(StartStaging([] { return PerformSharedSystemUpdate(Places(3, 2)) ? StagingOutcome::kStaged
                                                                                     : StagingOutcome::kFailed; },
                             nullptr, StagingCallbacks{}));
    FinishStaging();
    const int blocks = g_blocks;
    ASSERT_GE(blocks, 4);
    for (int at = 1; at <= blocks; ++at) {
        SCOPED_TRACE(testing::Message() << "stopped at block " << at << " of " << blocks);
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Backup");
        g_blocks = 0;
        g_stopAt = at;
        g_stalled = false;
        g_release = false;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(StartStaging([] { return PerformSharedSystemUpdate(Places(3, 2)) ? StagingOutcome::kStaged
                                                                                         : StagingOutcome::kFailed; },
                                 nullptr, StagingCallbacks{}));
        while (!g_stalled) PollStaging();
        StopStaging();
        g_release = true;
        FinishStaging();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("signature"), std::string::npos) << said;
        EXPECT_EQ(said.find("is not used"), std::string::npos) << said;
        EXPECT_EQ(said.find('\\'), std::string::npos) << said;
    }
    SetStagingBlockHookForTesting(nullptr);
}

// The places a staging starts with are whole paths written with '/', whatever the settings hold.
TEST_F(SharedUpdate, TheWorkersPlacesAreWholePathsWithSlashes) {
    const StagingPlaces places = CaptureStagingPlaces();
    for (const std::string& folder : {places.libraryFolder, places.serviceFolder, places.channelFolder}) {
        EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.front(), '/') << folder;
        EXPECT_EQ(folder.back(), '/') << folder;
    }
}

}  // namespace
