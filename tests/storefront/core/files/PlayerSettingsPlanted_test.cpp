// The library's own settings files (the window-placement file Config.INI and the value store's two
// hives) with each planted case at their names, in the run folder (names beneath the library's
// folder) and in an install (the player's config folder, reached through a linked home): the file
// outside keeps every byte, the name takes the library's bytes, and a folder in the way is said.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/UserFolders.h"
#include "storefront/core/files/ConfigIni.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/core/files/PlayerFolders.h"
#include "storefront/core/os/RegistryValues.h"
#include "tests/PlantedCases.h"
#include "tests/storefront/LibraryLayouts.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kOutsideBytes = "outside, never to be written";

struct Writer {
    const char* name;  // beneath the folder the library keeps its settings in
    std::function<bool()> writeAndReadBack;
};

bool HiveTakes(RegistryHive hive) {
    if (!RegistryWriteDword(hive, "SOFTWARE\\Ombrisk\\9", "ChannelID", 31)) return false;
    RegistryValue value;
    return RegistryRead(hive, "SOFTWARE\\Ombrisk\\9", "ChannelID", value) && value.dword == 31;
}

const Writer kWriters[] = {
    {"Config.INI",
     [] {
         return SetIniInt(GetConfigIniPath(), "Catalogue", "Width", 640) &&
                GetIniInt(GetConfigIniPath(), "Catalogue", "Width", 0) == 640;
     }},
    {"Registry/CurrentUser.txt", [] { return HiveTakes(RegistryHive::CurrentUser); }},
    {"Registry/LocalMachine.txt", [] { return HiveTakes(RegistryHive::LocalMachine); }},
};

class PlayerSettingsPlanted : public LibraryLayouts {
protected:
    static void SetUpTestSuite() { MakeTree("player_settings_planted", "XDG_CONFIG_HOME", ".config"); }
};

TEST_P(PlayerSettingsPlanted, EveryPlantedCaseAtTheLibrarysSettingsIsReplacedNeverWrittenThroughAFullFolderStays) {
    if (installed()) ASSERT_FALSE(PlayerConfigFolder().empty());
    const std::string outside = root_ + "outside/file";
    for (const Writer& w : kWriters) {
        for (const planted::Plant p : planted::kAll) {
            SCOPED_TRACE(testing::Message() << w.name << ": " << planted::nameOf(p));
            planted::writeAll(outside, kOutsideBytes);
            const std::string disk = diskFor(w.name);
            fs::create_directories(fs::path(disk).parent_path());
            int socketFd = -1;
            ASSERT_TRUE(planted::plant(p, disk, outside, &socketFd));
            testing::internal::CaptureStderr();
            const bool written = w.writeAndReadBack();
            const std::string said = testing::internal::GetCapturedStderr();
            if (socketFd >= 0) ::close(socketFd);
            EXPECT_EQ(planted::readAll(outside), kOutsideBytes);
            if (p == planted::Plant::Folder) {
                // What the folder holds may be the player's: it stays whole and the setting is not
                // kept, as for a file that cannot be written; a line names the folder.
                EXPECT_FALSE(written);
                EXPECT_TRUE(planted::folderKept(disk));
                EXPECT_NE(said.find(planted::kFolderLeftLine), std::string::npos) << said;
            } else {
                EXPECT_TRUE(written);
                EXPECT_EQ(fs::symlink_status(disk).type(), fs::file_type::regular);
            }
            std::error_code ec;
            fs::remove_all(disk, ec);
        }
    }
}

// A link where the value store's folder belongs is never entered: nothing reaches the folder it
// leads to.
TEST_P(PlayerSettingsPlanted, ALinkAtTheValueStoresFolderIsNotEntered) {
    const std::string registry = fs::path(diskFor("Registry/x")).parent_path().string();
    fs::remove_all(registry);
    fs::create_directories(fs::path(registry).parent_path());
    fs::create_directories(root_ + "outside/dir");
    fs::create_directory_symlink(root_ + "outside/dir", registry);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RegistryWriteDword(RegistryHive::CurrentUser, "SOFTWARE\\Ombrisk\\9", "ChannelID", 31));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_empty(root_ + "outside/dir"));
    fs::remove(registry);
}

// In an install a link standing at the library's own folder beneath the game's config folder is
// never entered: the value is not stored, nothing reaches the folder the link leads to, and a line
// says why.
TEST_P(PlayerSettingsPlanted, ALinkAtTheLibrarysOwnFolderIsNeverFollowed) {
    if (!installed()) GTEST_SKIP() << "the run folder's store is beneath the library's own folder";
    ASSERT_FALSE(PlayerConfigFolder().empty());
    const fs::path own = fs::path(diskFor("x")).parent_path();
    const std::string elsewhere = root_ + "outside/libraryconfig";
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    fs::create_directories(own);
    fs::rename(own, own.string() + ".aside");
    fs::create_directory_symlink(elsewhere, own);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RegistryWriteDword(RegistryHive::CurrentUser, "SOFTWARE\\Ombrisk\\9", "ChannelID", 31));
    EXPECT_FALSE(SetIniInt(GetConfigIniPath(), "Catalogue", "Width", 640));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the settings were written through the link";
    EXPECT_NE(said.find("a symbolic link stands at"), std::string::npos) << said;
    fs::remove(own);
    fs::rename(own.string() + ".aside", own);
}

// The value store's folder: the run folder's is shared by every account that opens the catalogue
// (0755 as the umask leaves it), the player's own stays private.
TEST_P(PlayerSettingsPlanted, TheRunFoldersValueStoreFolderIsSharedAndThePlayersPrivate) {
    const std::string registry = fs::path(diskFor("Registry/x")).parent_path().string();
    std::error_code ec;
    fs::remove_all(registry, ec);
    const mode_t mask = ::umask(022);
    const bool stored = HiveTakes(RegistryHive::CurrentUser);
    ::umask(mask);
    EXPECT_TRUE(stored);
    struct stat st {};
    ASSERT_EQ(::lstat(registry.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, installed() ? 0700u : 0755u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlayerSettingsPlanted, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Installed" : "RunFolder";
                         });

}  // namespace
