// Where the library's update steps read and write: as named in the run folder; in an install the
// player's folders for everything written, and a player's updated pack only when it verifies and is
// newer than the shipped one.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/PlantedCases.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Signature.h"
#include "platform/files/Folder.h"
#include "platform/files/UserFolders.h"
#include "storefront/core/files/PlayerFolders.h"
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
        player_ = here("xdg") + "data/pelmo/Ombrisk/";
        cache_ = here("xdg") + "cache/pelmo/Ombrisk/";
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
    // A copy that does not verify is passed over.
    copy(kData + "/library/Kelvane.dat", places_.data + "Ombrisk/Kelvane.dat");
    std::ofstream(player_ + "Kelvane.dat", std::ios::app) << "x";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OwnPlace("Kelvane.dat"), "Kelvane.dat");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no valid signature"), std::string::npos);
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
// the file outside keeps every byte; a file's name takes the staged bytes; a staging folder's name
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
            EXPECT_TRUE(staging::WriteFile(name, staged));
            std::vector<uint8_t> back;
            EXPECT_TRUE(staging::ReadFile(name, back));
            EXPECT_EQ(back, staged);
            EXPECT_EQ(planted::readAll(outside), kept);
            EXPECT_TRUE(staging::DeleteFile(name));
            EXPECT_FALSE(fs::exists(fs::symlink_status(writable + name)));
        }
        if (p == planted::Plant::Folder) continue;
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

}  // namespace
