// The update as players live it, in the binding with the built library and its generated data: an
// update that raises the service pack and carries the library is taken and installed once, and
// then visits and restarts of one, two or three games sharing one folder stage nothing more, load
// the library no more, write little, and the way back to the game works on every visit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "api/OmbriskApi.h"
#include "lib/om_apifunctions.h"
#include "tests/lib/BindingFixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// A visit's frames before the way back at least. The shared update runs beside the frames, so a
// visit that awaits its outcome draws on until the outcome is there (readiness, not a count).
constexpr int kFramesPerVisit = 6;
// Bounds the wait for a way back by the wall clock (the catalogue fades out over a quarter of a
// second), far beyond what a busy machine needs; the times measured are printed.
constexpr double kLeaveDeadlineSeconds = 30.0;
// Bounds the wait for an update's outcome, which copies and checks the library several times over:
// with the sanitizers, on cores carrying nine times their share, one took longer than 30 s.
constexpr double kUpdateDeadlineSeconds = 600.0;

std::string builtLibraryFolder() { return std::string(PELMO_BINARY_DIR) + "/dist/Ombrisk/"; }
std::string servicePack(int version) {
    return std::string(PELMO_UPDATE_TEST_DATA) + "/life/Kelvane.v" + std::to_string(version) + ".dat";
}

// Bytes this process has handed to write(2) so far, as the kernel counts them.
uint64_t bytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

// Regular files directly in a folder (none when it is missing).
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    return names;
}

class UpdateLife : public BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        if (!fs::exists(builtLibraryFolder() + "Ombrisk.dll")) GTEST_SKIP() << "the storefront library has not been built";
        library_ = readAll(builtLibraryFolder() + "Ombrisk.dll");
        shared_ = root_ + "Program Files/";
        buffer_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    }

    std::string gameFolder(int game) const { return root_ + phase_ + "game" + std::to_string(game) + "/"; }
    std::string libraryOf(int game) const { return gameFolder(game) + "Ombrisk/"; }
    std::string sharedService() const { return shared_ + "Ombrisk/Kelvane/"; }

    // A game as installed from a signed release: the generated library folder with the built
    // library and a service pack of the version, each signed, the test key as the installation's
    // key, and the program-files folder the games share.
    void install(int game, int serviceVersion) {
        const std::string lib = libraryOf(game);
        makeFolder(lib);
        fs::copy(builtLibraryFolder(), lib, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        putSigned(lib + "Ombrisk.dll", library_);
        putSigned(lib + "Kelvane.dat", readAll(servicePack(serviceVersion)));
        const std::string key = testPublicKeyHex() + "\n";
        ASSERT_TRUE(writeAll(lib + "UpdateKey.txt", {key.begin(), key.end()}));
        makeFolder(lib + "Registry");
        const std::string hive =
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\tProgramFilesDir\tstring\t" + shared_ + "\n";
        ASSERT_TRUE(writeAll(lib + "Registry/LocalMachine.txt", {hive.begin(), hive.end()}));
    }

    // The signed pair another game handed on.
    void putSharedPair(int serviceVersion) {
        makeFolder(sharedService());
        putSigned(sharedService() + "Ombrisk.dll", library_);
        putSigned(sharedService() + "Kelvane.dat", readAll(servicePack(serviceVersion)));
    }

    static void putSigned(const std::string& path, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(writeAll(path, bytes)) << path;
        ASSERT_TRUE(writeAll(path + ".sig", signWithTestKey(bytes))) << path;
    }

    // The game starts (a process of its own: the binding starts from nothing).
    void start(int game) {
        ombinding::resetForTesting();
        ombinding::setExecutableFolderForTesting(gameFolder(game));
        ASSERT_EQ(initialize(), OM_ERROR_CODE_NONE) << (ombinding::lastError() ? ombinding::lastError() : "");
    }

    // A frame as the game's session loop draws it: whole at first, then only what changed.
    void draw(bool whole) {
        OM_DrawNextFrameIntoBuffer(buffer_.data(), kWidth * 4, OM_BUFFER_MODE_32BIT,
                                   whole ? OM_DRAW_TYPE_FULL : OM_DRAW_TYPE_MINIMAL);
        (void)OM_GetNumberOfRectsToUpdate();
    }

    // Escape as the game's message pump hands it on: the key, the character it types, its release.
    static void pressEscape() {
        const LPARAM scanCode = LPARAM{0x01} << 16;
        OM_HandleWindowsMessage(nullptr, WM_KEYDOWN, VK_ESCAPE, scanCode | 1);
        OM_HandleWindowsMessage(nullptr, WM_CHAR, VK_ESCAPE, scanCode | 1);
        OM_HandleWindowsMessage(nullptr, WM_KEYUP, VK_ESCAPE, scanCode | (LPARAM{3} << 30) | 1);
    }

    // "More Games", a few frames, then the way back (the window's close or Escape by turns);
    // false when the game did not get its window back.
    bool visit(int n, const std::function<bool()>& awaited = nullptr) {
        if (OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, kWidth, kHeight) != OM_ERROR_CODE_NONE) return false;
        for (int frame = 0; frame < kFramesPerVisit; ++frame) draw(frame == 0 || ombinding::isUpdatePending());
        const auto started = std::chrono::steady_clock::now();
        while (awaited && (!awaited() || ombinding::isUpdatePending())) {
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > kUpdateDeadlineSeconds)
                return false;
            draw(ombinding::isUpdatePending());
        }
        const auto asked = std::chrono::steady_clock::now();
        if (n % 2) OM_HandleWindowsMessage(nullptr, WM_CLOSE, 0, 0);
        else pressEscape();
        for (;;) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
            if (OM_IsTheMenuSessionComplete()) {
                slowestWayBack_ = std::max(slowestWayBack_, seconds);
                return true;
            }
            if (seconds > kLeaveDeadlineSeconds) return false;
            draw(false);
        }
    }

    // The pair of the version is in the shared folder, whole: its service pack's signature, written
    // last, is there too.
    bool handedOn(int version) {
        const std::vector<uint8_t> pack = readAll(servicePack(version));
        return readAll(sharedService() + "Kelvane.dat") == pack &&
               readAll(sharedService() + "Kelvane.dat.sig") == signWithTestKey(pack);
    }

    int serviceVersionOf(int game) {
        const std::vector<uint8_t> installed = readAll(libraryOf(game) + "Kelvane.dat");
        for (int version = 1; version <= 3; ++version)
            if (installed == readAll(servicePack(version))) return version;
        return 0;
    }

    std::vector<uint8_t> library_;
    std::string shared_;
    std::vector<uint32_t> buffer_;
    double slowestWayBack_ = 0.0;
    std::string phase_;  // the folder the games of the current round stand in
};

// One game: the newer pair another game handed on is taken at the first visit and installed; the
// shared folder is then emptied, so the game hands its own pair on at the next visit. In ten more
// visits and three restarts nothing more is staged, the library is loaded only at the starts (and
// the once for the update), and the disk takes less than one more copy of the library would.
TEST_F(UpdateLife, OneGameInstallsTheUpdateOnceAndLivesOn) {
    install(1, 1);
    putSharedPair(2);
    start(1);
    ASSERT_TRUE(visit(0, [&] { return serviceVersionOf(1) == 2; }));
    EXPECT_EQ(serviceVersionOf(1), 2);
    EXPECT_EQ(ombinding::bindCount(), 2) << "the start and the update";
    fs::remove_all(sharedService());
    ASSERT_TRUE(visit(1, [&] { return handedOn(2); }));
    // The own pair was handed on.
    EXPECT_EQ(readAll(sharedService() + "Kelvane.dat"), readAll(servicePack(2)));

    const uint64_t writtenBefore = bytesWritten();
    int starts = 0;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(testing::Message() << "visit " << n);
        if (n == 4 || n == 7 || n == 10) {
            OM_ShutDown();
            start(1);
            ++starts;
        }
        EXPECT_TRUE(visit(n)) << "the way back";
        EXPECT_EQ(filesIn(libraryOf(1) + "Update"), std::vector<std::string>{});
        EXPECT_EQ(ombinding::bindCount(), starts == 0 ? 2 : 1) << "no load but the start's";
    }
    const uint64_t written = bytesWritten() - writtenBefore;
    EXPECT_EQ(serviceVersionOf(1), 2);
    EXPECT_LT(written, library_.size()) << "bytes written after the update";
    std::printf("after the update: %d restarts, %llu bytes written, slowest way back %.3f s\n", starts,
                static_cast<unsigned long long>(written), slowestWayBack_);
    OM_ShutDown();
    EXPECT_TRUE(boxes_.empty());
}

// Two, then three games share one folder. The first has installed an update and hands its pair on
// at its first visit; each other game takes it once. Ten visits by turns and three restarts of
// every game after that stage nothing and load no library but at the starts.
TEST_F(UpdateLife, GamesSharingOneFolderEachInstallTheUpdateOnce) {
    for (int games : {2, 3}) {
        SCOPED_TRACE(testing::Message() << games << " games");
        fs::remove_all(shared_);
        // Each round's games have folders of their own, as games of their own processes would: a
        // library the process keeps loaded for a worker it left running is what a later load of
        // the same path gets back, whatever file stands there by then.
        phase_ = "games" + std::to_string(games) + "/";
        for (int game = 1; game <= games; ++game) {
            install(game, game == 1 ? 2 : 1);
        }
        for (int game = 1; game <= games; ++game) {
            start(game);
            ASSERT_TRUE(visit(game, [&] {
                return serviceVersionOf(game) == 2 && handedOn(2);
            }));
            EXPECT_EQ(serviceVersionOf(game), 2) << "game " << game;
            EXPECT_EQ(ombinding::bindCount(), game == 1 ? 1 : 2) << "game " << game;
            OM_ShutDown();
        }
        const uint64_t writtenBefore = bytesWritten();
        for (int round = 0; round < 4; ++round) {
            // Rounds after the first start every game anew.
            for (int game = 1; game <= games; ++game) {
                SCOPED_TRACE(testing::Message() << "game " << game << ", round " << round);
                start(game);
                const int visits = round == 0 ? 4 : 2;
                for (int n = 0; n < visits; ++n) {
                    EXPECT_TRUE(visit(n)) << "the way back";
                    EXPECT_EQ(filesIn(libraryOf(game) + "Update"), std::vector<std::string>{});
                }
                EXPECT_EQ(ombinding::bindCount(), 1) << "no load but the start's";
                OM_ShutDown();
            }
        }
        const uint64_t written = bytesWritten() - writtenBefore;
        EXPECT_LT(written, library_.size()) << "bytes written after the update";
        std::printf("%d games: %llu bytes written after the update, slowest way back %.3f s\n", games,
                    static_cast<unsigned long long>(written), slowestWayBack_);
    }
    EXPECT_TRUE(boxes_.empty());
}

// A fetch cut off by a kill while the server stalled leaves its partial file in "Update/": the next
// start clears it, however much it holds (here a whole newer pack), and nothing of it is installed
// at the visits after.
TEST_F(UpdateLife, APartialDownloadLeftByAKillIsClearedAtTheNextStart) {
    install(1, 1);
    const std::string update = libraryOf(1) + "Update/";
    makeFolder(update);
    const std::vector<uint8_t> part = readAll(servicePack(2));
    ASSERT_TRUE(writeAll(update + "Update.red.part", part));
    ASSERT_TRUE(writeAll(update + "Kelvane.dat.part", part));
    start(1);
    EXPECT_EQ(filesIn(update), std::vector<std::string>{}) << "at the start";
    for (int n = 0; n < 2; ++n) {
        EXPECT_TRUE(visit(n)) << "visit " << n;
        EXPECT_EQ(filesIn(update), std::vector<std::string>{}) << "visit " << n;
    }
    EXPECT_EQ(serviceVersionOf(1), 1);
    EXPECT_EQ(ombinding::bindCount(), 1) << "no install";
    OM_ShutDown();
}

// A newer installation is never taken back to an older signed pair a shared folder offers (or that
// whoever answers for the folder put there); the game hands its own newer pair on instead.
TEST_F(UpdateLife, AnOlderSharedPairIsNeverTakenOverANewerInstallation) {
    install(1, 3);
    putSharedPair(2);
    start(1);
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(visit(n, [&] { return handedOn(3); }))
            << "visit " << n;
        EXPECT_EQ(filesIn(libraryOf(1) + "Update"), std::vector<std::string>{}) << "visit " << n;
    }
    EXPECT_EQ(serviceVersionOf(1), 3);
    EXPECT_EQ(ombinding::bindCount(), 1);
    EXPECT_EQ(readAll(sharedService() + "Kelvane.dat"), readAll(servicePack(3)));
    OM_ShutDown();
}

}  // namespace
