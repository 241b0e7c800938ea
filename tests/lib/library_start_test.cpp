// The start of an install: the start binds nothing and never waits for the check of a library of
// the player's, which runs on a worker; the frames after the first bind the library chosen, and a
// visit made sooner waits for the check (the frames going on) only while it runs; what is bound is
// exactly the bytes that were checked.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "api/OmbriskApi.h"
#include "lib/LibraryChoice.h"
#include "lib/om_apifunctions.h"
#include "platform/files/UserFolders.h"
#include "tests/lib/BindingFixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = PELMO_UPDATE_TEST_DATA;

class LibraryStart : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        const char* data = std::getenv("XDG_DATA_HOME");
        hadDataHome_ = data != nullptr;
        if (data) dataHome_ = data;
        ::setenv("XDG_DATA_HOME", (root_ + "home").c_str(), 1);
        places_.layout = platform::Layout::Installed;
        places_.program = root_;
        places_.data = root_ + "data/";
        places_.library = root_;
        platform::setInstallPlacesForTesting(&places_);
        players_ = platform::userFolder(platform::UserKind::Data) + "Ombrisk/";
        makeFolder(players_);
        installLibrary("fake_ombrisk");
    }
    void TearDown() override {
        BindingTest::TearDown();
        platform::setInstallPlacesForTesting(nullptr);
        if (hadDataHome_)
            ::setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    // The player's folder as an installed update leaves it: the library and a newer service pack,
    // each signed.
    void putPlayersLibrary(const std::vector<uint8_t>& library) {
        ASSERT_TRUE(writeAll(players_ + "Ombrisk.dll", library));
        ASSERT_TRUE(writeAll(players_ + "Ombrisk.dll.sig", signWithTestKey(library)));
        const std::vector<uint8_t> pack = readAll(kData + "/staged/Kelvane.dat");
        ASSERT_TRUE(writeAll(players_ + "Kelvane.dat", pack));
        ASSERT_TRUE(writeAll(players_ + "Kelvane.dat.sig", signWithTestKey(pack)));
    }

    // Draws as the session's loop does until the library is bound and its session entered; false
    // when that does not come within a generous bound.
    bool drawUntilBound(uint32_t* buffer, int32_t pitch) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (ombinding::isSwapping() || !ombinding::isBound()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            OM_DrawNextFrameIntoBuffer(buffer, pitch, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
            if (!ombinding::isSwapping()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ombinding::isBound();
    }

    platform::InstallPlaces places_;
    std::string players_;
    bool hadDataHome_ = false;
    std::string dataHome_;
};

TEST_F(LibraryStart, TheStartBindsNothingAndTheFirstVisitBindsTheCheckedLibrary) {
    putPlayersLibrary(readAll(fakeLibraryPath("fake_ombrisk_v2")));
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    EXPECT_FALSE(ombinding::isBound());
    EXPECT_EQ(control_.initializeCalls, 0) << "nothing of the library runs at the start";
    EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 64, 48), OM_ERROR_CODE_NONE);
    EXPECT_FALSE(OM_IsTheMenuSessionComplete());
    uint32_t buffer[64 * 48] = {};
    ASSERT_TRUE(drawUntilBound(buffer, 64 * 4));
    EXPECT_EQ(control_.lastBuild, 2) << "the player's newer library";
    EXPECT_EQ(control_.initializeCalls, 1);
    EXPECT_NE(std::string(control_.calls).find("EnterMenuSession"), std::string::npos) << control_.calls;
    EXPECT_FALSE(OM_IsTheMenuSessionComplete());
    OM_ShutDown();
    EXPECT_TRUE(boxes_.empty());
}

// Without a visit, the game's frames after the first bind the library chosen, the installed one
// when the player has none, then prepare the visit, which then binds nothing.
TEST_F(LibraryStart, TheFramesBindTheChosenLibraryThenPrepareTheVisit) {
    struct Case {
        const char* name;
        const char* playersLibrary;  // null: none in the player's folder
        int build;
    };
    const Case cases[] = {{"no library of the player's", nullptr, 1}, {"a newer one of the player's", "fake_ombrisk_v2", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(players_);
        makeFolder(players_);
        if (c.playersLibrary) putPlayersLibrary(readAll(fakeLibraryPath(c.playersLibrary)));
        control_ = {};
        control_.prepareSharesLeft = 1;
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
        EXPECT_FALSE(ombinding::isBound());
        EXPECT_EQ(control_.initializeCalls, 0) << "nothing of the library runs at the start";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!ombinding::isBound() && std::chrono::steady_clock::now() < deadline) {
            OM_PrepareAhead(64, 48);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(ombinding::isBound());
        EXPECT_EQ(control_.lastBuild, c.build);
        EXPECT_EQ(control_.initializeCalls, 1);
        EXPECT_EQ(control_.prepareCalls, 0) << "the binding's frame prepares nothing besides";
        EXPECT_TRUE(OM_PrepareAhead(64, 48));
        EXPECT_FALSE(OM_PrepareAhead(64, 48));
        EXPECT_EQ(control_.prepareCalls, 2);
        EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 64, 48), OM_ERROR_CODE_NONE);
        EXPECT_FALSE(ombinding::isSwapping());
        EXPECT_EQ(control_.enterCalls, 1) << "the visit is entered at once";
        EXPECT_FALSE(OM_IsTheMenuSessionComplete());
        OM_ShutDown();
        EXPECT_TRUE(boxes_.empty());
    }
}

TEST_F(LibraryStart, AFileSwappedAfterItsCheckIsNeverLoaded) {
    putPlayersLibrary(readAll(fakeLibraryPath("fake_ombrisk_v2")));
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    // The check is over; then, before the visit binds the library, another one takes its name.
    ombinding::waitForLibraryChoices();
    const std::vector<uint8_t> other = readAll(fakeLibraryPath("fake_ombrisk"));
    ASSERT_TRUE(writeAll(players_ + "Ombrisk.dll.new", other));
    fs::rename(players_ + "Ombrisk.dll.new", players_ + "Ombrisk.dll");
    EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 64, 48), OM_ERROR_CODE_NONE);
    uint32_t buffer[64 * 48] = {};
    ASSERT_TRUE(drawUntilBound(buffer, 64 * 4));
    EXPECT_EQ(control_.lastBuild, 2) << "the checked bytes are the ones loaded";
    OM_ShutDown();
}

TEST_F(LibraryStart, ALibraryThatDoesNotVerifyLeavesTheInstalledOneForTheVisit) {
    std::vector<uint8_t> damaged = readAll(fakeLibraryPath("fake_ombrisk_v2"));
    putPlayersLibrary(damaged);
    damaged.push_back('x');
    ASSERT_TRUE(writeAll(players_ + "Ombrisk.dll", damaged));
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 64, 48), OM_ERROR_CODE_NONE);
    uint32_t buffer[64 * 48] = {};
    const bool bound = drawUntilBound(buffer, 64 * 4);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(bound);
    EXPECT_EQ(control_.lastBuild, 1) << "the installed library";
    EXPECT_NE(err.find("does not verify"), std::string::npos) << err;
    OM_ShutDown();
}

TEST_F(LibraryStart, AWayBackWhileTheCheckRunsEndsTheVisitAndTheNextVisitBinds) {
    putPlayersLibrary(readAll(fakeLibraryPath("fake_ombrisk_v2")));
    // The check is held at its first block until the player has gone back.
    std::atomic<bool> release{false};
    ombinding::setLibraryCheckHookForTesting([&release] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    });
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 64, 48), OM_ERROR_CODE_NONE);
    uint32_t buffer[64 * 48] = {};
    OM_DrawNextFrameIntoBuffer(buffer, 64 * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    EXPECT_FALSE(OM_IsTheMenuSessionComplete());
    EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, WM_KEYDOWN, VK_ESCAPE, 0));
    EXPECT_TRUE(OM_IsTheMenuSessionComplete()) << "the way back is not held by the check";
    release = true;
    ombinding::waitForLibraryChoices();
    ombinding::setLibraryCheckHookForTesting({});
    EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 64, 48), OM_ERROR_CODE_NONE);
    ASSERT_TRUE(drawUntilBound(buffer, 64 * 4));
    EXPECT_EQ(control_.lastBuild, 2);
    EXPECT_FALSE(OM_IsTheMenuSessionComplete());
    OM_ShutDown();
}

// The library this build made, loaded from the sealed bytes of the player's copy, finds its folder
// by the file it is told it came from, and a whole visit runs on the data there.
TEST_F(LibraryStart, TheBuiltLibraryLoadedFromItsCheckedBytesRunsAVisitInItsFolder) {
    const std::string built = std::string(PELMO_BINARY_DIR) + "/dist/Ombrisk/Ombrisk.dll";
    if (!fs::exists(built)) GTEST_SKIP() << "the storefront library has not been built";
    putPlayersLibrary(readAll(built));
    fs::copy(PELMO_MENU_FIXTURE, players_, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(PELMO_TEXT_FACE, players_ + "Resources/!default.ttf", fs::copy_options::overwrite_existing);
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE);
    EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 64, 48), OM_ERROR_CODE_NONE);
    uint32_t buffer[64 * 48] = {};
    ASSERT_TRUE(drawUntilBound(buffer, 64 * 4)) << (ombinding::lastError() ? ombinding::lastError() : "");
    for (int i = 0; i < 3; ++i) {
        OM_DrawNextFrameIntoBuffer(buffer, 64 * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_MINIMAL);
        OM_GetNumberOfRectsToUpdate();
    }
    EXPECT_FALSE(OM_IsTheMenuSessionComplete());
    EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, WM_CLOSE, 0, 0));
    EXPECT_TRUE(OM_IsTheMenuSessionComplete());
    OM_ShutDown();
    EXPECT_FALSE(ombinding::isBound());
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
    // It worked in the player's folder, not the installed one's.
    EXPECT_FALSE(fs::exists(players_ + "TestDestinationReadibility.txt"));
}

}  // namespace
