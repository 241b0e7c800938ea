// The game's own player files (the settings file and the record of checked packs) with each planted
// case at their names, in the run folder (a name beside the program, the working folder) and in an
// install (a player folder the system gave, reached through a linked home): the file outside keeps
// every byte, the name takes the game's bytes, and a folder in the way is said on a line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/files/CheckedPacks.h"
#include "engine/settings/ConfigStore.h"
#include "tests/engine/files_test_support.h"
#include "tests/PlantedCases.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kOutsideBytes = "outside, never to be written";

struct Writer {
    const char* name;
    // Writes the file at `path` and reads it back; true when what was read is what was written.
    std::function<bool(const std::string& path)> writeAndReadBack;
};

const Writer kWriters[] = {
    {"user.cfg",
     [](const std::string& path) {
         ConfigStore store;
         store.create("Level", FixedString("7"), true);
         if (!store.save(path.c_str())) return false;
         ConfigStore back;
         back.create("Level", FixedString("0"), true);
         back.load(path.c_str());
         return back.getInt("Level") == 7;
     }},
    {"checked_packs.dat",
     [](const std::string& path) {
         checked::PackRecord pack;
         pack.identity.size = 42;
         pack.identity.entryCount = 3;
         pack.checked = {true, false, true};
         if (!checked::save(path, {pack})) return false;
         const std::vector<checked::PackRecord> back = checked::load(path);
         return back.size() == 1 && back[0].identity.size == 42 && back[0].checked == pack.checked;
     }},
};

class PlayerFilesPlanted : public ScratchFolderTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        fs::create_directories(at("outside"));
        fs::create_directories(at("disk/home/.config/pelmo"));
        fs::create_directory_symlink(at("disk/home"), at("home"));
        fs::create_directories(at("run"));
        ASSERT_EQ(::chdir(at("run").c_str()), 0);
    }
    std::string at(const std::string& rel) const { return (folder_ / rel).string(); }
    bool installed() const { return GetParam(); }
    // Where the writer is told to write, and where the file lies on the disk.
    std::string pathFor(const std::string& name) const {
        return installed() ? at("home/.config/pelmo/") + name : name;
    }
    std::string diskFor(const std::string& name) const {
        return installed() ? at("disk/home/.config/pelmo/") + name : at("run/") + name;
    }
};

TEST_P(PlayerFilesPlanted, EveryPlantedCaseAtTheGamesFileIsReplacedNeverWrittenThroughAFullFolderStays) {
    const std::string outside = at("outside/file");
    for (const Writer& w : kWriters) {
        for (const planted::Plant p : planted::kAll) {
            SCOPED_TRACE(testing::Message() << w.name << ": " << planted::nameOf(p));
            planted::writeAll(outside, kOutsideBytes);
            const std::string disk = diskFor(w.name);
            int socketFd = -1;
            ASSERT_TRUE(planted::plant(p, disk, outside, &socketFd));
            testing::internal::CaptureStderr();
            const bool written = w.writeAndReadBack(pathFor(w.name));
            const std::string said = testing::internal::GetCapturedStderr();
            if (socketFd >= 0) ::close(socketFd);
            EXPECT_EQ(planted::readAll(outside), kOutsideBytes);
            EXPECT_FALSE(fs::exists(disk + ".tmp"));
            if (p == planted::Plant::Folder) {
                // The player's folder outweighs the game's file: it stays whole, the file is not
                // written, as for a file that cannot be written, and a line names the folder.
                EXPECT_FALSE(written);
                EXPECT_TRUE(planted::folderKept(disk));
                EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << said;
                EXPECT_NE(said.find(w.name), std::string::npos) << said;
            } else {
                EXPECT_TRUE(written);
                EXPECT_EQ(fs::symlink_status(disk).type(), fs::file_type::regular);
            }
            std::error_code ec;
            fs::remove_all(disk, ec);
        }
    }
}

// A link where the settings' folder belongs in the run folder is never entered: the write fails
// and nothing reaches the folder it leads to.
TEST_P(PlayerFilesPlanted, ALinkedFolderOnTheWayBeneathTheRunFolderIsNotEntered) {
    if (installed()) GTEST_SKIP() << "the folders above a player folder are the system's";
    fs::create_directories(at("outside/dir"));
    fs::create_directory_symlink(at("outside/dir"), at("run/settings"));
    ConfigStore store;
    store.create("Level", FixedString("7"), true);
    EXPECT_FALSE(store.save("settings/user.cfg"));
    EXPECT_FALSE(checked::save("settings/checked_packs.dat", {}));
    EXPECT_TRUE(fs::is_empty(at("outside/dir")));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlayerFilesPlanted, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Installed" : "RunFolder";
                         });

}  // namespace
