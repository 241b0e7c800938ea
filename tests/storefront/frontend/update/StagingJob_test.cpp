// A staging on its worker beside the frames: the frames go on while its blocks are read and written
// (counted, not timed), a stop at any block leaves no half-made file and the next staging starts
// clean, a stop never waits for a worker that stands in a step it cannot cut short (a flush, a read
// of a slow disk) and a staging asked for meanwhile follows it, and a staged update waits for a
// later visit only while it is whole and signed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "UpdateRig.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/update/CFormActionProcessUpdateFile.h"
#include "storefront/frontend/update/FrameUpdateSteps.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/object/CObjectFileStream.h"

namespace {

// How many frames the test's main loop completes while the worker stands at each block.
constexpr int kFramesPerBlock = 2;

// Frames counted by the test's loop, and the worker's blocks. The worker at a block waits until
// the loop has counted its frames since the block began (or a stop is asked): a staging that kept
// the main thread while it reads or writes would never see them.
std::atomic<int> g_frames{0};
std::atomic<int> g_blocks{0};
std::atomic<int> g_stopAtBlock{-1};
std::atomic<bool> g_heldForStop{false};
void HoldAtBlock() {
    const int block = ++g_blocks;
    const int target = g_frames + kFramesPerBlock;
    if (block == g_stopAtBlock) g_heldForStop = true;
    // Readiness, not time: the loop's frames, or the stop the test asks for at this block.
    while (g_frames < target || block == g_stopAtBlock) {
        if (StagingStopAsked()) return;
        ::usleep(200);
    }
}

class StagingBesideFrames : public UpdateTest {
public:
    // The blocks a whole staging of the red bundle reads, its stall hook counting and never stalling.
    int CountStagingBlocks();
    void SetUp() override {
        UpdateTest::SetUp();
        g_frames = 0;
        g_blocks = 0;
        g_stopAtBlock = -1;
        g_heldForStop = false;
        SetStagingBlockHookForTesting(&HoldAtBlock);
        const std::string text =
            "CFormActionProcessUpdateFile\r\n{\r\n\tNo Update Required Action=CCountingTestAction\r\n\t{\r\n"
            "\t\tLabel=no update\r\n\t}\r\n\tUpdate Failed Action=CCountingTestAction\r\n\t{\r\n"
            "\t\tLabel=failed\r\n\t}\r\n}\r\n";
        CObjectFileStream stream;
        ASSERT_TRUE(stream.Attach(text, CObjectFileStream::kRead, true));
        ASSERT_TRUE(process.ReadFromStream(stream));
    }
    void TearDown() override {
        SetStagingBlockHookForTesting(nullptr);
        UpdateTest::TearDown();
    }

    // The frame loop: each pass is what a menu frame does about the staging (a look at its mailbox
    // and its progress). A stopped staging winds down on its own until its outcome arrives.
    void RunFrames() {
        bool stopped = false;
        while (IsStagingRunning()) {
            PollStaging();
            ++g_frames;
            if (!stopped && g_stopAtBlock >= 0 && g_heldForStop) {
                // The player's way back at this block: the session's end stops the staging.
                StopStaging();
                stopped = true;
                EXPECT_EQ(StagingOwner(), nullptr) << "a stopped staging waits for nobody";
            }
        }
    }

    // Whatever is left in the staging folders is whole and signed: no temporary file, no patch, no
    // bundle, and every staged file with a signature that holds.
    static void ExpectNothingHalfMade() {
        for (const char* folder : {"Update", "Backup", "."}) {
            for (const std::string& name : FilesIn(folder)) {
                EXPECT_EQ(name.find(".tmp"), std::string::npos) << folder << "/" << name;
                if (std::string(folder) != "Update") continue;
                EXPECT_TRUE(name.ends_with(".dat") || name.ends_with(".dll") || name.ends_with(".sig"))
                    << folder << "/" << name;
            }
        }
        if (!FilesIn("Update").empty()) {
            EXPECT_TRUE(StagedUpdateWaiting());
        }
    }

    CFormActionProcessUpdateFile process;
};

TEST_F(StagingBesideFrames, TheFramesGoOnWhileABundleIsStaged) {
    PutLibrary();
    PutBundle("Update.red");
    ASSERT_TRUE(process.Execute());
    EXPECT_TRUE(IsStagingRunning()) << "the staging must not be done before the action answers";
    RunFrames();
    EXPECT_TRUE(GetKelvaneState().IsUpdateRequired());
    // Every block read or written was a time the frames went on.
    EXPECT_GE(g_blocks, 6);
    EXPECT_GE(g_frames, kFramesPerBlock * g_blocks);
    EXPECT_TRUE(StagedUpdateWaiting());
}

TEST_F(StagingBesideFrames, AStopAtAnyBlockLeavesNothingHalfMadeAndTheNextStagingRuns) {
    PutLibrary();
    PutBundle("Update.red");
    ASSERT_TRUE(process.Execute());
    RunFrames();
    const int blocks = g_blocks;
    ASSERT_GE(blocks, 6);
    // The first blocks (the bundle read and checked), blocks through the patches' saving and
    // merging, and the last (the backup's): every step of the staging is stopped in once.
    const std::set<int> stops = {1, blocks / 4, blocks / 2, 3 * blocks / 4, blocks};
    for (const int stopAt : stops) {
        SCOPED_TRACE(testing::Message() << "stopped at block " << stopAt << " of " << blocks);
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Backup");
        PutLibrary();
        PutBundle("Update.red");
        GetKelvaneState().SetUpdateRequired(false);
        CCountingTestAction::Counts().clear();
        g_blocks = 0;
        g_heldForStop = false;
        g_stopAtBlock = stopAt;
        ASSERT_TRUE(process.Execute());
        RunFrames();
        EXPECT_TRUE(g_heldForStop);
        EXPECT_FALSE(IsStagingRunning());
        EXPECT_FALSE(GetKelvaneState().IsUpdateRequired());
        EXPECT_EQ(CCountingTestAction::Counts()["failed"], 0) << "a stop is no failure to report";
        ExpectNothingHalfMade();
        // The next visit stages afresh, from a fetched bundle, and gets it whole.
        g_stopAtBlock = -1;
        PutBundle("Update.red");
        ASSERT_TRUE(process.Execute());
        RunFrames();
        EXPECT_TRUE(GetKelvaneState().IsUpdateRequired());
        EXPECT_TRUE(StagedUpdateWaiting());
    }
}

// The worker held at a block that no stop cuts short, as a write's flush or a read of a slow disk
// holds it, until the frames after the stop have been counted.
std::atomic<int> g_framesAfterStop{-1};
std::atomic<bool> g_held{false};
constexpr int kFramesWhileHeld = 5;

void HoldPastTheStop() {
    g_held = true;
    // Readiness, not time: only frames drawn after the stop let the worker go on. A stop that
    // waited for the worker would never see them.
    while (g_framesAfterStop < kFramesWhileHeld) ::usleep(200);
}

// The shared check's worker in a long write is stopped when "Check for Updates" starts a download;
// the fetched bundle's staging, asked for while the check still winds down, follows it.
TEST_F(StagingBesideFrames, AStopDoesNotWaitForAWorkerInAStepItCannotCutShort) {
    SetStagingBlockHookForTesting(&HoldPastTheStop);
    g_framesAfterStop = -1;
    g_held = false;
    static const char checkOwner = 0;
    ASSERT_TRUE(StartStaging(
        [] {
            CountStagingBytes(1);
            return StagingOutcome::kNothingNew;
        },
        &checkOwner, StagingCallbacks{}));
    while (!g_held) PollStaging();
    StopStaging();
    g_framesAfterStop = 0;
    EXPECT_EQ(StagingOwner(), nullptr) << "a stopped staging waits for nobody";
    EXPECT_TRUE(IsStagingRunning()) << "the stopped worker still stands in its step";
    while (g_framesAfterStop < kFramesWhileHeld) {
        PollStaging();
        ++g_framesAfterStop;
    }
    SetStagingBlockHookForTesting(nullptr);
    PutLibrary();
    PutBundle("Update.red");
    ASSERT_TRUE(process.Execute());
    EXPECT_EQ(StagingOwner(), &process);
    FinishStaging();
    EXPECT_TRUE(GetKelvaneState().IsUpdateRequired());
    EXPECT_TRUE(StagedUpdateWaiting());
    EXPECT_EQ(CCountingTestAction::Counts()["failed"], 0);
    ExpectNothingHalfMade();
}

// A staged update waits for a later visit only as it stands whole: signed, backed up, newer.
TEST_F(StagingBesideFrames, AStagedUpdateWaitsOnlyWhileItIsWholeAndSigned) {
    SetStagingBlockHookForTesting(nullptr);
    PutLibrary();
    PutBundle("Update.red");
    ASSERT_TRUE(process.Execute());
    FinishStaging();
    ASSERT_TRUE(StagedUpdateWaiting());
    std::vector<uint8_t> staged = ReadBytes("Update/Kelvane.dat");
    staged.back() ^= 1;
    WriteBytes("Update/Kelvane.dat", staged);
    EXPECT_FALSE(StagedUpdateWaiting()) << "an altered staged pack";
    std::filesystem::remove_all("Update");
    std::filesystem::remove_all("Backup");
    PutLibrary();
    PutBundle("Update.red");
    ASSERT_TRUE(process.Execute());
    FinishStaging();
    std::filesystem::remove_all("Backup");
    EXPECT_FALSE(StagedUpdateWaiting()) << "no backup of the current files";
}


// A disk that stalls under the worker: the worker stands at a block until the test's frame loop
// has presented its frames, or until a generous wait has passed. A frame loop that waited on the
// worker would present none meanwhile. The wait only ends a check that failed: on two busy cores
// under the sanitizers the test's forty frames were seen to take longer than half a minute.
namespace stall {

constexpr int kFramesWhileStalled = 40;
constexpr auto kLongestStall = std::chrono::seconds(600);
std::atomic<int> frames{0};
std::atomic<int> blocks{0};
std::atomic<int> stallAt{-1};
std::atomic<bool> stalled{false};
std::atomic<bool> release{false};
std::atomic<int> framesDuringStall{-1};

// Frames counted while the worker stood stalled; release ends the stall early once the test asks.
void Stall() {
    if (++blocks != stallAt) return;
    const int before = frames;
    stalled = true;
    const auto until = std::chrono::steady_clock::now() + kLongestStall;
    while (!release && frames - before < kFramesWhileStalled && std::chrono::steady_clock::now() < until)
        ::usleep(500);
    framesDuringStall = frames - before;
    stalled = false;
}

// Stalls until the test lets go (or the generous wait passes): a way out taken meanwhile must
// return while the worker still stands here.
void StallUntilReleased() {
    if (++blocks != stallAt) return;
    stalled = true;
    const auto until = std::chrono::steady_clock::now() + kLongestStall;
    while (!release && std::chrono::steady_clock::now() < until) ::usleep(500);
    stalled = false;
}

void Reset(int at) {
    frames = 0;
    blocks = 0;
    stallAt = at;
    stalled = false;
    release = false;
    framesDuringStall = -1;
}

}  // namespace stall

int StagingBesideFrames::CountStagingBlocks() {
    SetStagingBlockHookForTesting(nullptr);
    PutLibrary();
    PutBundle("Update.red");
    stall::Reset(-1);
    SetStagingBlockHookForTesting(&stall::Stall);
    EXPECT_TRUE(process.Execute());
    FinishStaging();
    return stall::blocks;
}

// Counted, not timed: at a stall of the first block (the bundle's read), of one in the middle
// (patches saved and merged) and of the last (the backup), the frame loop presents its frames.
TEST_F(StagingBesideFrames, TheFramesGoOnWhileTheDiskStallsUnderTheWorker) {
    const int blocks = CountStagingBlocks();
    ASSERT_GE(blocks, 6);
    for (const int at : {1, blocks / 2, blocks}) {
        SCOPED_TRACE(testing::Message() << "stalled at block " << at << " of " << blocks);
        std::filesystem::remove_all("Update");
        std::filesystem::remove_all("Backup");
        PutLibrary();
        PutBundle("Update.red");
        GetKelvaneState().SetUpdateRequired(false);
        stall::Reset(at);
        ASSERT_TRUE(process.Execute());
        while (IsStagingRunning()) {
            PollStaging();
            ++stall::frames;
        }
        EXPECT_GE(stall::framesDuringStall.load(), stall::kFramesWhileStalled)
            << "frames presented while the disk stalled under the worker";
        EXPECT_TRUE(GetKelvaneState().IsUpdateRequired());
    }
}

// At every stage of a bundle's staging, each way out (the player's way back or a shut-down stops
// it; a close destroys the page and the action that waits) returns while the worker still stands
// stalled, and the worker, let go afterwards, ends on its own without reporting anything.
TEST_F(StagingBesideFrames, EveryWayOutReturnsWhileTheWorkerIsStillStalled) {
    const int blocks = CountStagingBlocks();
    ASSERT_GE(blocks, 6);
    SetStagingBlockHookForTesting(&stall::StallUntilReleased);
    for (const bool close : {false, true}) {
        for (const int at : std::set<int>{1, blocks / 4, blocks / 2, 3 * blocks / 4, blocks}) {
            SCOPED_TRACE(testing::Message() << (close ? "closed" : "stopped") << " at block " << at << " of "
                                            << blocks);
            std::filesystem::remove_all("Update");
            std::filesystem::remove_all("Backup");
            PutLibrary();
            PutBundle("Update.red");
            GetKelvaneState().SetUpdateRequired(false);
            CCountingTestAction::Counts().clear();
            stall::Reset(at);
            auto action = std::make_unique<CFormActionProcessUpdateFile>();
            const std::string text =
                "CFormActionProcessUpdateFile\r\n{\r\n\tUpdate Failed Action=CCountingTestAction\r\n\t{\r\n"
                "\t\tLabel=failed\r\n\t}\r\n}\r\n";
            CObjectFileStream stream;
            ASSERT_TRUE(stream.Attach(text, CObjectFileStream::kRead, true));
            ASSERT_TRUE(action->ReadFromStream(stream));
            ASSERT_TRUE(action->Execute());
            while (!stall::stalled) PollStaging();
            if (close)
                action.reset();
            else
                StopStaging();
            EXPECT_TRUE(stall::stalled) << "the way out waited for the worker";
            EXPECT_EQ(StagingOwner(), nullptr);
            for (int i = 0; i < 3; ++i) PollStaging();
            stall::release = true;
            FinishStaging();
            EXPECT_FALSE(GetKelvaneState().IsUpdateRequired());
            EXPECT_EQ(CCountingTestAction::Counts()["failed"], 0) << "a stop is no failure to report";
        }
    }
}

// A staging asked for while a stopped one still ends, and walked away from before it could start,
// never starts.
TEST_F(StagingBesideFrames, AStagingWalkedAwayFromBeforeItStartedNeverStarts) {
    stall::Reset(1);
    SetStagingBlockHookForTesting(&stall::StallUntilReleased);
    static const char first = 0;
    static const char second = 0;
    static std::atomic<bool> secondRan{false};
    secondRan = false;
    ASSERT_TRUE(StartStaging(
        [] {
            CountStagingBytes(1);
            return StagingOutcome::kNothingNew;
        },
        &first, StagingCallbacks{}));
    while (!stall::stalled) PollStaging();
    StopStaging();
    ASSERT_TRUE(StartStaging(
        [] {
            secondRan = true;
            return StagingOutcome::kNothingNew;
        },
        &second, StagingCallbacks{}));
    EXPECT_EQ(StagingOwner(), &second) << "it waits for the stopped one";
    StopStaging();
    EXPECT_EQ(StagingOwner(), nullptr);
    stall::release = true;
    FinishStaging();
    EXPECT_FALSE(secondRan) << "a staging the player walked away from started";
}

// A staged update that brings nothing newer than the files in force (they were installed since,
// or the staged ones are the same) does not wait to be installed, whole and backed up as it is.
TEST_F(StagingBesideFrames, AStagedUpdateNoNewerThanTheFilesInForceDoesNotWait) {
    SetStagingBlockHookForTesting(nullptr);
    PutLibrary();
    PutBundle("Update.red");
    ASSERT_TRUE(process.Execute());
    FinishStaging();
    ASSERT_TRUE(StagedUpdateWaiting());
    for (const std::string& name : FilesIn("Update"))
        if (name.find(".dat") != std::string::npos) WriteBytes(name, ReadBytes("Update/" + name));
    ASSERT_TRUE(std::filesystem::exists("Backup/Ombrisk.dll"));
    EXPECT_FALSE(StagedUpdateWaiting()) << "staged packs no newer than those in force";
}

}  // namespace
