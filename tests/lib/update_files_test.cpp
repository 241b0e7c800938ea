// The install's clearing of the library data folder: whatever was planted in it goes by its name
// alone, and a file elsewhere that a name in it leads to keeps its bytes and its mode.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/UpdateFiles.h"
#include "tests/PlantedCases.h"
#include "tests/ScratchFolderTest.h"

namespace {

namespace fs = std::filesystem;

class UpdateFiles : public ScratchFolderTest {};

TEST_F(UpdateFiles, ClearingTheDataFolderChangesNothingOutsideIt) {
    // Each planted kind gets a fresh read-only outside file and data folder; the outside folder is
    // removed at the end of the round so the next kind starts from scratch.
    for (const planted::Plant p : planted::kAll) {
        plant("outside/file", "outside bytes");
        // Mode 0444 lets the check below catch a deletion that made the outside file writable
        // through the planted name.
        ASSERT_EQ(::chmod(at("outside/file").c_str(), 0444), 0);
        plant("Ombrisk/Kelvane/own.dat", "own");
        int socketFd = -1;
        // Kinds that cannot be planted here are skipped. A socket kind hands back its descriptor,
        // which is closed only after the deletion.
        if (!planted::plant(p, at("Ombrisk/Kelvane/planted"), at("outside/file"), &socketFd)) continue;
        ombinding::DeleteFolderTree(at("Ombrisk/Kelvane"));
        if (socketFd >= 0) ::close(socketFd);
        std::error_code ec;
        // symlink_status does not follow links, so a link left in place still counts as existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(at("Ombrisk/Kelvane"), ec))) << planted::nameOf(p);
        struct stat st {};
        ASSERT_EQ(::stat(at("outside/file").c_str(), &st), 0) << planted::nameOf(p);
        EXPECT_EQ(st.st_mode & 07777, 0444u) << planted::nameOf(p) << ": the outside file was made writable";
        EXPECT_EQ(planted::readAll(at("outside/file")), "outside bytes") << planted::nameOf(p);
        ASSERT_EQ(::chmod(at("outside/file").c_str(), 0644), 0);
        fs::remove_all(at("outside"));
    }
}

TEST_F(UpdateFiles, TheDataFolderAsALinkGoesItselfAndWhatItLeadsToStays) {
    plant("outside/Ombrisk.dll", "outside library");
    fs::create_directories(at("Ombrisk"));
    // The data folder itself is the link, pointing at the folder holding the library.
    fs::create_directory_symlink(at("outside"), at("Ombrisk/Kelvane"));
    ombinding::DeleteFolderTree(at("Ombrisk/Kelvane"));
    std::error_code ec;
    EXPECT_FALSE(fs::exists(fs::symlink_status(at("Ombrisk/Kelvane"), ec)));
    EXPECT_EQ(planted::readAll(at("outside/Ombrisk.dll")), "outside library");
}

}  // namespace
