// The game's own player files (the settings file and the record of checked packs) with each planted
// case at their names, in the run folder (a name beside the program, the working folder) and in an
// install (a player folder the system gave, reached through a linked home): the file outside keeps
// every byte, the name takes the game's bytes, and a folder in the way is said on a line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/files/CheckedPacks.h"
#include "engine/files/PlayerFiles.h"
#include "engine/settings/ConfigStore.h"
#include "engine/video/VideoDevice.h"
#include "platform/MessageBox.h"
#include "platform/files/UserFolders.h"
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

// The console's folders (recorded frames, saved scripts) with each planted case where the folder
// belongs, in the run folder and in the player's data folder: nothing is entered, nothing reaches
// the folder a link leads to, and a line says what stands there.
TEST_P(PlayerFilesPlanted, WhatStandsAtAConsoleFolderIsNeverEnteredAndSaidOnALine) {
    platform::InstallPlaces places;
    places.layout = platform::Layout::Installed;
    places.program = at("inst/bin/");
    places.data = at("inst/share/pelmo/");
    places.library = at("inst/lib/pelmo/");
    if (installed()) platform::setInstallPlacesForTesting(&places);
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string keptData = before ? before : "";
    ::setenv("XDG_DATA_HOME", at("home/.local/share").c_str(), 1);
    const std::string player = at("disk/home/.local/share/") + platform::folderName() + "/";
    fs::create_directories(player);
    fs::create_directories(at("run/pelmo"));
    const struct {
        const char* name;
        std::string disk;  // where the folder belongs
        std::function<platform::Folder()> reach;
    } folders[] = {
        {"video", installed() ? player + "video" : at("run/video"), [] { return recordingFolder(); }},
        {"scripts", installed() ? player + "scripts" : at("run/pelmo/scripts"),
         [] {
             std::string why;
             return playerScriptsFolder("Pelmo", why);
         }},
    };
    const std::string outside = at("outside/file");
    fs::create_directories(at("outside/dir"));
    for (const auto& f : folders) {
        for (const planted::Plant p : planted::kAll) {
            if (p == planted::Plant::Folder || p == planted::Plant::EmptyFolder) continue;
            SCOPED_TRACE(testing::Message() << f.name << ": " << planted::nameOf(p));
            planted::writeAll(outside, kOutsideBytes);
            int socketFd = -1;
            if (p == planted::Plant::SymbolicLink)
                fs::create_directory_symlink(at("outside/dir"), f.disk);
            else
                ASSERT_TRUE(planted::plant(p, f.disk, outside, &socketFd));
            testing::internal::CaptureStderr();
            const platform::Folder folder = f.reach();
            const uint32_t pixel = 0xFF102030u;
            const bool written = writeTga32(folder, "frame0.tga", &pixel, 1, 1);
            const std::string said = testing::internal::GetCapturedStderr();
            if (socketFd >= 0) ::close(socketFd);
            EXPECT_FALSE(folder.valid());
            EXPECT_FALSE(written);
            EXPECT_TRUE(fs::is_empty(at("outside/dir")));
            EXPECT_EQ(planted::readAll(outside), kOutsideBytes);
            EXPECT_NE(said.find("where a folder of ours belongs"), std::string::npos) << said;
            EXPECT_NE(said.find(f.name), std::string::npos) << said;
            std::error_code ec;
            fs::remove_all(f.disk, ec);
        }
        // A real folder there takes the file.
        const platform::Folder folder = f.reach();
        ASSERT_TRUE(folder.valid()) << f.name;
        const uint32_t pixel = 0xFF102030u;
        EXPECT_TRUE(writeTga32(folder, "frame0.tga", &pixel, 1, 1)) << f.name;
        EXPECT_EQ(fs::symlink_status(f.disk + "/frame0.tga").type(), fs::file_type::regular) << f.name;
    }
    if (before)
        ::setenv("XDG_DATA_HOME", keptData.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    platform::setInstallPlacesForTesting(nullptr);
}

// A recorded frame with each planted case at its name: made new beside it and renamed over it, so
// a second name of an outside file is replaced, never written into in place; a folder with anything
// in it stays whole with a line.
TEST_P(PlayerFilesPlanted, EveryPlantedCaseAtAFramesNameIsReplacedNeverWrittenInto) {
    if (installed()) GTEST_SKIP() << "one folder handle for both layouts";
    fs::create_directories(at("run/video"));
    const platform::Folder video = platform::Folder::open(at("run/video"));
    ASSERT_TRUE(video.valid());
    const std::string outside = at("outside/file");
    const uint32_t pixels[2] = {0xFF102030u, 0xFF405060u};
    for (const planted::Plant p : planted::kAll) {
        SCOPED_TRACE(planted::nameOf(p));
        planted::writeAll(outside, kOutsideBytes);
        const std::string disk = at("run/video/frame0.tga");
        int socketFd = -1;
        ASSERT_TRUE(planted::plant(p, disk, outside, &socketFd));
        testing::internal::CaptureStderr();
        const bool written = writeTga32(video, "frame0.tga", pixels, 2, 1);
        const std::string said = testing::internal::GetCapturedStderr();
        if (socketFd >= 0) ::close(socketFd);
        EXPECT_EQ(planted::readAll(outside), kOutsideBytes);
        EXPECT_FALSE(fs::exists(disk + ".tmp"));
        if (p == planted::Plant::Folder) {
            EXPECT_FALSE(written);
            EXPECT_TRUE(planted::folderKept(disk));
            EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << said;
        } else {
            EXPECT_TRUE(written);
            struct stat st {};
            ASSERT_EQ(::lstat(disk.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_nlink, 1u);
            EXPECT_EQ(st.st_size, 18 + 8);
        }
        std::error_code ec;
        fs::remove_all(disk, ec);
    }
}

// An install whose settings folder cannot be made (something other than a folder stands where it
// belongs) plays on without settings, and the player is told once, with the reason, in a box.
class PlayerFilesUnkept : public ScratchFolderTest {};

// Lines are broken to fit a small screen, at blanks or inside a long name: words are compared with
// neither blanks nor breaks.
std::string squeezed(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
    return text;
}

// An install under `prefix` whose settings live in `configHome`, with the boxes the player would see
// kept instead of shown; all put back when it goes.
class InstalledWithBoxes {
public:
    InstalledWithBoxes(const std::string& prefix, const std::string& configHome) {
        places_.layout = platform::Layout::Installed;
        places_.program = prefix + "/bin/";
        places_.data = prefix + "/share/pelmo/";
        places_.library = prefix + "/lib/pelmo/";
        platform::setInstallPlacesForTesting(&places_);
        ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        platform::setMessageBoxHook([this](const char* text, const char*, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
    }
    ~InstalledWithBoxes() {
        platform::setMessageBoxHook(nullptr);
        platform::setInstallPlacesForTesting(nullptr);
    }
    std::vector<std::string> boxes;

private:
    platform::InstallPlaces places_;
};

// What the player was shown, and whether the settings path came out empty: 0 when both are as they
// should be; a line on stderr says what was not.
int settingsPathWithoutAFolder(const std::string& blocked) {
    std::vector<std::string> boxes;
    bool empty = false;
    {
        InstalledWithBoxes install(blocked + "-inst", blocked + "/config");
        empty = userSettingsPath().empty() && userSettingsPath().empty();
        boxes = install.boxes;
    }
    const std::string said = boxes.empty() ? std::string() : squeezed(boxes[0]);
    const bool told = boxes.size() == 1 &&
                      said.find(squeezed("Pelmo cannot keep your settings, high scores or levels won:")) != std::string::npos &&
                      said.find(squeezed(blocked + ": a file stands where a folder belongs")) != std::string::npos;
    std::fprintf(stderr, "settings path %s; %zu box(es): %s\n", empty ? "empty" : "given", boxes.size(),
                 boxes.empty() ? "" : boxes[0].c_str());
    return empty && told ? 0 : 1;
}

// The settings path is worked out once a process: each case runs in a fresh one.
TEST_F(PlayerFilesUnkept, AnInstallWhoseSettingsFolderCannotBeMadeTellsThePlayerOnce) {
    const std::string blocked = (folder_ / "blocked").string();
    planted::writeAll(blocked, "a file where the config folder belongs");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(settingsPathWithoutAFolder(blocked)), ::testing::ExitedWithCode(0), "");
}

// A settings folder the player made read-only: the player is told the settings cannot be kept, and
// the settings and progress in it are still read, the file left as it was. 0 when so.
int settingsReadFromAReadOnlyFolder(const std::string& top) {
    InstalledWithBoxes install(top + "/inst", top + "/config");
    const std::string folder = platform::userFolder(platform::UserKind::Config);
    const std::string file = folder + "user.cfg";
    fs::create_directories(folder);
    { std::ofstream(file) << "Level=7\n"; }
    ::chmod(folder.c_str(), 0555);
    // Permissions bind everyone but root: the check runs as nobody there.
    if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)) return 2;
    const bool unkept = userSettingsPath().empty();
    ConfigStore store;
    store.create("Level", FixedString("0"), true);
    if (!userSettingsReadPath().empty()) store.load(userSettingsReadPath().c_str());
    const std::vector<std::string>& boxes = install.boxes;
    const bool told = boxes.size() == 1 && squeezed(boxes[0]).find(squeezed("Pelmo cannot keep your settings")) !=
                                               std::string::npos;
    std::fprintf(stderr, "settings path %s, read from \"%s\", Level %d, %zu box(es)\n", unkept ? "empty" : "given",
                 userSettingsReadPath().c_str(), store.getInt("Level"), boxes.size());
    return unkept && told && store.getInt("Level") == 7 ? 0 : 1;
}

TEST_F(PlayerFilesUnkept, AReadOnlySettingsFolderIsStillReadAndLeftAsItWas) {
    // Beneath the system's temporary folder, which everyone may pass through (the check may run as
    // nobody). The child runs this body again: it takes the parent's folder from the environment.
    constexpr const char* kGiven = "PELMO_TEST_READ_ONLY_TOP";
    std::string top;
    if (const char* given = std::getenv(kGiven)) {
        top = given;
    } else {
        char pattern[] = "/tmp/pelmo_read_only_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        top = pattern;
        ::chmod(top.c_str(), 0755);
        ::setenv(kGiven, top.c_str(), 1);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(settingsReadFromAReadOnlyFolder(top)), ::testing::ExitedWithCode(0), "");
    ::unsetenv(kGiven);
    std::string folder;
    for (const auto& e : fs::recursive_directory_iterator(top))
        if (e.path().filename() == "user.cfg") folder = e.path().parent_path().string();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(readFile(folder + "/user.cfg"), "Level=7\n") << "the file as it was";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "nothing written beside it";
    ::chmod(folder.c_str(), 0755);
    std::error_code ec;
    fs::remove_all(top, ec);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlayerFilesPlanted, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Installed" : "RunFolder";
                         });

}  // namespace
