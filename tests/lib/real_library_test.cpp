// The binding against the storefront library that this build produced, when it has been built:
// every export binds, the library initialises in its folder, and a visit ends cleanly. Unloading
// the library also frees what its static set-up made, so the leak checker at exit stays quiet.
#include <dlfcn.h>
#include <link.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "api/OmbriskApi.h"
#include "lib/BindingState.h"
#include "lib/MenuSession.h"
#include "lib/UpdateInstall.h"
#include "lib/om_apifunctions.h"
#include "tests/lib/BindingFixture.h"
#include "tests/lib/CaseOps.h"
#include "tests/lib/HoldingOps.h"

namespace {

// The library's data for a menu session: the small data set of the front end's tests and the text
// face its font names.
void putMenuData(const std::string& lib) {
    namespace fs = std::filesystem;
    fs::copy(PELMO_MENU_FIXTURE, lib, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(PELMO_TEXT_FACE, lib + "Resources/!default.ttf", fs::copy_options::overwrite_existing);
}

}  // namespace

TEST_F(BindingTest, TheBuiltLibraryBindsAndAVisitEnds) {
    const std::string built = std::string(PELMO_BINARY_DIR) + "/dist/Ombrisk/Ombrisk.dll";
    if (!std::filesystem::exists(built)) GTEST_SKIP() << "the storefront library has not been built";
    ASSERT_TRUE(writeAll(lib_ + "Ombrisk.dll", readAll(built)));
    putMenuData(lib_);
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE) << (ombinding::lastError() ? ombinding::lastError() : "");
    EXPECT_TRUE(ombinding::isBound());
    // The library's writability test leaves nothing behind.
    EXPECT_FALSE(std::filesystem::exists(lib_ + "TestDestinationReadibility.txt"));
    EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 64, 48), OM_ERROR_CODE_NONE);
    uint32_t buffer[64 * 48] = {};
    OM_DrawNextFrameIntoBuffer(buffer, 64 * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    EXPECT_FALSE(OM_IsTheMenuSessionComplete());
    // A close of the game window ends the visit and is left to the game.
    EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, WM_CLOSE, 0, 0));
    EXPECT_TRUE(OM_IsTheMenuSessionComplete());
    EXPECT_EQ(OM_GetValueAsInt("NoSuchValue", 7), 7);
    OM_ShutDown();
    EXPECT_FALSE(ombinding::isBound());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(BindingTest, TheBuiltLibraryBindsAgainAfterAShutDownAndForwardsValues) {
    const std::string built = std::string(PELMO_BINARY_DIR) + "/dist/Ombrisk/Ombrisk.dll";
    if (!std::filesystem::exists(built)) GTEST_SKIP() << "the storefront library has not been built";
    ASSERT_TRUE(writeAll(lib_ + "Ombrisk.dll", readAll(built)));
    putMenuData(lib_);
    for (int life = 0; life < 2; ++life) {
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE) << "life " << life;
        EXPECT_EQ(ombinding::lastError(), nullptr) << "life " << life;
        // No settings list names these values, so the defaults come back, 0 included.
        EXPECT_EQ(OM_GetValueAsInt("Speed", -4), -4) << "life " << life;
        EXPECT_EQ(OM_GetValueAsInt("Speed", 0), 0) << "life " << life;
        EXPECT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 640, 480), OM_ERROR_CODE_NONE) << "life " << life;
        EXPECT_TRUE(OM_HandleWindowsMessage(nullptr, WM_MOUSEMOVE, 0, 0)) << "life " << life;
        EXPECT_FALSE(OM_IsTheMenuSessionComplete()) << "life " << life;
        EXPECT_FALSE(OM_HandleWindowsMessage(nullptr, WM_CLOSE, 0, 0)) << "life " << life;
        EXPECT_TRUE(OM_IsTheMenuSessionComplete()) << "life " << life;
        OM_ShutDown();
        EXPECT_FALSE(ombinding::isBound()) << "life " << life;
    }
    EXPECT_TRUE(boxes_.empty());
}

namespace {

// The shared objects the loader has mapped, by the names it knows them by.
std::set<std::string> mappedObjects() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            if (info->dlpi_name && *info->dlpi_name) static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

}  // namespace

// What was mapped beside the library when it was bound (its own libraries for fonts, pictures and
// sound among them) stays mapped once it is unbound: an install's next library then maps only
// itself, not all of them again while a frame waits.
TEST_F(BindingTest, WhatTheBuiltLibraryBroughtStaysMappedOnceItIsUnbound) {
    const std::string built = std::string(PELMO_BINARY_DIR) + "/dist/Ombrisk/Ombrisk.dll";
    if (!std::filesystem::exists(built)) GTEST_SKIP() << "the storefront library has not been built";
    ASSERT_TRUE(writeAll(lib_ + "Ombrisk.dll", readAll(built)));
    putMenuData(lib_);
    // A life of the library, as the game starts and ends it: what its start loads is its own to
    // let go at its shut-down.
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE) << (ombinding::lastError() ? ombinding::lastError() : "");
    OM_ShutDown();
    // Bound again as an install binds the new library, then unbound as the next install does.
    ASSERT_EQ(ombinding::loadLibraryModule(), OM_ERROR_CODE_NONE)
        << (ombinding::lastError() ? ombinding::lastError() : "");
    link_map* bound = nullptr;
    ASSERT_EQ(dlinfo(ombinding::state().module, RTLD_DI_LINKMAP, &bound), 0);
    const std::string own = bound->l_name;
    std::set<std::string> beside = mappedObjects();
    ASSERT_EQ(beside.erase(own), 1u) << own;
    ombinding::unbindLibrary();
    const std::set<std::string> after = mappedObjects();
    // The library itself is gone, or nothing could have gone with it.
    ASSERT_EQ(after.count(own), 0u) << own;
    for (const std::string& name : beside) EXPECT_EQ(after.count(name), 1u) << name << " went with the library";
}

namespace {

// A game window of its own for the session loop: a 64 x 48 buffer, closed by the player after a
// few frames.
class ClosingHost final : public MenuHost {
public:
    HWND window() override { return nullptr; }
    uint32_t* frameBuffer() override { return buffer_; }
    int width() override { return 64; }
    int height() override { return 48; }
    uint32_t displayChanges() override { return 0; }
    void present() override {
        if (++presents_ == 4) OM_HandleWindowsMessage(nullptr, WM_CLOSE, 0, 0);
    }
    void setFullscreen(bool) override {}
    void showCursor() override {}
    int presents() const { return presents_; }

private:
    uint32_t buffer_[64 * 48] = {};
    int presents_ = 0;
};

}  // namespace

// The library warns at shut-down about a caller that never used its update rectangles; the
// game's own visit must not be such a caller.
TEST_F(BindingTest, AVisitOfTheGamesOwnLoopLeavesNoUsageWarningAtShutDown) {
    const std::string built = std::string(PELMO_BINARY_DIR) + "/dist/Ombrisk/Ombrisk.dll";
    if (!std::filesystem::exists(built)) GTEST_SKIP() << "the storefront library has not been built";
    ASSERT_TRUE(writeAll(lib_ + "Ombrisk.dll", readAll(built)));
    putMenuData(lib_);
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE) << (ombinding::lastError() ? ombinding::lastError() : "");
    ClosingHost host;
    runMenuSession(host, OM_MENU_TYPE_REFERRAL, false);
    EXPECT_EQ(host.presents(), 4);
    ::testing::internal::CaptureStderr();
    OM_ShutDown();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Error In Ombrisk API Usage"), std::string::npos) << err;
    EXPECT_TRUE(boxes_.empty());
}

// A visit whose cached picture sheet is damaged makes the sheet again from its source picture; the
// buffer that read the picture goes with the library when it is unloaded, so the leak checker at
// this process's exit finds nothing of the library's left behind.
TEST_F(BindingTest, AVisitThatRebuildsADamagedSheetLeavesNothingBehindTheUnloadedLibrary) {
    const std::string built = std::string(PELMO_BINARY_DIR) + "/dist/Ombrisk/Ombrisk.dll";
    if (!std::filesystem::exists(built)) GTEST_SKIP() << "the storefront library has not been built";
    ASSERT_TRUE(writeAll(lib_ + "Ombrisk.dll", readAll(built)));
    putMenuData(lib_);
    const std::string sheet = lib_ + "Cache/Resources/Referral_Background.Frame";
    const std::vector<uint8_t> whole = readAll(sheet);
    ASSERT_GT(whole.size(), 16u);
    ASSERT_TRUE(writeAll(sheet, std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)));
    ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE) << (ombinding::lastError() ? ombinding::lastError() : "");
    ASSERT_EQ(OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, 640, 480), OM_ERROR_CODE_NONE);
    // The visit opens over a few frames, the background among the last pictures it loads.
    std::vector<uint32_t> buffer(640 * 480);
    for (int frame = 0; frame < 500 && readAll(sheet).size() <= whole.size() / 2; ++frame)
        OM_DrawNextFrameIntoBuffer(buffer.data(), 640 * 4, OM_BUFFER_MODE_32BIT, OM_DRAW_TYPE_FULL);
    OM_ShutDown();
    EXPECT_FALSE(ombinding::isBound());
    // The sheet was made again whole.
    EXPECT_GT(readAll(sheet).size(), whole.size() / 2);
}

namespace {

int countOf(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// The game's window for a visit that tries a kept update again: the update's check is held until
// `readyAfter` frames were drawn, then waited for; the player closes the window a few frames after
// the fresh library shows its page (or, at the latest, after a generous while).
class RetryVisitHost final : public MenuHost {
public:
    RetryVisitHost(int readyAfter, HoldingOps* hold) : readyAfter_(readyAfter), hold_(hold) {}
    HWND window() override { return nullptr; }
    uint32_t* frameBuffer() override {
        if (passes_++ == readyAfter_) {
            if (hold_) hold_->release();
            ombinding::waitForUpdatePreparation();
        }
        return buffer_;
    }
    int width() override { return 64; }
    int height() override { return 48; }
    uint32_t displayChanges() override { return 0; }
    void present() override {
        const bool settled = passes_ > readyAfter_ && !ombinding::isSwapping() && !ombinding::isUpdatePending();
        if ((settled && ++settledPresents_ == 3) || std::chrono::steady_clock::now() - start_ > std::chrono::minutes(2))
            OM_HandleWindowsMessage(nullptr, WM_CLOSE, 0, 0);
    }
    void setFullscreen(bool) override {}
    void showCursor() override {}
    int settledPresents() const { return settledPresents_; }

private:
    const int readyAfter_;
    HoldingOps* const hold_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    uint32_t buffer_[64 * 48] = {};
    int passes_ = 0;
    int settledPresents_ = 0;
};

}  // namespace

// An install broken off left its journal, and the update it kept carries no signature: the start
// puts the previous files back, the first visit tries the update again, refuses it and drops it.
// The game drew every frame of that visit as it should (whole, while an install was pending), so
// nothing on stderr calls its use of the library wrong, and each step is said once, as it happens;
// whether the check was over before the visit's first frame or after a few.
TEST_F(BindingTest, AKeptUnsignedUpdateTriedAgainSaysEachStepOnceAndBlamesNoUsage) {
    const std::string built = std::string(PELMO_BINARY_DIR) + "/dist/Ombrisk/Ombrisk.dll";
    if (!std::filesystem::exists(built)) GTEST_SKIP() << "the storefront library has not been built";
    for (const int readyAfter : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "the check over after " << readyAfter << " frames");
        ombinding::resetForTesting();
        // The first round's library, shut down, may still write a picture-cache file on its worker.
        waitForTheCasesWorkers();
        std::filesystem::remove_all(lib_);
        makeFolder(lib_ + "Rollback");
        ASSERT_TRUE(writeAll(lib_ + "Ombrisk.dll", readAll(built)));
        putMenuData(lib_);
        ASSERT_TRUE(writeAll(lib_ + "Rollback/Switching", {}));
        stage("Ombrisk.dll", readAll(built), false);

        ::testing::internal::CaptureStderr();
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE) << (ombinding::lastError() ? ombinding::lastError() : "");
        {
            CaseOps<HoldingOps> hold;
            if (readyAfter > 0) ombinding::setFileOps(&hold);
            RetryVisitHost host(readyAfter, readyAfter > 0 ? &hold : nullptr);
            runMenuSession(host, OM_MENU_TYPE_REFERRAL, false);
            EXPECT_EQ(host.settledPresents(), 3) << "the visit did not settle after the update's try";
        }
        OM_ShutDown();
        const std::string said = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(said.find("Error In Ombrisk API Usage"), std::string::npos) << said;
        EXPECT_EQ(countOf(said, "install was broken off; the previous files are put back, and the update is kept "
                                "for another try (1 of 3 tries failed)"),
                  1)
            << said;
        EXPECT_EQ(countOf(said, "the kept update is tried again"), 1) << said;
        EXPECT_EQ(countOf(said, "the kept update is tried again at this visit (try 2 of at most 3)"), 1) << said;
        EXPECT_EQ(countOf(said, "update refused: 'Ombrisk.dll' carries no valid signature"), 1) << said;
        EXPECT_EQ(countOf(said, "the staged update is dropped"), 1) << said;
        // The try comes at this run's first visit, and nothing says it waits for a later one.
        EXPECT_EQ(said.find("next visit"), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(lib_ + "Update/Ombrisk.dll"));
        EXPECT_FALSE(std::filesystem::exists(lib_ + "Rollback/Switching"));
        EXPECT_TRUE(boxes_.empty());
    }
}
