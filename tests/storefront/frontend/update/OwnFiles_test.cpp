// Where the library's update steps read and write: as named in the run folder; in an install the
// player's folders for everything written, and a player's updated pack only when it verifies and is
// newer than the shipped one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/PlantedCases.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/Signature.h"
#include "platform/files/Folder.h"
#include "platform/files/UserFolders.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/frontend/Initialisation.h"
#include "storefront/frontend/download/CDownloadWorkerWindow.h"
#include "tests/storefront/frontend/download/CountingCallback.h"
#include "tests/storefront/frontend/download/ScriptedClient.h"
#include "storefront/frontend/update/OwnFiles.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/UpdateSignature.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = PELMO_UPDATE_TEST_DATA;

std::string here(const std::string& name) { return (fs::current_path() / name).string() + "/"; }

void copy(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

TEST(OwnFiles, TheRunFolderKeepsEveryPathAsNamed) {
    for (const char* path : {"Update/Update.red", "Backup/Kelvane.dat", "Kelvane.dat", "Ombrisk.dll.sig",
                             "UpdateKey.txt", "/elsewhere/Kelvane.dat"})
        EXPECT_EQ(OwnPlace(path), path) << path;
    EXPECT_EQ(DataDiskPath(".", "Cache/Resources/a.Frame", true), "./Cache/Resources/a.Frame");
}

// An install laid out in the test's folder, its data folder the current one as the library's is.
class InstalledOwnFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::current_path().string();
        for (const char* f : {"inst", "xdg"}) fs::remove_all(here(f));
        places_.layout = platform::Layout::Installed;
        places_.program = here("inst/bin");
        places_.data = here("inst/share/pelmo");
        places_.library = here("inst/lib/pelmo");
        fs::create_directories(places_.data + "Ombrisk");
        copy(kData + "/library/Kelvane.dat", places_.data + "Ombrisk/Kelvane.dat");
        platform::setInstallPlacesForTesting(&places_);
        ::setenv("XDG_DATA_HOME", (here("xdg") + "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (here("xdg") + "cache").c_str(), 1);
        player_ = here("xdg") + "data/" + platform::folderName() + "/Ombrisk/";
        cache_ = here("xdg") + "cache/" + platform::folderName() + "/Ombrisk/";
        std::ifstream in(kData + "/UpdateKey.txt");
        std::string hex;
        in >> hex;
        uint8_t key[32];
        ASSERT_TRUE(platform::parseHexKey(hex, key));
        updatesig::SetPublicKeyForTesting(key);
        ASSERT_EQ(::chdir((places_.data + "Ombrisk").c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(::chdir(root_.c_str()), 0);
        updatesig::SetPublicKeyForTesting(nullptr);
        platform::setInstallPlacesForTesting(nullptr);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CACHE_HOME");
    }

    std::string root_;
    std::string player_;
    std::string cache_;
    platform::InstallPlaces places_;
};

TEST_F(InstalledOwnFiles, WhatTheLibraryWritesGoesToThePlayersFolder) {
    EXPECT_EQ(OwnPlace("Update/Update.red"), player_ + "Update/Update.red");
    EXPECT_EQ(OwnPlace("Backup/Kelvane.dat.sig"), player_ + "Backup/Kelvane.dat.sig");
    EXPECT_EQ(OwnPlace("update"), player_ + "update");
    EXPECT_EQ(OwnPlace("Rollback/Ombrisk.dll"), player_ + "Rollback/Ombrisk.dll");
    // What the install ships, and other games' folders, stay where they are named.
    EXPECT_EQ(OwnPlace("UpdateKey.txt"), "UpdateKey.txt");
    EXPECT_EQ(OwnPlace("Updates.txt"), "Updates.txt");
    EXPECT_EQ(OwnPlace("/elsewhere/Kelvane.dat"), "/elsewhere/Kelvane.dat");
    EXPECT_TRUE(fs::is_directory(player_));
}

TEST_F(InstalledOwnFiles, APlayersPackIsUsedOnlyWhenItVerifiesAndIsNewer) {
    EXPECT_EQ(OwnPlace("Kelvane.dat"), "Kelvane.dat") << "nothing in the player's folder";
    // The update's rebuilt pack (version 4 over the shipped 3), signed.
    copy(kData + "/staged/Kelvane.dat", player_ + "Kelvane.dat");
    copy(kData + "/staged/Kelvane.dat.sig", player_ + "Kelvane.dat.sig");
    EXPECT_EQ(OwnPlace("Kelvane.dat"), player_ + "Kelvane.dat");
    EXPECT_EQ(OwnPlace("Kelvane.dat.sig"), player_ + "Kelvane.dat.sig");
    // The system's packages brought a version as new: the shipped pack wins.
    copy(kData + "/staged/Kelvane.dat", places_.data + "Ombrisk/Kelvane.dat");
    EXPECT_EQ(OwnPlace("Kelvane.dat"), "Kelvane.dat");
    // A copy that does not verify is passed over, said once however often it is looked up.
    copy(kData + "/library/Kelvane.dat", places_.data + "Ombrisk/Kelvane.dat");
    std::ofstream(player_ + "Kelvane.dat", std::ios::app) << "x";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OwnPlace("Kelvane.dat"), "Kelvane.dat");
    EXPECT_EQ(OwnPlace("Kelvane.dat"), "Kelvane.dat");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "update: '" + player_ + "Kelvane.dat' does not verify with the install's update key; the installed copy is used\n");
}

// An install without an update key takes its updates from the system's packages: a player's copy,
// signed and newer, is passed over without a word, since nothing about it is wrong.
TEST_F(InstalledOwnFiles, AnInstallWithoutAnUpdateKeyPassesThePlayersCopiesOverSilently) {
    copy(kData + "/staged/Kelvane.dat", player_ + "Kelvane.dat");
    copy(kData + "/staged/Kelvane.dat.sig", player_ + "Kelvane.dat.sig");
    ASSERT_EQ(OwnPlace("Kelvane.dat"), player_ + "Kelvane.dat") << "in force where the install has the key";
    updatesig::SetPublicKeyForTesting(nullptr);
    ASSERT_FALSE(updatesig::HasPublicKey());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OwnPlace("Kelvane.dat"), "Kelvane.dat");
    EXPECT_EQ(OwnPlace("Kelvane.dat.sig"), "Kelvane.dat.sig");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(InstalledOwnFiles, CompiledPicturesAreWrittenToThePlayersCacheAndReadFromItFirst) {
    const std::string& cache = cache_;
    EXPECT_EQ(DataDiskPath(".", "Cache/Resources/a.Frame", true), cache + "Cache/Resources/a.Frame");
    EXPECT_EQ(DataDiskPath(".", "Cache/Resources/a.Frame", false), "./Cache/Resources/a.Frame") << "shipped";
    fs::create_directories(cache + "Cache/Resources");
    std::ofstream(cache + "Cache/Resources/a.Frame") << "made";
    EXPECT_EQ(DataDiskPath(".", "Cache/Resources/a.Frame", false), cache + "Cache/Resources/a.Frame");
    // Everything else is the shipped data.
    EXPECT_EQ(DataDiskPath(".", "Resources/a.tga", true), "./Resources/a.tga");
    EXPECT_EQ(DataDiskPath(".", "Caches/a", true), "./Caches/a");
}

// Every name the staging writes, with each planted case at it, in the layout the test stands in:
// the file outside keeps every byte; a file's name takes the staged bytes, save where a folder with
// anything in it stands: that stays whole and refuses them with a line; a staging folder's name
// where something else stands takes nothing beneath it, and a line says why. `writable` is the
// folder the library writes to, `outside` a file outside it.
void StagingTakesEveryPlantedCase(const std::string& writable, const std::string& outside) {
    const std::string kept = "outside, never written";
    const char* const fileNames[] = {"Update/Update.red", "Update/Kelvane.dat", "Update/Ombrisk.dll.sig",
                                     "Update/Update.red.part", "Backup/Ombrisk.dll", "Backup/Kelvane.dat.sig",
                                     "Rollback/Channel.dat", "Kelvane/Kelvane.dat"};
    const char* const folderNames[] = {"Update", "Backup", "Rollback", "Kelvane"};
    const std::vector<uint8_t> staged = {'s', 't', 'a', 'g', 'e', 'd'};
    for (const planted::Plant p : planted::kAll) {
        for (const char* name : fileNames) {
            SCOPED_TRACE(testing::Message() << name << ": " << planted::nameOf(p));
            for (const char* folder : folderNames) fs::remove_all(writable + folder);
            planted::writeAll(outside, kept);
            fs::create_directories(fs::path(writable + name).parent_path());
            ASSERT_TRUE(planted::plant(p, writable + name, outside));
            if (p == planted::Plant::Folder) {
                // What the folder holds may be the player's: it stays whole, nothing is staged at
                // its name, and a line names it.
                ::testing::internal::CaptureStderr();
                EXPECT_FALSE(staging::WriteFile(name, staged));
                EXPECT_FALSE(staging::DeleteFile(name));
                const std::string said = ::testing::internal::GetCapturedStderr();
                EXPECT_TRUE(planted::folderKept(writable + name));
                EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << said;
                EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
                EXPECT_EQ(planted::readAll(outside), kept);
                continue;
            }
            EXPECT_TRUE(staging::WriteFile(name, staged));
            std::vector<uint8_t> back;
            EXPECT_TRUE(staging::ReadFile(name, back));
            EXPECT_EQ(back, staged);
            EXPECT_EQ(planted::readAll(outside), kept);
            EXPECT_TRUE(staging::DeleteFile(name));
            EXPECT_FALSE(fs::exists(fs::symlink_status(writable + name)));
        }
        if (p == planted::Plant::Folder || p == planted::Plant::EmptyFolder) continue;
        for (const char* folder : folderNames) {
            SCOPED_TRACE(testing::Message() << folder << "/: " << planted::nameOf(p));
            for (const char* f : folderNames) fs::remove_all(writable + f);
            fs::remove_all(fs::path(outside).parent_path() / "dir");
            fs::create_directories(fs::path(outside).parent_path() / "dir");
            planted::writeAll(outside, kept);
            const std::string at = writable + folder;
            if (p == planted::Plant::SymbolicLink)
                fs::create_directory_symlink(fs::path(outside).parent_path() / "dir", at);
            else
                ASSERT_TRUE(planted::plant(p, at, outside));
            const std::string name = std::string(folder) + "/Ombrisk.dll";
            ::testing::internal::CaptureStderr();
            EXPECT_FALSE(staging::WriteFile(name, staged));
            EXPECT_FALSE(staging::FileExists(name));
            staging::ClearFolder(folder);
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(std::string(planted::nameOf(p) == std::string("hard link") ? "a file"
                                             : planted::nameOf(p) == std::string("unreadable file of another user")
                                                 ? "a file"
                                                 : planted::nameOf(p))),
                      std::string::npos)
                << said;
            EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
            EXPECT_TRUE(fs::is_empty(fs::path(outside).parent_path() / "dir"));
            EXPECT_EQ(planted::readAll(outside), kept);
            fs::remove(at);
        }
    }
    for (const char* folder : folderNames) fs::remove_all(writable + folder);
}

TEST(OwnFiles, TheRunFolderStagingTakesEveryPlantedCase) {
    const std::string root = fs::current_path().string();
    const std::string run = here("runfolder");
    fs::remove_all(run);
    fs::create_directories(run + "Ombrisk");
    fs::create_directories(run + "outside");
    ASSERT_EQ(::chdir((run + "Ombrisk").c_str()), 0);
    StagingTakesEveryPlantedCase(run + "Ombrisk/", run + "outside/file");
    ASSERT_EQ(::chdir(root.c_str()), 0);
    fs::remove_all(run);
}

TEST_F(InstalledOwnFiles, TheInstallsStagingTakesEveryPlantedCase) {
    fs::create_directories(here("xdg") + "outside");
    StagingTakesEveryPlantedCase(player_, here("xdg") + "outside/file");
}

// An install the player can write (one relocated into the home) whose data folder cannot take the
// player's library folder (a file where it belongs, as a full or read-only one refuses it): the
// update's download, staging and backups are never written into the install. The download ends on
// its "not stored" action before anything is fetched, and the cause is said once, the false "held
// by another transfer" never.
TEST_F(InstalledOwnFiles, AnInstallWithoutAPlayerFolderNeverTakesTheUpdateIntoItself) {
    fs::create_directories(here("xdg"));
    std::ofstream(here("xdg") + "blocked") << "a file where the data folder belongs";
    ::setenv("XDG_DATA_HOME", (here("xdg") + "blocked/data").c_str(), 1);
    ASSERT_TRUE(PlayerLibraryFolder().empty());
    const std::string install = places_.data + "Ombrisk/";
    const auto installFiles = [&] {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(install)) files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::vector<std::string> before = installFiles();
    std::string folder;
    std::string name;
    for (const char* path : {"Update/Update.red", "Backup/Kelvane.dat", "Rollback/Ombrisk.dll", "Kelvane/a.dat"})
        EXPECT_FALSE(OwnFolderAndName(path, folder, name)) << path;
    EXPECT_TRUE(OwnFolderAndName("Kelvane.dat", folder, name)) << "a shipped file is read where it is";

    ::testing::internal::CaptureStderr();
    const std::vector<uint8_t> bytes = {'u', 'p'};
    EXPECT_FALSE(staging::WriteFile("Update/Kelvane.dat", bytes));
    EXPECT_FALSE(staging::CopyFile("Kelvane.dat", "Backup/Kelvane.dat"));
    platform::Folder made;
    std::string leaf;
    EXPECT_FALSE(staging::MakeFolderFor("Update/Update.red", made, leaf));

    ScriptedClient client;
    CDownloadWorkerWindow::SetClientForTesting(&client);
    int notStored = 0;
    int failed = 0;
    {
        CDownloadWorkerWindow worker(nullptr);
        worker.SetNotStoredCallback(new CountingCallback(notStored));
        worker.SetFailureCallback(new CountingCallback(failed));
        EXPECT_TRUE(worker.Start("http://example.invalid/u", "Update/Update.red"));
        worker.Update(0.016f);
        worker.Update(0.016f);
    }
    CDownloadWorkerWindow::SetClientForTesting(nullptr);
    RemoveStaleDownloads("Update");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(client.starts, 0) << "nothing is fetched";
    EXPECT_EQ(notStored, 1);
    EXPECT_EQ(failed, 0) << "the connection is not blamed";
    EXPECT_EQ(installFiles(), before) << "the install is never written";
    const std::string cause = "the player's library folder could not be made";
    const size_t at = said.find(cause);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(cause, at + 1), std::string::npos) << "said once: " << said;
    EXPECT_EQ(said.find("held by another transfer"), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot be written"), std::string::npos) << "no second line for the same cause: " << said;
}

}  // namespace

namespace {

// Runs `body` in a child whose player library folder (`folder`) is a small file system of its own,
// filled until it takes no new file (a disk out of inodes, a player over quota); `said` receives
// what the child wrote to standard error. The child's exit code, or -1 when no such file system
// can be made here (no mount namespace for this user).
int WithAFolderThatTakesNoNewFile(const std::string& folder, const std::string& keep, const std::string& said,
                                  const std::function<bool()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(uid == 0 ? CLONE_NEWNS : (CLONE_NEWUSER | CLONE_NEWNS)) != 0) ::_exit(100);
        if (uid != 0) {
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(100);
        if (::mount("none", folder.c_str(), "tmpfs", 0, "nr_inodes=16,size=1m,mode=0700") != 0) ::_exit(100);
        // The working folder entered before the mount is the folder beneath it.
        if (::chdir(folder.c_str()) != 0) ::_exit(103);
        // The player's own file in it, then files until no inode is left.
        planted::writeAll(folder + "Kelvane.dat", keep);
        for (int i = 0; i < 64; ++i) {
            const int fd = ::open((folder + "filler" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0) break;
            ::close(fd);
        }
        const int out = ::open(said.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
        if (out < 0 || ::dup2(out, 2) < 0) ::_exit(101);
        const bool ok = body() && planted::readAll(folder + "Kelvane.dat") == keep;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return 102;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

}  // namespace

// The player's library folder exists but takes no new file: the library still starts (the catalogue
// shows from the install), says why once, and nothing of the player's is lost. The run folder's own
// folder refusing files is still the library's refusal to start.
TEST_F(InstalledOwnFiles, APlayerFolderThatTakesNoNewFileIsSaidAndTheLibraryStarts) {
    fs::create_directories(player_);
    const std::string said = root_ + "/said.txt";
    const std::string keep = "the player's installed pack";
    const int installed = WithAFolderThatTakesNoNewFile(player_, keep, said, [] { return TestFolderIsWritable(); });
    if (installed == -1) GTEST_SKIP() << "no mount namespace for a small file system here";
    EXPECT_EQ(installed, 0);
    const std::string text = planted::readAll(said);
    EXPECT_NE(text.find("takes no new file"), std::string::npos) << text;
    EXPECT_NE(text.find("the catalogue shows from the install"), std::string::npos) << text;
    fs::remove(said);

    platform::setInstallPlacesForTesting(nullptr);
    const std::string run = root_ + "/runfolder-full/";
    fs::remove_all(run);
    fs::create_directories(run);
    ASSERT_EQ(::chdir(run.c_str()), 0);
    EXPECT_EQ(WithAFolderThatTakesNoNewFile(run, keep, said, [] { return !TestFolderIsWritable(); }), 0);
    fs::remove(said);
    ASSERT_EQ(::chdir(root_.c_str()), 0);
    fs::remove_all(run);
}
