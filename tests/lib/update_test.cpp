// Installing a staged update: signed files replace the installed ones and the fresh library is
// bound; unsigned, tampered or unreadable updates change nothing; a failure at any file step
// leaves the old set or the new set, never a mixture or a gap.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <filesystem>
#include <sstream>
#include <memory>
#include <string>

#include "api/OmbriskApi.h"
#include "lib/BindingState.h"
#include "lib/StagedInstall.h"
#include "lib/UpdateFiles.h"
#include "lib/UpdateInstall.h"
#include "lib/om_apifunctions.h"
#include "platform/Window.h"
#include "tests/lib/BindingFixture.h"
#include "tests/lib/CaseOps.h"
#include "tests/lib/HoldingOps.h"
#include "tests/lib/SessionFixture.h"
#include "tests/FifoOpenWatch.h"
#include "tests/PlantedCases.h"

namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kOldData = {'o', 'l', 'd'};
const std::vector<uint8_t> kNewData = {'n', 'e', 'w', '!'};

// Fails the n-th call (counting from 1) of one kind of file operation, and optionally every read
// of a path containing a given piece.
class FailingOps : public ombinding::FileOps {
public:
    enum Kind { kNone, kRead, kWrite, kRename, kMakeDirectory };
    Kind kind = kNone;
    int failAt = 0;
    int calls = 0;
    bool triggered = false;
    std::string failReadsOf;

    bool fail(Kind k) {
        if (k != kind) return false;
        if (++calls != failAt) return false;
        triggered = true;
        return true;
    }
    bool readFile(const std::string& path, std::vector<uint8_t>& out) override {
        if (!failReadsOf.empty() && path.find(failReadsOf) != std::string::npos) return false;
        return !fail(kRead) && FileOps::readFile(path, out);
    }
    bool writeFile(const std::string& path, const std::vector<uint8_t>& data) override {
        if (fail(kWrite)) {
            // A write that fails half-way leaves a partial file behind.
            FileOps::writeFile(path, std::vector<uint8_t>(data.begin(), data.begin() + data.size() / 2));
            return false;
        }
        return FileOps::writeFile(path, data);
    }
    bool rename(const std::string& from, const std::string& to) override {
        return !fail(kRename) && FileOps::rename(from, to);
    }
    bool makeDirectory(const std::string& path) override {
        return !fail(kMakeDirectory) && FileOps::makeDirectory(path);
    }
};

// The kept update's count of failed tries as its file holds it.
std::string triesOf(const std::string& lib) {
    const std::vector<uint8_t> text = readAll(lib + "Update/Install.tries");
    return std::string(text.begin(), text.end());
}

class UpdateTest : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        oldLibrary_ = readAll(fakeLibraryPath("fake_ombrisk"));
        newLibrary_ = readAll(fakeLibraryPath("fake_ombrisk_v2"));
        ASSERT_FALSE(oldLibrary_.empty());
        ASSERT_FALSE(newLibrary_.empty());
    }

    // Each case of a table as at a fresh start: the binding, the fake library's controls and the
    // folders with the update staged again.
    void startOver() {
        ombinding::resetForTesting();
        control_ = FakeControl{};
        prepare();
    }

    void prepare() {
        fs::remove_all(lib_);
        makeFolder(lib_);
        installLibrary("fake_ombrisk");
        ASSERT_TRUE(writeAll(lib_ + "Application.dat", kOldData));
        stage("Ombrisk.dll", newLibrary_);
        stage("Application.dat", kNewData);
    }

    // Starts the library with a session that reports the staged update at its first draw and
    // never completes by itself, and enters a visit.
    void enterVisitThatStages() {
        control_.completeAfterDraws = -1;
        control_.updateAfterDraws = 1;
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
        OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
    }

    // Enters a session, draws once so the library reports the staged update, then draws again,
    // which installs it.
    void runUpdate() {
        ASSERT_NO_FATAL_FAILURE(enterVisitThatStages());
        drawThroughSwap(buffer_, 16);
        ASSERT_TRUE(ombinding::isUpdatePending());
        // The install is made ready beside the frames; the draw after that installs it.
        ombinding::waitForUpdatePreparation();
        drawThroughSwap(buffer_, 16);
        EXPECT_FALSE(ombinding::isUpdatePending());
        // What the install leaves to remove is removed beside the frames.
        ombinding::waitForUpdatePreparation();
    }

    // Pins the bound library as the library does for a worker of its own still running.
    void pinBoundLibrary() {
        link_map* bound = nullptr;
        ASSERT_EQ(dlinfo(ombinding::state().module, RTLD_DI_LINKMAP, &bound), 0);
        ASSERT_NE(dlopen(bound->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE), nullptr) << bound->l_name;
    }

    bool oldSet() { return readAll(lib_ + "Ombrisk.dll") == oldLibrary_ && readAll(lib_ + "Application.dat") == kOldData; }
    bool newSet() { return readAll(lib_ + "Ombrisk.dll") == newLibrary_ && readAll(lib_ + "Application.dat") == kNewData; }

    // Nothing half-done is left beside the installed files.
    void expectNoLeftovers() {
        for (const auto& e : fs::directory_iterator(lib_)) {
            std::string name = e.path().filename().string();
            EXPECT_FALSE(name.ends_with(".new") || name.ends_with(".tmp")) << name;
        }
    }

    std::vector<uint8_t> oldLibrary_;
    std::vector<uint8_t> newLibrary_;
    uint32_t buffer_[4] = {};
};

}  // namespace

TEST_F(UpdateTest, SignedUpdateIsInstalledAndTheFreshLibraryBound) {
    prepare();
    makeFolder(lib_ + "Update/Sub");
    ASSERT_TRUE(writeAll(lib_ + "Update/Sub/keep.txt", kOldData));
    ASSERT_TRUE(writeAll(lib_ + "Update/Kelvane.red", kOldData));
    makeFolder(lib_ + "Kelvane");
    ASSERT_TRUE(writeAll(lib_ + "Kelvane/pack.dat", kOldData));
    uint8_t palette[OM_PALETTE_BYTES] = {};
    palette[0] = 77;

    control_.completeAfterDraws = -1;
    control_.updateAfterDraws = 1;
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    OM_SetPalette(palette);
    OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
    drawThroughSwap(buffer_, 16);
    ombinding::waitForUpdatePreparation();
    palette[0] = 1;  // the binding re-sends its own copy, not the caller's array
    drawThroughSwap(buffer_, 16);
    ombinding::waitForUpdatePreparation();

    EXPECT_TRUE(newSet());
    EXPECT_EQ(control_.lastBuild, 2);
    EXPECT_EQ(control_.initializesThisLoad, 1);
    EXPECT_EQ(control_.initializeCalls, 2);
    EXPECT_EQ(control_.shutDownCalls, 1);
    EXPECT_EQ(control_.enterCalls, 2);
    EXPECT_EQ(control_.lastWidth, 320);
    EXPECT_EQ(control_.lastHeight, 200);
    EXPECT_EQ(control_.paletteCalls, 2);
    EXPECT_EQ(control_.lastPaletteFirst, 77);
    ASSERT_EQ(control_.drawCount, 2);
    EXPECT_EQ(control_.draws[1].build, 2);
    EXPECT_EQ(control_.draws[1].updateFailed, 0);
    EXPECT_EQ(control_.draws[1].showFailurePage, 0);
    EXPECT_FALSE(fs::exists(lib_ + "Update/Ombrisk.dll"));
    EXPECT_FALSE(fs::exists(lib_ + "Update/Kelvane.red"));
    EXPECT_TRUE(fs::exists(lib_ + "Update/Sub/keep.txt"));
    EXPECT_FALSE(fs::exists(lib_ + "Kelvane"));
    EXPECT_FALSE(fs::exists(lib_ + "Rollback"));
    expectNoLeftovers();
    EXPECT_TRUE(boxes_.empty());
    OM_ShutDown();
}

// The library pins itself in memory when a worker of its own outlives its shut-down, and the loader
// then answers a later load by the same path with that old image. The install replaces the file
// under the pinned one, and the fresh file is the one that runs: at the install's load, and at a
// later start in the same run.
TEST_F(UpdateTest, AFreshLibraryRunsWhereAnOlderOneIsPinnedUnderItsPath) {
    prepare();
    ASSERT_NO_FATAL_FAILURE(enterVisitThatStages());
    pinBoundLibrary();
    drawThroughSwap(buffer_, 16);
    ombinding::waitForUpdatePreparation();
    drawThroughSwap(buffer_, 16);
    ombinding::waitForUpdatePreparation();
    ASSERT_TRUE(newSet());
    EXPECT_EQ(control_.lastBuild, 2);
    ASSERT_EQ(control_.drawCount, 2);
    EXPECT_EQ(control_.draws[1].build, 2);
    pinBoundLibrary();
    OM_ShutDown();

    // The same file again: the pinned image of it is the right code.
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    EXPECT_EQ(control_.lastBuild, 2);
    OM_ShutDown();

    // The older build put back under the name by a rename, as an install does, while both are pinned.
    ASSERT_TRUE(writeAll(lib_ + "Ombrisk.dll.put", oldLibrary_));
    ASSERT_EQ(::rename((lib_ + "Ombrisk.dll.put").c_str(), (lib_ + "Ombrisk.dll").c_str()), 0);
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    EXPECT_EQ(control_.lastBuild, 1);
    OM_ShutDown();
    EXPECT_TRUE(boxes_.empty());
}

// The swap of libraries is taken a step a draw: the library draws nothing in between and the game's
// picture stays as it was; the player's way back during it ends the visit once the fresh library is
// bound; and the game's end after any step leaves one whole set of files, never a mixture, with the
// update either installed or kept, and the next start binds.
TEST_F(UpdateTest, TheSwapIsTakenAStepADrawAndAnEndAtAnyStepLeavesOneSet) {
    // The steps: the old library's end, its unloading, the switch, the loading, the start, the session.
    constexpr int kSteps = 6;
    constexpr int kSwitchedAfter = 3;
    for (int stopAfter = 1; stopAfter <= kSteps; ++stopAfter) {
        SCOPED_TRACE("ended after step " + std::to_string(stopAfter));
        startOver();
        ASSERT_NO_FATAL_FAILURE(enterVisitThatStages());
        OM_DrawNextFrameIntoBuffer(buffer_, 16, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
        ASSERT_TRUE(ombinding::isUpdatePending());
        ombinding::waitForUpdatePreparation();
        buffer_[0] = 0x5A5A5A5A;  // the game's last picture
        const int drawsBefore = control_.drawCount;
        int steps = 0;
        for (; steps < stopAfter; ++steps) {
            ombinding::waitForUpdatePreparation();  // the new library read ahead on its worker
            OM_DrawNextFrameIntoBuffer(buffer_, 16, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
            if (steps + 1 < kSteps) {
                ASSERT_TRUE(ombinding::isSwapping()) << "after " << steps + 1 << " draws";
                EXPECT_FALSE(OM_IsTheMenuSessionComplete());
            }
        }
        EXPECT_EQ(control_.drawCount, drawsBefore) << "the library drew during the swap";
        EXPECT_EQ(buffer_[0], 0x5A5A5A5Au) << "the picture was not left as it stood";
        EXPECT_EQ(control_.initializeCalls, stopAfter >= 5 ? 2 : 1);
        EXPECT_EQ(control_.enterCalls, stopAfter >= kSteps ? 2 : 1);
        EXPECT_EQ(ombinding::isSwapping(), stopAfter < kSteps);
        OM_ShutDown();
        ombinding::waitForUpdatePreparation();
        EXPECT_FALSE(fs::exists(lib_ + "Rollback/Switching"));
        expectNoLeftovers();
        if (stopAfter >= kSwitchedAfter) {
            EXPECT_TRUE(newSet());
            EXPECT_FALSE(fs::exists(lib_ + "Update/Ombrisk.dll"));
        } else {
            EXPECT_TRUE(oldSet());
            EXPECT_TRUE(fs::exists(lib_ + "Update/Ombrisk.dll")) << "the update was not kept";
        }
        // The next start binds the set that stands.
        ombinding::resetForTesting();
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
        EXPECT_EQ(control_.lastBuild, stopAfter >= kSwitchedAfter ? 2 : 1);
        EXPECT_TRUE(boxes_.empty());
        OM_ShutDown();
    }
    // Escape during the swap: the visit ends as soon as the fresh library is bound, with no session.
    startOver();
    ASSERT_NO_FATAL_FAILURE(enterVisitThatStages());
    OM_DrawNextFrameIntoBuffer(buffer_, 16, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    ombinding::waitForUpdatePreparation();
    OM_DrawNextFrameIntoBuffer(buffer_, 16, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    OM_DrawNextFrameIntoBuffer(buffer_, 16, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    ASSERT_TRUE(ombinding::isSwapping());
    OM_HandleWindowsMessage(nullptr, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(OM_IsTheMenuSessionComplete());
    while (ombinding::isSwapping()) {
        ombinding::waitForUpdatePreparation();
        OM_DrawNextFrameIntoBuffer(buffer_, 16, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    }
    EXPECT_TRUE(OM_IsTheMenuSessionComplete());
    EXPECT_TRUE(newSet());
    EXPECT_EQ(control_.lastBuild, 2);
    EXPECT_EQ(control_.enterCalls, 1);
    OM_ShutDown();
}

// The updated library does not start, its previous files cannot be put back, and the library
// bound again is the same one, which does not start either: the player is told that run.
TEST_F(UpdateTest, AFailedInstallWhoseRollbackAndSecondBindFailIsShown) {
    prepare();
    ASSERT_NO_FATAL_FAILURE(enterVisitThatStages());
    OM_DrawNextFrameIntoBuffer(buffer_, 16, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    ombinding::waitForUpdatePreparation();
    CaseOps<FailingOps> ops;
    ops.failReadsOf = "Rollback/";
    control_.initializeResult = OM_ERROR_CODE_LINK_FAILED;
    ombinding::setFileOps(&ops);
    ::testing::internal::CaptureStderr();
    drawThroughSwap(buffer_, 16);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ombinding::setFileOps(nullptr);
    // No library stands to show its failure page: the game's own message says it, in this run and
    // at the next visit, and the visit ends.
    EXPECT_NE(said.find("cannot all be put back"), std::string::npos) << said;
    ASSERT_EQ(boxes_.size(), 1u) << said;
    EXPECT_EQ(boxes_[0].caption, "Application Error");
    EXPECT_EQ(boxes_[0].text, "This application appears to be become corrupted and must be reinstalled.");
    EXPECT_TRUE(ombinding::isFailedUpdate());
    EXPECT_FALSE(ombinding::isSwapping());
    EXPECT_TRUE(OM_IsTheMenuSessionComplete());
    OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
    EXPECT_EQ(boxes_.size(), 2u);
    OM_ShutDown();
    // The next start puts the previous files back and binds them.
    ombinding::resetForTesting();
    control_.initializeResult = OM_ERROR_CODE_NONE;
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    EXPECT_TRUE(oldSet());
    EXPECT_EQ(control_.lastBuild, 1);
    OM_ShutDown();
}

TEST_F(UpdateTest, AnEmptyUpdateFolderCountsAsSuccess) {
    makeFolder(lib_ + "Update");
    installLibrary("fake_ombrisk");
    runUpdate();
    EXPECT_EQ(control_.initializeCalls, 2);
    EXPECT_EQ(control_.enterCalls, 2);
    ASSERT_EQ(control_.drawCount, 2);
    EXPECT_EQ(control_.draws[1].updateFailed, 0);
    EXPECT_EQ(control_.draws[1].showFailurePage, 0);
    EXPECT_TRUE(ombinding::isBound());
    OM_ShutDown();
}

TEST_F(UpdateTest, UnsignedOrTamperedUpdatesAreRefused) {
    struct Case {
        const char* name;
        void (*spoil)(const std::string& update);
    };
    const Case cases[] = {
        {"unsigned", [](const std::string& u) { fs::remove(u + "Ombrisk.dll.sig"); }},
        {"tampered file",
         [](const std::string& u) {
             std::vector<uint8_t> d = readAll(u + "Ombrisk.dll");
             d[d.size() / 2] ^= 1;
             writeAll(u + "Ombrisk.dll", d);
         }},
        {"short signature", [](const std::string& u) { writeAll(u + "Application.dat.sig", {1, 2, 3}); }},
        {"signature of another file",
         [](const std::string& u) { fs::copy_file(u + "Ombrisk.dll.sig", u + "Application.dat.sig",
                                                  fs::copy_options::overwrite_existing); }},
        {"symlink staged",
         [](const std::string& u) {
             fs::remove(u + "Application.dat");
             fs::create_symlink("/etc/hostname", u + "Application.dat");
         }},
        // Signed as it is: the signature is good, the library is not whole.
        {"signed library cut short",
         [](const std::string& u) {
             std::vector<uint8_t> d = readAll(u + "Ombrisk.dll");
             d.resize(d.size() / 2);
             writeAll(u + "Ombrisk.dll", d);
             writeAll(u + "Ombrisk.dll.sig", signWithTestKey(d));
         }},
        {"signed text as a library",
         [](const std::string& u) {
             const std::vector<uint8_t> d = {'n', 'o', 't', ' ', 'c', 'o', 'd', 'e'};
             writeAll(u + "Ombrisk.dll", d);
             writeAll(u + "Ombrisk.dll.sig", signWithTestKey(d));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        c.spoil(lib_ + "Update/");
        runUpdate();
        EXPECT_TRUE(oldSet());
        EXPECT_FALSE(fs::exists(lib_ + "Update"));
        EXPECT_EQ(control_.lastBuild, 1);
        EXPECT_TRUE(ombinding::isBound());
        // The failure page is asked for on exactly one draw; the failed flag stays.
        drawThroughSwap(buffer_, 16);
        ASSERT_EQ(control_.drawCount, 3);
        EXPECT_EQ(control_.draws[1].updateFailed, 1);
        EXPECT_EQ(control_.draws[1].showFailurePage, 1);
        EXPECT_EQ(control_.draws[2].updateFailed, 1);
        EXPECT_EQ(control_.draws[2].showFailurePage, 0);
        expectNoLeftovers();
        OM_ShutDown();
    }
}

// Two games share the library folder: one is downloading into "Update/" while the other installs
// the update it staged there. Only the files the library stages are installed (nothing else there
// needs a signature), and neither the installation nor the clean-up after a refused one touches
// the file the running transfer holds.
TEST_F(UpdateTest, AnotherGamesDownloadInTheUpdateFolderNeitherBlocksNorLosesToTheInstall) {
    const std::vector<uint8_t> partial(40, 'p');
    struct Case {
        const char* name;
        bool signedUpdate;
        bool held;  // the download's transfer still runs
    };
    const Case cases[] = {
        {"a signed update beside a running download", true, true},
        {"an unsigned update beside a running download", false, true},
        {"a signed update beside files of no update", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        if (!c.signedUpdate) fs::remove(lib_ + "Update/Application.dat.sig");
        ASSERT_TRUE(writeAll(lib_ + "Update/Update.red.part", partial));
        if (!c.held) {
            ASSERT_TRUE(writeAll(lib_ + "Update/Notes.txt", kOldData));
            fs::create_symlink("/etc/hostname", lib_ + "Update/evil");
        }
        const int holder = ::open((lib_ + "Update/Update.red.part").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        if (c.held) {
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        runUpdate();
        ::close(holder);
        EXPECT_EQ(newSet(), c.signedUpdate);
        EXPECT_EQ(oldSet(), !c.signedUpdate);
        ASSERT_EQ(control_.drawCount, 2);
        EXPECT_EQ(control_.draws[1].updateFailed, c.signedUpdate ? 0 : 1);
        EXPECT_EQ(readAll(lib_ + "Update/Update.red.part"), partial);
        expectNoLeftovers();
        OM_ShutDown();
    }
}

// A named pipe where a signature should be counts as a missing signature: it is never opened, so
// the install does not wait for a writer that never comes.
TEST_F(UpdateTest, ANamedPipeAsASignatureCountsAsNoneAndIsNeverOpened) {
    prepare();
    fs::remove(lib_ + "Update/Ombrisk.dll.sig");
    FifoOpenWatch pipe(lib_ + "Update/Ombrisk.dll.sig");
    ASSERT_TRUE(pipe.Made());
    runUpdate();
    EXPECT_FALSE(pipe.StopAndAskOpened());
    EXPECT_TRUE(oldSet());
    EXPECT_EQ(control_.draws[1].updateFailed, 1);
    OM_ShutDown();
}

TEST_F(UpdateTest, ALinkedDataFolderIsRemovedWithoutReachingItsTarget) {
    prepare();
    makeFolder(root_ + "outside");
    ASSERT_TRUE(writeAll(root_ + "outside/precious.txt", kOldData));
    fs::create_directory_symlink(root_ + "outside", lib_ + "Kelvane");
    runUpdate();
    EXPECT_TRUE(newSet());
    EXPECT_EQ(readAll(root_ + "outside/precious.txt"), kOldData);
    EXPECT_FALSE(fs::exists(fs::symlink_status(lib_ + "Kelvane")));
    OM_ShutDown();
}

TEST_F(UpdateTest, AReadOnlyInstalledFileIsReplaced) {
    prepare();
    ASSERT_EQ(chmod((lib_ + "Application.dat").c_str(), 0444), 0);
    runUpdate();
    EXPECT_TRUE(newSet());
    OM_ShutDown();
}

TEST_F(UpdateTest, AFailureAtAnyFileStepLeavesTheOldSetOrTheNewSet) {
    const FailingOps::Kind kinds[] = {FailingOps::kRead, FailingOps::kWrite, FailingOps::kRename,
                                      FailingOps::kMakeDirectory};
    for (FailingOps::Kind kind : kinds) {
        for (int n = 1; n < 20; ++n) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " call " << n);
            startOver();
            CaseOps<FailingOps> ops;
            ops.kind = kind;
            ops.failAt = n;
            ombinding::setFileOps(&ops);
            runUpdate();
            ombinding::setFileOps(nullptr);
            EXPECT_TRUE(oldSet() || newSet());
            EXPECT_TRUE(ombinding::isBound());
            expectNoLeftovers();
            OM_ShutDown();
            if (!ops.triggered) break;
        }
    }
}

TEST_F(UpdateTest, ALibraryThatWillNotBindIsRolledBackAndTheBackupCopied) {
    prepare();
    stage("Ombrisk.dll", readAll(fakeLibraryPath("fake_ombrisk_no_omdll_SetPalette")));
    makeFolder(lib_ + "Backup");
    ASSERT_TRUE(writeAll(lib_ + "Backup/Channel.dat", kNewData));
    runUpdate();
    EXPECT_TRUE(oldSet());
    EXPECT_EQ(readAll(lib_ + "Channel.dat"), kNewData);
    EXPECT_TRUE(fs::exists(lib_ + "Backup/Channel.dat"));
    EXPECT_FALSE(ombinding::isFailedUpdate());
    EXPECT_TRUE(ombinding::isBound());
    EXPECT_EQ(control_.lastBuild, 1);
    ASSERT_EQ(control_.drawCount, 2);
    EXPECT_EQ(control_.draws[1].updateFailed, 1);
    EXPECT_EQ(control_.draws[1].showFailurePage, 1);
    OM_ShutDown();
}

TEST_F(UpdateTest, ASecondFailedBindLeavesTheFailedUpdateStateForTheRun) {
    prepare();
    stage("Ombrisk.dll", readAll(fakeLibraryPath("fake_ombrisk_no_omdll_SetPalette")));
    CaseOps<FailingOps> ops;
    ops.failReadsOf = "Rollback/";
    ombinding::setFileOps(&ops);
    runUpdate();
    ombinding::setFileOps(nullptr);
    EXPECT_TRUE(ombinding::isFailedUpdate());
    EXPECT_FALSE(ombinding::isBound());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, "Application Error");
    EXPECT_EQ(control_.drawCount, 1);
    // Every wrapper now answers without calling into the library.
    EXPECT_TRUE(OM_IsTheMenuSessionComplete());
    EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, WM_MOUSEMOVE, 0, 0));
    EXPECT_EQ(OM_GetValueAsInt("answer", 7), 7);
    drawThroughSwap(buffer_, 16);
    EXPECT_EQ(control_.drawCount, 1);
    EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200), OM_ERROR_CODE_NONE);
    EXPECT_EQ(boxes_.size(), 2u);
    OM_ShutDown();
}

// Counts the writes of the installation, to show a refused round writes nothing.
class CountingOps : public ombinding::FileOps {
public:
    int writes = 0;
    bool writeFile(const std::string& path, const std::vector<uint8_t>& data) override {
        ++writes;
        return FileOps::writeFile(path, data);
    }
};

// The library that took its own installed files for newer ones would stage them again after every
// start: the binding installs them once, and the second round ends the loop with a line, writes
// nothing and asks the library for its failure page (which also stops its shared update).
TEST_F(UpdateTest, TheSameStagedFilesAreInstalledOnceInARun) {
    prepare();
    runUpdate();
    ASSERT_TRUE(newSet());
    ASSERT_EQ(control_.initializeCalls, 2);
    const int drawsBefore = control_.drawCount;
    stage("Ombrisk.dll", newLibrary_);
    stage("Application.dat", kNewData);
    control_.updateAfterDraws = 1;
    drawThroughSwap(buffer_, 16);
    ASSERT_TRUE(ombinding::isUpdatePending());
    // Nothing of a repeated update is written while it is made ready either.
    ombinding::waitForUpdatePreparation();
    EXPECT_FALSE(fs::exists(lib_ + "Ombrisk.dll.new"));
    CaseOps<CountingOps> ops;
    ombinding::setFileOps(&ops);
    ::testing::internal::CaptureStderr();
    drawThroughSwap(buffer_, 16);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ombinding::setFileOps(nullptr);
    EXPECT_NE(said.find("installed once already"), std::string::npos) << said;
    EXPECT_EQ(ops.writes, 0);
    EXPECT_TRUE(newSet());
    EXPECT_FALSE(fs::exists(lib_ + "Update/Ombrisk.dll"));
    ASSERT_EQ(control_.drawCount, drawsBefore + 2);
    EXPECT_EQ(control_.draws[drawsBefore + 1].updateFailed, 1);
    EXPECT_EQ(control_.draws[drawsBefore + 1].showFailurePage, 1);
    EXPECT_TRUE(ombinding::isBound());

    // Another update later in the run is installed as usual.
    const std::vector<uint8_t> third = {'t', 'h', 'i', 'r', 'd'};
    stage("Application.dat", third);
    control_.updateAfterDraws = 1;
    drawThroughSwap(buffer_, 16);
    ombinding::waitForUpdatePreparation();
    drawThroughSwap(buffer_, 16);
    EXPECT_EQ(readAll(lib_ + "Application.dat"), third);
    EXPECT_EQ(control_.draws[control_.drawCount - 1].showFailurePage, 0);
    OM_ShutDown();
}

// What stands at the names the installation writes (a second name of a file outside the library
// folder, a named pipe, a link in place of "Rollback/") is never written through, never opened and
// never followed; the file outside keeps every byte.
TEST_F(UpdateTest, NothingIsWrittenThroughWhatStandsAtTheInstallationsNames) {
    const std::vector<uint8_t> precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};
    enum Plant { kHardLink, kPipe, kLinkedFolder };
    const struct {
        const char* name;
        Plant plant;
        const char* at;  // under the library folder
        bool installed;
    } cases[] = {
        {"a second name at a new pack's temporary name", kHardLink, "Application.dat.new", true},
        {"a second name at a new signature's temporary name", kHardLink, "Ombrisk.dll.sig.new", true},
        {"a second name at a rollback copy's temporary name", kHardLink, "Rollback/Application.dat.tmp", true},
        {"a pipe at the new library's temporary name", kPipe, "Ombrisk.dll.new", true},
        {"a pipe at a rollback copy's temporary name", kPipe, "Rollback/Ombrisk.dll.tmp", true},
        {"Rollback/ a link to a folder outside", kLinkedFolder, "Rollback", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        fs::remove_all(root_ + "outside");
        makeFolder(root_ + "outside");
        ASSERT_TRUE(writeAll(root_ + "outside/precious.txt", precious));
        const std::string at = lib_ + c.at;
        makeFolder(fs::path(at).parent_path().string());
        std::unique_ptr<FifoOpenWatch> pipe;
        if (c.plant == kHardLink) fs::create_hard_link(root_ + "outside/precious.txt", at);
        if (c.plant == kPipe) pipe = std::make_unique<FifoOpenWatch>(at);
        if (c.plant == kLinkedFolder) fs::create_directory_symlink(root_ + "outside", at);
        runUpdate();
        if (pipe) EXPECT_FALSE(pipe->StopAndAskOpened());
        EXPECT_EQ(readAll(root_ + "outside/precious.txt"), precious);
        std::vector<std::string> outside;
        for (const auto& e : fs::directory_iterator(root_ + "outside")) outside.push_back(e.path().filename().string());
        EXPECT_EQ(outside, std::vector<std::string>{"precious.txt"});
        EXPECT_EQ(newSet(), c.installed);
        EXPECT_EQ(oldSet(), !c.installed);
        EXPECT_TRUE(ombinding::isBound());
        expectNoLeftovers();
        // A refused attempt leaves the name free for the next one.
        if (c.plant == kLinkedFolder) EXPECT_FALSE(fs::exists(fs::symlink_status(at)));
        OM_ShutDown();
    }
}

// A later library may stage files this binding does not know: every staged regular file with a
// valid signature is installed with it. A partial file, one a transfer holds and one without a
// signature are another game's and stay; a known file badly signed still refuses the update.
TEST_F(UpdateTest, EverySignedStagedFileIsInstalledAndOtherGamesFilesStay) {
    const std::vector<uint8_t> extra = {'e', 'x', 't', 'r', 'a'};
    prepare();
    stage("Extra.pak", extra);
    stage("Notes.txt", kOldData, false);
    stage("Late.dat.part", extra);
    stage("Held.dat", extra);
    const int holder = ::open((lib_ + "Update/Held.dat").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    runUpdate();
    ::close(holder);
    EXPECT_TRUE(newSet());
    EXPECT_EQ(readAll(lib_ + "Extra.pak"), extra);
    EXPECT_TRUE(ombinding::verifyUpdateSignature(readAll(lib_ + "Extra.pak"), readAll(lib_ + "Extra.pak.sig")));
    for (const char* stays : {"Notes.txt", "Late.dat.part", "Held.dat"}) {
        EXPECT_FALSE(fs::exists(lib_ + stays)) << stays;
        EXPECT_TRUE(fs::exists(lib_ + "Update/" + stays)) << stays;
    }
    EXPECT_EQ(control_.draws[1].updateFailed, 0);
    OM_ShutDown();

    // A file of no known name that comes with a signature that does not hold refuses the update.
    startOver();
    stage("Extra.pak", extra);
    ASSERT_TRUE(writeAll(lib_ + "Update/Extra.pak", kOldData));
    runUpdate();
    EXPECT_TRUE(oldSet());
    EXPECT_FALSE(fs::exists(lib_ + "Extra.pak"));
    EXPECT_EQ(control_.draws[1].updateFailed, 1);
    OM_ShutDown();
}

// The install is made ready beside the frames, and a way back meanwhile is answered at once: the
// visit ends, nothing is installed, nothing the preparation made is left, and the staged update
// waits for the next visit. A library that ended its session to have its update installed cannot
// take the way back, so the binding takes the close and Escape itself; a library still in its
// session takes it as any other. Other input is no way back.
TEST_F(UpdateTest, AWayBackBeforeTheInstallIsReadyEndsTheVisitAtOnceAndKeepsTheUpdate) {
    const struct {
        const char* name;
        bool libraryEndsSession;
        UINT message;
        WPARAM wParam;
        bool leaves;
    } cases[] = {
        {"held library: the window's close", true, WM_CLOSE, 0, true},
        {"held library: Escape", true, WM_KEYDOWN, VK_ESCAPE, true},
        {"held library: another key", true, WM_KEYDOWN, 'A', false},
        {"held library: a click", true, WM_LBUTTONDOWN, 0, false},
        {"library in its session: the window's close", false, WM_CLOSE, 0, true},
        {"library in its session: a key it keeps", false, WM_KEYDOWN, 'A', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        CaseOps<HoldingOps> ops;
        ombinding::setFileOps(&ops);
        control_.completeAfterDraws = c.libraryEndsSession ? 1 : -1;
        control_.updateAfterDraws = 1;
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
        OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
        drawThroughSwap(buffer_, 16);
        ASSERT_TRUE(ombinding::isUpdatePending());
        ops.waitUntilReached();
        // The frames go on while the install is made ready: drawn by a library in its session,
        // held by one that ended it.
        for (int i = 0; i < 3; ++i) drawThroughSwap(buffer_, 16);
        EXPECT_EQ(control_.drawCount, c.libraryEndsSession ? 1 : 4);
        OM_HandleWindowsMessage(nullptr, c.message, c.wParam, 0);
        EXPECT_EQ(OM_IsTheMenuSessionComplete(), c.leaves);
        ops.release();
        ombinding::waitForUpdatePreparation();
        if (c.leaves) {
            EXPECT_FALSE(ombinding::isUpdatePending());
            drawThroughSwap(buffer_, 16);
            EXPECT_TRUE(oldSet());
            EXPECT_EQ(control_.enterCalls, 1);
            EXPECT_TRUE(fs::exists(lib_ + "Update/Ombrisk.dll")) << "the update waits for the next visit";
            EXPECT_TRUE(fs::exists(lib_ + "Update/Ombrisk.dll.sig"));
            EXPECT_FALSE(fs::exists(lib_ + "Rollback"));
            expectNoLeftovers();
            // The next visit is an ordinary one.
            OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
            EXPECT_FALSE(OM_IsTheMenuSessionComplete());
        } else {
            drawThroughSwap(buffer_, 16);
            EXPECT_TRUE(newSet());
            EXPECT_EQ(control_.enterCalls, 2);
            // The library started again runs its session as scripted (one draw for the held one).
            EXPECT_EQ(OM_IsTheMenuSessionComplete(), c.libraryEndsSession);
        }
        EXPECT_EQ(control_.drawsOutsideSession, 0);
        ombinding::setFileOps(nullptr);
        OM_ShutDown();
    }
}

// Neither a way back nor the library's shut-down (the game's end) waits for a preparation that a
// stalled disk holds: each returns while the worker is held, and the worker, once let go, takes back
// what it made and keeps the staged update for the next start.
TEST_F(UpdateTest, NoWayOutWaitsForAPreparationTheDiskHolds) {
    for (const bool shutDown : {false, true}) {
        SCOPED_TRACE(shutDown ? "the shut-down" : "the window's close");
        startOver();
        CaseOps<HoldingOps> ops;
        ombinding::setFileOps(&ops);
        ASSERT_TRUE(enterAVisitThatInstallsTheUpdate(buffer_, 16));
        ops.waitUntilReached();
        // A wait here would hold the test until its time-out: the worker is let go only after.
        if (shutDown) {
            OM_ShutDown();
            EXPECT_FALSE(ombinding::isBound());
        } else {
            OM_HandleWindowsMessage(nullptr, WM_CLOSE, 0, 0);
            EXPECT_TRUE(OM_IsTheMenuSessionComplete());
            EXPECT_FALSE(ombinding::isUpdatePending());
        }
        ops.release();
        ombinding::waitForUpdatePreparation();
        ombinding::setFileOps(nullptr);
        EXPECT_TRUE(oldSet());
        EXPECT_FALSE(fs::exists(lib_ + "Rollback"));
        expectNoLeftovers();
        EXPECT_TRUE(fs::exists(lib_ + "Update/Ombrisk.dll"));
        EXPECT_EQ(triesOf(lib_), "0\n");
        if (!shutDown) OM_ShutDown();
    }
}

// Once the install is ready, a way back is answered after it (the library's unloading and
// loading); the fresh library then has no session, and the binding asks nothing of it until the
// next one is entered.
TEST_F(UpdateTest, AWayBackOnceTheInstallIsReadyEndsTheVisitWithNoCallOutsideASession) {
    for (const UINT message : {static_cast<UINT>(WM_CLOSE), static_cast<UINT>(WM_KEYDOWN)}) {
        SCOPED_TRACE(message);
        startOver();
        control_.completeAfterDraws = 1;
        control_.updateAfterDraws = 1;
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
        OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
        drawThroughSwap(buffer_, 16);
        ombinding::waitForUpdatePreparation();
        EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, message, message == WM_KEYDOWN ? VK_ESCAPE : 0, 0));
        // The pass that installs, as the game's session loop makes it, and one more.
        for (int pass = 0; pass < 2; ++pass) {
            drawThroughSwap(buffer_, 16);
            (void)OM_GetNumberOfRectsToUpdate();
            EXPECT_TRUE(OM_IsTheMenuSessionComplete());
        }
        EXPECT_TRUE(newSet());
        EXPECT_EQ(control_.enterCalls, 1);
        EXPECT_EQ(control_.drawsOutsideSession, 0);
        const std::string calls = control_.calls;
        EXPECT_EQ(calls.find("DrawNextFrameIntoBuffer", calls.rfind("Initialize")), std::string::npos) << calls;
        // The next visit is an ordinary one.
        OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
        EXPECT_FALSE(OM_IsTheMenuSessionComplete());
        drawThroughSwap(buffer_, 16);
        EXPECT_EQ(control_.drawsOutsideSession, 0);
        OM_ShutDown();
    }
}

// A library started again by an installation is told where the mouse rests, the last place the
// player moved it to (also while the library was held), so it does not draw its cursor in the
// corner until the mouse moves.
TEST_F(UpdateTest, TheLibraryStartedAgainLearnsWhereTheMouseRests) {
    prepare();
    ASSERT_NO_FATAL_FAILURE(enterVisitThatStages());
    OM_HandleWindowsMessage(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(40, 30));
    drawThroughSwap(buffer_, 16);
    ASSERT_TRUE(ombinding::isUpdatePending());
    OM_HandleWindowsMessage(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(55, 66));
    ombinding::waitForUpdatePreparation();
    const int before = control_.messageCount;
    drawThroughSwap(buffer_, 16);
    ASSERT_EQ(control_.enterCalls, 2);
    ASSERT_EQ(control_.messageCount, before + 1);
    EXPECT_EQ(control_.messages[before], static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(control_.messageLParams[before], MAKELPARAM(55, 66));
    // Told before the fresh library's first frame.
    const std::string calls = control_.calls;
    EXPECT_LT(calls.rfind("HandleWindowsMessage"), calls.rfind("DrawNextFrameIntoBuffer"));
    OM_ShutDown();
}

TEST_F(SessionTest, AStagedUpdateIsInstalledWithinTheSession) {
    installLibrary("fake_ombrisk");
    stage("Ombrisk.dll", readAll(fakeLibraryPath("fake_ombrisk_v2")));
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    // The library ends its session when it stages an update; the binding must still install it.
    control_.completeAfterDraws = 1;
    control_.updateAfterDraws = 1;
    engine_->runCatalogueSession();
    ASSERT_EQ(control_.drawCount, 2);
    EXPECT_EQ(control_.draws[0].build, 1);
    EXPECT_EQ(control_.draws[1].build, 2);
    EXPECT_EQ(control_.initializesThisLoad, 1);
    EXPECT_EQ(control_.enterCalls, 2);
    EXPECT_EQ(control_.lastWidth, kWidth);
    EXPECT_EQ(GetWindowProc(window_), &gameProc);
    OM_ShutDown();
}

namespace {

// Without a key set in code the binding reads the installation's key file; a missing or damaged
// file trusts nothing.
TEST_F(UpdateTest, TheKeyComesFromTheLibraryFoldersKeyFile) {
    prepare();
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    ombinding::setUpdatePublicKey(nullptr);
    const std::vector<uint8_t> data = {1, 2, 3, 4};
    const std::vector<uint8_t> sig = signWithTestKey(data);
    struct Case {
        const char* what;
        std::string file;  // empty: no file
        bool trusted;
    } cases[] = {
        {"no key file", "", false},
        {"the test key", testPublicKeyHex() + "\n", true},
        {"upper case with blanks", " " + testPublicKeyHex() + " \r\n", true},
        {"too short", testPublicKeyHex().substr(0, 62), false},
        {"not hexadecimal", "zz" + testPublicKeyHex().substr(2), false},
        // The library's own checks read up to 256 bytes of this file: both must take the same key.
        {"after 120 blank lines", std::string(120, '\n') + testPublicKeyHex() + "\n", true},
        {"longer than 256 bytes", std::string(200, '\n') + testPublicKeyHex() + "\n", false},
    };
    for (Case& c : cases) {
        std::filesystem::remove(lib_ + "UpdateKey.txt");
        if (std::string(c.what) == "upper case with blanks")
            for (char& ch : c.file) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (!c.file.empty()) ASSERT_TRUE(writeAll(lib_ + "UpdateKey.txt", {c.file.begin(), c.file.end()}));
        EXPECT_EQ(ombinding::verifyUpdateSignature(data, sig), c.trusted) << c.what;
    }
    // A pipe at the key's name is no key, and is never opened (a plain open would wait for ever).
    std::filesystem::remove(lib_ + "UpdateKey.txt");
    FifoOpenWatch pipe(lib_ + "UpdateKey.txt");
    ASSERT_TRUE(pipe.Made());
    EXPECT_FALSE(ombinding::verifyUpdateSignature(data, sig));
    EXPECT_FALSE(pipe.StopAndAskOpened());
}

}  // namespace

// Whatever stands at an installed file's name or at its new copy's name (a link, a second name of
// a file outside, a pipe, a socket, an empty folder, a file the player cannot read) neither refuses
// every update for good nor is written through: the update replaces it, and the file outside keeps
// every byte. A folder with anything in it is never cleared for a file: it refuses the update.
TEST_F(UpdateTest, WhatStandsAtAnInstalledOrNewNameIsReplacedNeverWrittenThrough) {
    const std::string precious = "precious";
    for (const char* name : {"Application.dat", "Application.dat.new", "Ombrisk.dll.sig.new"}) {
        for (const planted::Plant p : planted::kAll) {
            SCOPED_TRACE(testing::Message() << name << ": " << planted::nameOf(p));
            startOver();
            fs::remove_all(root_ + "outside");
            makeFolder(root_ + "outside");
            planted::writeAll(root_ + "outside/precious.txt", precious);
            fs::remove(lib_ + name);
            int socketFd = -1;
            ASSERT_TRUE(planted::plant(p, lib_ + name, root_ + "outside/precious.txt", &socketFd));
            testing::internal::CaptureStderr();
            runUpdate();
            const std::string said = testing::internal::GetCapturedStderr();
            if (socketFd >= 0) ::close(socketFd);
            EXPECT_EQ(planted::readAll(root_ + "outside/precious.txt"), precious);
            if (p == planted::Plant::Folder) {
                // What the folder holds may be the player's: it stays whole, the update is refused
                // and a line names the folder; the library installed stays the old one.
                EXPECT_TRUE(planted::folderKept(lib_ + name));
                EXPECT_EQ(control_.draws[1].updateFailed, 1);
                EXPECT_EQ(readAll(lib_ + "Ombrisk.dll"), oldLibrary_);
                if (std::string(name) != "Application.dat") EXPECT_TRUE(oldSet());
                EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << said;
                EXPECT_NE(said.find(name), std::string::npos) << said;
                fs::remove_all(lib_ + name);
            } else {
                EXPECT_TRUE(newSet());
                EXPECT_EQ(control_.draws[1].updateFailed, 0);
            }
            expectNoLeftovers();
            OM_ShutDown();
        }
    }
}

// An update is installed whole or not at all: a staged file of the update that a transfer still
// holds keeps every other one back, and a line names it.
TEST_F(UpdateTest, AHeldStagedFileKeepsTheWholeUpdateBackAndIsNamed) {
    prepare();
    const int holder = ::open((lib_ + "Update/Application.dat").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    testing::internal::CaptureStderr();
    runUpdate();
    const std::string said = testing::internal::GetCapturedStderr();
    ::close(holder);
    EXPECT_TRUE(oldSet());
    EXPECT_NE(said.find("'Application.dat' is held"), std::string::npos) << said;
    EXPECT_EQ(control_.draws[1].updateFailed, 1);
    OM_ShutDown();
}

// A new copy that cannot be made stops the install there: nothing installed is touched, no copy is
// set aside to be restored.
TEST_F(UpdateTest, ANewCopyThatCannotBeMadeStopsTheInstall) {
    struct RefusingNewCopiesHere : ombinding::FileOps {
        bool writeFile(const std::string& path, const std::vector<uint8_t>& data) override {
            if (path.ends_with("Application.dat.new")) return false;
            return FileOps::writeFile(path, data);
        }
    };
    CaseOps<RefusingNewCopiesHere> ops;
    prepare();
    ombinding::setFileOps(&ops);
    runUpdate();
    ombinding::setFileOps(nullptr);
    EXPECT_TRUE(oldSet());
    EXPECT_FALSE(fs::exists(lib_ + "Rollback"));
    EXPECT_EQ(control_.draws[1].updateFailed, 1);
    expectNoLeftovers();
    OM_ShutDown();

    // The disk fills while the new library is written (here: no file may grow past half of it, so
    // the bound holds whatever the build makes the library's size): the real write fails, and the
    // install stops there just the same.
    startOver();
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const rlimit small{static_cast<rlim_t>(newLibrary_.size() / 2), previous.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    runUpdate();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
    EXPECT_TRUE(oldSet());
    EXPECT_FALSE(fs::exists(lib_ + "Rollback"));
    EXPECT_EQ(control_.draws[1].updateFailed, 1);
    expectNoLeftovers();
    OM_ShutDown();
}

namespace {

// Refuses every write of a new copy beside the installed files: the disk takes nothing new.
struct RefusingNewCopies : ombinding::FileOps {
    int refused = 0;
    bool writeFile(const std::string& path, const std::vector<uint8_t>& data) override {
        if (path.ends_with(".new")) {
            ++refused;
            return false;
        }
        return FileOps::writeFile(path, data);
    }
};

}  // namespace

// What the failure page says: an update whose files could not be written stays and the catalogue
// tries it again the next time it opens; a try that works installs it; three failed tries drop it,
// and a line says so.
TEST_F(UpdateTest, AFailedInstallIsTriedAgainAtTheNextVisitAndDroppedAfterThreeTries) {
    for (const int failingTries : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << failingTries << " failing tries");
        startOver();
        CaseOps<RefusingNewCopies> ops;
        ombinding::setFileOps(&ops);
        ::testing::internal::CaptureStderr();
        runUpdate();
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(oldSet());
        EXPECT_EQ(control_.draws[1].showFailurePage, 1);
        EXPECT_NE(said.find("tries it again at its next visit (1 of 3"), std::string::npos) << said;
        EXPECT_TRUE(fs::exists(lib_ + "Update/Ombrisk.dll")) << "kept for the next visit";
        EXPECT_EQ(triesOf(lib_), "1\n");
        for (int visit = 2; visit <= 4; ++visit) {
            SCOPED_TRACE(testing::Message() << "visit " << visit);
            // The visit ends; the next one starts by trying the kept update again.
            control_.completeAfterDraws = 1;
            drawThroughSwap(buffer_, 16);
            EXPECT_TRUE(OM_IsTheMenuSessionComplete());
            control_.completeAfterDraws = -1;
            if (visit > failingTries) ombinding::setFileOps(nullptr);
            ::testing::internal::CaptureStderr();
            const int enters = control_.enterCalls;
            OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
            const bool tried = ombinding::isUpdatePending();
            ombinding::waitForUpdatePreparation();
            drawThroughSwap(buffer_, 16);
            said = ::testing::internal::GetCapturedStderr();
            if (visit > failingTries + 1 || (failingTries == 3 && visit == 4)) {
                // Installed, or dropped: nothing more to try.
                EXPECT_FALSE(tried) << said;
                continue;
            }
            EXPECT_TRUE(tried) << said;
            EXPECT_NE(said.find("the kept update is tried again"), std::string::npos) << said;
            if (visit <= failingTries) {
                EXPECT_TRUE(oldSet());
                EXPECT_EQ(control_.draws[control_.drawCount - 1].showFailurePage, 1);
                if (visit < 3) {
                    EXPECT_EQ(triesOf(lib_), std::to_string(visit) + "\n");
                    EXPECT_TRUE(fs::exists(lib_ + "Update/Ombrisk.dll"));
                } else {
                    EXPECT_NE(said.find("failed 3 tries; it is dropped"), std::string::npos) << said;
                    EXPECT_FALSE(fs::exists(lib_ + "Update/Ombrisk.dll"));
                    EXPECT_FALSE(fs::exists(lib_ + "Update/Install.tries"));
                }
            } else {
                EXPECT_TRUE(newSet());
                EXPECT_EQ(control_.enterCalls, enters + 2) << "the library started again re-enters the visit";
                EXPECT_EQ(control_.draws[control_.drawCount - 1].showFailurePage, 0);
                EXPECT_EQ(control_.draws[control_.drawCount - 1].updateFailed, 0);
                EXPECT_FALSE(fs::exists(lib_ + "Update/Ombrisk.dll"));
                EXPECT_FALSE(fs::exists(lib_ + "Update/Install.tries"));
            }
            expectNoLeftovers();
        }
        ombinding::setFileOps(nullptr);
        OM_ShutDown();
    }
}

// The next start tries a kept update too: a failed try left it with its count, and the game was
// ended before another visit.
TEST_F(UpdateTest, AKeptUpdateIsTriedAgainAtTheNextStart) {
    prepare();
    CaseOps<RefusingNewCopies> ops;
    ombinding::setFileOps(&ops);
    runUpdate();
    ombinding::setFileOps(nullptr);
    ASSERT_TRUE(oldSet());
    OM_ShutDown();
    ombinding::resetForTesting();
    control_ = FakeControl{};
    ASSERT_EQ(triesOf(lib_), "1\n");
    control_.completeAfterDraws = -1;
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
    ASSERT_TRUE(ombinding::isUpdatePending());
    ombinding::waitForUpdatePreparation();
    drawThroughSwap(buffer_, 16);
    EXPECT_TRUE(newSet());
    EXPECT_EQ(control_.lastBuild, 2);
    EXPECT_FALSE(fs::exists(lib_ + "Update/Install.tries"));
    // The library was told the last update failed while the kept one was made ready, so its own
    // shared check left the folder alone; the fresh library is not.
    for (int i = 0; i < control_.drawCount; ++i)
        EXPECT_EQ(control_.draws[i].updateFailed, control_.draws[i].build == 1 ? 1 : 0) << i;
    OM_ShutDown();
}

namespace {

// Holds the preparation at its first read until the test lets it go; every wait is bounded
// generously, so a preparation that never starts fails the case rather than hanging it.
class BoundedHold : public ombinding::FileOps {
public:
    bool readFile(const std::string& path, std::vector<uint8_t>& out) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            reached_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, kBound, [&] { return released_; });
        }
        return FileOps::readFile(path, out);
    }
    bool reached() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kBound, [&] { return reached_; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    static constexpr std::chrono::seconds kBound{60};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool released_ = false;
};

}  // namespace

// The kept update's next try is made ready beside the frames like the first: the catalogue is
// drawn meanwhile, and a way back before it is ready keeps the update once more.
TEST_F(UpdateTest, AKeptUpdateTriedAgainIsMadeReadyBesideTheFramesAndAWayBackKeepsIt) {
    startOver();
    RefusingNewCopies refusing;
    ombinding::setFileOps(&refusing);
    runUpdate();
    ombinding::setFileOps(nullptr);
    ASSERT_TRUE(oldSet());
    ASSERT_EQ(triesOf(lib_), "1\n");
    control_.completeAfterDraws = 1;
    drawThroughSwap(buffer_, 16);
    ASSERT_TRUE(OM_IsTheMenuSessionComplete());

    control_.completeAfterDraws = -1;
    BoundedHold hold;
    ombinding::setFileOps(&hold);
    ::testing::internal::CaptureStderr();
    OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
    const bool preparing = hold.reached();
    if (preparing) {
        const int drawn = control_.drawCount;
        for (int i = 0; i < 3; ++i) drawThroughSwap(buffer_, 16);
        EXPECT_EQ(control_.drawCount, drawn + 3) << "the catalogue is drawn while the update is made ready";
    }
    OM_HandleWindowsMessage(nullptr, WM_CLOSE, 0, 0);
    EXPECT_TRUE(OM_IsTheMenuSessionComplete());
    hold.release();
    ombinding::waitForUpdatePreparation();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(preparing) << "no preparation began with the visit\n" << said;
    EXPECT_NE(said.find("the kept update is tried again"), std::string::npos) << said;
    EXPECT_FALSE(ombinding::isUpdatePending());
    drawThroughSwap(buffer_, 16);
    EXPECT_TRUE(oldSet());
    EXPECT_TRUE(fs::exists(lib_ + "Update/Ombrisk.dll")) << "the update waits for the next visit";
    EXPECT_TRUE(fs::exists(lib_ + "Update/Ombrisk.dll.sig"));
    expectNoLeftovers();
    ombinding::setFileOps(nullptr);
    OM_ShutDown();
}

namespace {

// Ends the process at the first switch of a file after the given number of switches, as a kill
// between the install's renames and its end would.
struct DyingAfterRenames : ombinding::FileOps {
    int survive = 0;
    bool rename(const std::string& from, const std::string& to) override {
        if (from.ends_with(".new") && survive-- == 0) ::_exit(0);
        return FileOps::rename(from, to);
    }
};

}  // namespace

// A game killed between the first switch of a file and the install's end leaves a mixture (a new
// pack beside the old library would make the library take the update's version for its own): the
// next start puts the previous files back before any library loads, and keeps the update for
// another try. A journal another game holds (its install at work) is left alone.
TEST_F(UpdateTest, AnInstallationTakenBackIsMadeReadyAgainWhenInstalledLater) {
    // A preparation the player walked away from is taken back; the same installation asked again
    // must write its new files and copies once more, not switch in files that are gone.
    prepare();
    ombinding::StagedInstall install(lib_);
    ASSERT_TRUE(install.makeReady());
    install.discard();
    EXPECT_TRUE(oldSet());
    EXPECT_TRUE(install.install());
    EXPECT_TRUE(newSet());
}

TEST_F(UpdateTest, AnInstallKilledBetweenItsSwitchesIsPutBackAtTheNextStart) {
    for (const int survive : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << survive << " switches before the kill");
        startOver();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DyingAfterRenames ops;
            ops.survive = survive;
            ombinding::setFileOps(&ops);
            ombinding::StagedInstall install(lib_);
            install.install();
            ::_exit(3);  // never reached: the kill comes first
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        // The mixture the kill left.
        ASSERT_EQ(readAll(lib_ + "Application.dat"), kNewData);
        // After three switches only the library's signature is still the previous one.
        if (survive < 3)
            ASSERT_FALSE(newSet());
        else
            ASSERT_NE(readAll(lib_ + "Ombrisk.dll.sig"), readAll(lib_ + "Update/Ombrisk.dll.sig"));
        ASSERT_TRUE(fs::exists(lib_ + "Rollback/Switching"));

        // Another game at work on the same folder holds its journal: nothing is put back.
        const int holder = ::open((lib_ + "Rollback/Switching").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        EXPECT_FALSE(ombinding::StagedInstall::recoverBrokenOff(lib_));
        EXPECT_EQ(readAll(lib_ + "Application.dat"), kNewData);
        ::close(holder);

        ::testing::internal::CaptureStderr();
        control_.completeAfterDraws = -1;
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("install was broken off; the previous files are put back"), std::string::npos) << said;
        EXPECT_TRUE(oldSet());
        EXPECT_EQ(control_.lastBuild, 1);
        EXPECT_FALSE(fs::exists(lib_ + "Rollback"));
        expectNoLeftovers();
        EXPECT_EQ(triesOf(lib_), "1\n");
        // The first visit tries it again, and it installs whole.
        OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
        ASSERT_TRUE(ombinding::isUpdatePending());
        ombinding::waitForUpdatePreparation();
        drawThroughSwap(buffer_, 16);
        EXPECT_TRUE(newSet());
        EXPECT_EQ(control_.lastBuild, 2);
        OM_ShutDown();
    }
}

// The game ended between a finished install and its clean-up: the previous copies and the
// installed files moved aside (a large library's worth) stay in "Rollback/" with no journal. The
// next start clears them on a worker; copies a journal still names are kept to be put back.
TEST_F(UpdateTest, AFinishedInstallsLeftoversAreClearedAtTheNextStart) {
    prepare();
    for (const bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "a journal names them" : "no journal");
        fs::create_directories(lib_ + "Rollback");
        ASSERT_TRUE(writeAll(lib_ + "Rollback/Ombrisk.dll", readAll(lib_ + "Ombrisk.dll")));
        ASSERT_TRUE(writeAll(lib_ + "Rollback/Ombrisk.dll.installed", readAll(lib_ + "Ombrisk.dll")));
        // The journal of another game at work on the same folder, which holds it.
        int holder = -1;
        if (journal) {
            ASSERT_TRUE(writeAll(lib_ + "Rollback/Switching", std::vector<uint8_t>{}));
            holder = ::open((lib_ + "Rollback/Switching").c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        control_.completeAfterDraws = -1;
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
        ombinding::waitForUpdatePreparation();
        if (holder >= 0) ::close(holder);
        EXPECT_EQ(fs::exists(lib_ + "Rollback/Ombrisk.dll.installed"), journal);
        EXPECT_EQ(fs::exists(lib_ + "Rollback"), journal);
        OM_ShutDown();
        fs::remove_all(lib_ + "Rollback");
    }
}

// A game killed while its install wrote the new files leaves them beside the installed ones (a
// large library's worth): the next start removes them. A game starting while another has its
// install at work in the same folder leaves that install's files alone, and it installs whole.
TEST_F(UpdateTest, AKilledPreparationsNewFilesGoAtTheNextStartButNotAnotherGamesAtWork) {
    prepare();
    ASSERT_TRUE(writeAll(lib_ + "Ombrisk.dll.new", readAll(lib_ + "Update/Ombrisk.dll")));
    ASSERT_TRUE(writeAll(lib_ + "kelvane.dat.SIG.new", std::vector<uint8_t>{1, 2}));
    // Not an install's: kept.
    ASSERT_TRUE(writeAll(lib_ + "notes.new", std::vector<uint8_t>{3}));
    control_.completeAfterDraws = -1;
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    ombinding::waitForUpdatePreparation();
    OM_ShutDown();
    EXPECT_FALSE(fs::exists(lib_ + "Ombrisk.dll.new"));
    EXPECT_FALSE(fs::exists(lib_ + "kelvane.dat.SIG.new"));
    EXPECT_TRUE(fs::exists(lib_ + "notes.new"));
    fs::remove(lib_ + "notes.new");

    ombinding::StagedInstall other(lib_);
    ASSERT_TRUE(other.makeReady());
    ASSERT_TRUE(fs::exists(lib_ + "Ombrisk.dll.new"));
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    ombinding::waitForUpdatePreparation();
    OM_ShutDown();
    EXPECT_TRUE(fs::exists(lib_ + "Ombrisk.dll.new"));
    EXPECT_TRUE(fs::exists(lib_ + "Rollback"));
    // Nor does a second install start over it.
    ombinding::StagedInstall second(lib_);
    EXPECT_FALSE(second.makeReady());
    EXPECT_TRUE(other.install());
    EXPECT_TRUE(newSet());
    other.finish();
    expectNoLeftovers();
}

namespace {

// The library folder made unwritable by someone else once the install has switched its first file:
// nothing can be made, replaced or removed directly in it from then on (the rollback copy put back
// among them too); with `subfolders` the same holds in every folder beneath it ("Update/",
// "Rollback/").
struct UnwritableAfterFirstSwitch : ombinding::FileOps {
    std::string lib;  // ends in '/'
    bool subfolders = false;
    bool locked = false;
    bool inside(const std::string& path) const {
        if (!locked || !path.starts_with(lib)) return false;
        return subfolders || path.find('/', lib.size()) == std::string::npos;
    }
    bool writeFile(const std::string& path, const std::vector<uint8_t>& data) override {
        return !inside(path) && FileOps::writeFile(path, data);
    }
    bool rename(const std::string& from, const std::string& to) override {
        if (inside(from) || inside(to)) return false;
        const bool done = FileOps::rename(from, to);
        locked = locked || (done && from.ends_with(".new"));
        return done;
    }
    bool deleteFile(const std::string& path) override { return !inside(path) && FileOps::deleteFile(path); }
    bool makeDirectory(const std::string& path) override {
        return !inside(path + "/") && FileOps::makeDirectory(path);
    }
    bool removeDirectory(const std::string& path) override {
        return !inside(path + "/") && FileOps::removeDirectory(path);
    }
};

// The draws that were the first of their session, from the order of the library's calls.
std::vector<int> firstDrawsOfSessions(const FakeControl& control) {
    std::vector<int> first;
    std::istringstream calls(control.calls);
    bool fresh = false;
    int draw = 0;
    for (std::string call; calls >> call;) {
        if (call == "EnterMenuSession") fresh = true;
        if (call != "DrawNextFrameIntoBuffer") continue;
        if (fresh) first.push_back(draw);
        fresh = false;
        ++draw;
    }
    return first;
}

// Whether any file of the update is still staged.
bool anyStaged(const std::string& lib) {
    for (const char* name : {"Ombrisk.dll", "Application.dat"})
        if (fs::exists(lib + "Update/" + name)) return true;
    return false;
}

}  // namespace

// What the lines say is what happened when the library folder turns unwritable between the
// install's switches: an update said kept waits whole in "Update/" with its count, one that cannot
// be kept is said so; the previous files come back at the next start; and no session of the
// library is told of a success (no failure page, no failed update) before the update's files are
// truly the ones in force.
TEST_F(UpdateTest, AFolderTurnedUnwritableMidInstallLeavesWhatTheLinesSay) {
    for (const bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders ? "every folder unwritable" : "the library folder unwritable");
        startOver();
        CaseOps<UnwritableAfterFirstSwitch> ops;
        ops.lib = lib_;
        ops.subfolders = subfolders;
        ombinding::setFileOps(&ops);
        ::testing::internal::CaptureStderr();
        runUpdate();
        std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ops.locked) << said;
        EXPECT_NE(said.find("cannot all be put back"), std::string::npos) << said;
        EXPECT_FALSE(newSet()) << "a mixture, put back at the next start";
        ASSERT_TRUE(ombinding::isBound()) << said;
        EXPECT_TRUE(boxes_.empty()) << said;
        ASSERT_EQ(control_.drawCount, 2);
        EXPECT_EQ(control_.draws[1].showFailurePage, 1);
        const bool saidKept = said.find("the staged update is kept") != std::string::npos;
        const bool saidDropped = said.find("it is dropped") != std::string::npos;
        EXPECT_NE(saidKept, saidDropped) << said;
        EXPECT_EQ(saidKept, !subfolders) << said;
        if (saidKept) {
            EXPECT_TRUE(fs::exists(lib_ + "Update/Ombrisk.dll")) << said;
            EXPECT_TRUE(fs::exists(lib_ + "Update/Application.dat")) << said;
            EXPECT_EQ(triesOf(lib_), "1\n");
        }
        OM_ShutDown();
        ombinding::setFileOps(nullptr);

        // The folder is writable again at the next start: the previous files come back first, and
        // the first visit installs a kept update whole.
        ombinding::resetForTesting();
        control_ = FakeControl{};
        control_.completeAfterDraws = -1;
        ::testing::internal::CaptureStderr();
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
        OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 320, 200);
        ombinding::waitForUpdatePreparation();
        drawThroughSwap(buffer_, 16);
        drawThroughSwap(buffer_, 16);
        said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the previous files are put back"), std::string::npos) << said;
        expectNoLeftovers();
        EXPECT_FALSE(fs::exists(lib_ + "Rollback/Switching"));
        if (saidKept) {
            EXPECT_TRUE(newSet()) << said;
            EXPECT_FALSE(anyStaged(lib_));
        } else {
            EXPECT_TRUE(oldSet()) << said;
        }
        // A session's first draw that asks for no failure page is where the library takes its
        // emptied folder for an installed update: only the library started on the new set sees one.
        for (const int i : firstDrawsOfSessions(control_))
            if (control_.draws[i].showFailurePage == 0 && control_.draws[i].updateFailed == 0)
                EXPECT_TRUE(saidKept && newSet() && control_.draws[i].build == 2) << "draw " << i << "\n" << said;
        OM_ShutDown();
    }
}

// A staged file over the limit of a signed file is refused from its size alone, with a line that
// says why; nothing of it is read.
TEST_F(UpdateTest, AStagedFileOverTheLimitIsRefusedFromItsSize) {
    prepare();
    const int fd = ::open((lib_ + "Update/Application.dat").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(480) << 20), 0);  // sparse: a look costs nothing, a read would
    ::close(fd);
    ::testing::internal::CaptureStderr();
    runUpdate();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("'Application.dat' is larger than an update's file may be"), std::string::npos) << said;
    EXPECT_TRUE(oldSet());
    EXPECT_FALSE(fs::exists(lib_ + "Update"));
    EXPECT_EQ(control_.draws[1].showFailurePage, 1);
    OM_ShutDown();
}
