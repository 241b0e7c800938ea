// The library's player files in both layouts, for the tables of planted cases: the run folder, and
// an install whose home folder is reached through a link, as systems that keep /home elsewhere do.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/UserFolders.h"
#include "storefront/core/files/DataRoot.h"

// One layout a process: the library finds its player folders once a run, as it does in the game.
// The scratch tree stays for the process's life for that reason and is made anew at its start.
// The parameter: true for the install.
class LibraryLayouts : public ::testing::TestWithParam<bool> {
protected:
    // `tree` names the scratch tree; `variable` is the XDG variable of the player folder the table
    // writes in, `xdgFolder` its folder beneath the home (".config", ".cache").
    static void MakeTree(const char* tree, const char* variable, const char* xdgFolder) {
        namespace fs = std::filesystem;
        root_ = (fs::current_path() / tree).string() + "/";
        xdgFolder_ = xdgFolder;
        fs::remove_all(root_);
        fs::create_directories(root_ + "outside");
        fs::create_directories(root_ + "run/Ombrisk");
        fs::create_directories(root_ + "disk/home");
        fs::create_directory_symlink(root_ + "disk/home", root_ + "home");
        ::setenv(variable, (root_ + "home/" + xdgFolder).c_str(), 1);
    }
    void SetUp() override {
        back_ = std::filesystem::current_path();
        previousRoot_ = DataRoot();
        places_.layout = platform::Layout::Installed;
        places_.program = root_ + "inst/bin/";
        places_.data = root_ + "inst/share/game/";
        places_.library = root_ + "inst/lib/game/";
        if (installed()) platform::setInstallPlacesForTesting(&places_);
        // The library works in its own folder in the run folder; its data root is that folder.
        ASSERT_EQ(::chdir((root_ + "run/Ombrisk").c_str()), 0);
        DataRoot() = ".";
    }
    void TearDown() override {
        platform::setInstallPlacesForTesting(nullptr);
        DataRoot() = previousRoot_;
        ASSERT_EQ(::chdir(back_.c_str()), 0);
    }
    bool installed() const { return GetParam(); }
    // Where the library's file `name` lies on the disk, past every link.
    std::string diskFor(const std::string& name) const {
        return installed() ? root_ + "disk/home/" + xdgFolder_ + "/" + platform::folderName() + "/Ombrisk/" + name
                           : root_ + "run/Ombrisk/" + name;
    }

    static inline std::string root_;
    static inline std::string xdgFolder_;
    std::filesystem::path back_;
    CRefString previousRoot_;
    platform::InstallPlaces places_;
};
