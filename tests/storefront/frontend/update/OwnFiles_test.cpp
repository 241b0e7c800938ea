// Where the library's update steps read and write: as named in the run folder; in an install the
// player's folders for everything written, and a player's updated pack only when it verifies and is
// newer than the shipped one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Signature.h"
#include "platform/files/UserFolders.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/frontend/update/OwnFiles.h"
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

}  // namespace
