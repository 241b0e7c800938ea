// The file-backed value store: the two-hive rules, the type check, the install folders and the
// channel lookup, over a temporary data root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files/UserFolders.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/core/os/RegistryValues.h"
#include "tests/FifoOpenWatch.h"

namespace {

class RegistryValues : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = DataRoot();
        char pattern[] = "registry_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::filesystem::absolute(pattern).string();
        DataRoot() = folder_.c_str();
    }
    void TearDown() override {
        DataRoot() = previous_;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    void WriteHive(RegistryHive hive, const char* text) {
        const std::string path = RegistryHiveFile(hive).c_str();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    }
    CRefString previous_;
    std::string folder_;
};

}  // namespace

TEST_F(RegistryValues, TwoHiveReadRules) {
    WriteHive(RegistryHive::CurrentUser,
              "SOFTWARE\\Ombrisk\\7\tUserOnly\tdword\t5\n"
              "SOFTWARE\\Ombrisk\\7\tBoth\tdword\t1\n"
              "SOFTWARE\\Ombrisk\\7\tText\tstring\t12\n"
              "damaged line without fields\n"
              "SOFTWARE\\Ombrisk\\7\tBad\tdword\t12abc\n");
    WriteHive(RegistryHive::LocalMachine, "software\\ombrisk\\7\tBOTH\tdword\t0x10\n");
    struct Case {
        const char* name;
        const char* value;
        uint32_t expected;
        bool found;
    };
    const Case cases[] = {
        {"only in the current user's hive", "UserOnly", 5, true},
        {"in both: the machine's wins", "Both", 16, true},
        {"a text is not a word", "Text", 0, false},
        {"a damaged word", "Bad", 0, false},
        {"missing", "Nothing", 0, false},
    };
    for (const Case& c : cases) {
        bool found = !c.found;
        EXPECT_EQ(RegReadDword("SOFTWARE\\Ombrisk\\7", c.value, &found), c.expected) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
    EXPECT_EQ(RegReadDword("SOFTWARE\\Ombrisk\\7", "UserOnly", nullptr), 5u);
}

// A pipe at a hive's name is no hive: read as empty, never opened (a plain open would wait for a
// writer for ever).
TEST_F(RegistryValues, APipeAtAHivesNameIsNeverOpened) {
    const std::string path = RegistryHiveFile(RegistryHive::CurrentUser).c_str();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FifoOpenWatch pipe(path);
    ASSERT_TRUE(pipe.Made());
    bool found = true;
    EXPECT_EQ(RegReadDword("SOFTWARE\\Ombrisk\\7", "UserOnly", &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_FALSE(pipe.StopAndAskOpened());
}

TEST_F(RegistryValues, WritesGoToTheMachineElseTheUser) {
    ASSERT_TRUE(RegWriteDword("SOFTWARE\\Ombrisk\\3", "ChannelID", 42));
    RegistryValue value;
    ASSERT_TRUE(RegistryRead(RegistryHive::LocalMachine, "software\\OMBRISK\\3", "channelid", value));
    EXPECT_EQ(value.dword, 42u);
    EXPECT_EQ(CheckChannelKey(3, 9), 42u);
    EXPECT_EQ(CheckChannelKey(4, 9), 9u);
    // Rewriting replaces the value and keeps the others.
    ASSERT_TRUE(RegWriteDword("SOFTWARE\\Ombrisk\\3", "Other", 1));
    ASSERT_TRUE(RegWriteDword("SOFTWARE\\Ombrisk\\3", "ChannelID", 43));
    EXPECT_EQ(CheckChannelKey(3, 9), 43u);
    EXPECT_EQ(RegReadDword("SOFTWARE\\Ombrisk\\3", "Other", nullptr), 1u);

    // Without write access to the machine's hive the value goes to the current user's.
    ASSERT_EQ(chmod(RegistryHiveFile(RegistryHive::LocalMachine).c_str(), 0444), 0);
    ASSERT_TRUE(RegWriteDword("SOFTWARE\\Ombrisk\\5", "ChannelID", 7));
    EXPECT_FALSE(RegistryRead(RegistryHive::LocalMachine, "SOFTWARE\\Ombrisk\\5", "ChannelID", value));
    ASSERT_TRUE(RegistryRead(RegistryHive::CurrentUser, "SOFTWARE\\Ombrisk\\5", "ChannelID", value));
    EXPECT_EQ(value.dword, 7u);
    EXPECT_FALSE(RegistryWriteString(RegistryHive::CurrentUser, "K", "N", "two\nlines"));
}

// Waits for the worker without a time bound of its own: only a worker that never ends fails.
bool WriteBehindEnds() {
    for (int i = 0; i < 600000 && IsRegistryWriteBehindRunning(); ++i) usleep(100);
    return !IsRegistryWriteBehindRunning();
}

TEST_F(RegistryValues, WritesBehindAreReadBackAtOnceAndReachTheDiskInOrder) {
    const char* key = "SOFTWARE\\Ombrisk\\3";
    for (uint32_t v = 1; v <= 20; ++v) {
        RegWriteDwordBehind(key, "Told", v);
        RegWriteDwordBehind(key, "Other", 100 + v);
        bool found = false;
        // Whether or not the worker has written it yet, this process reads its latest value.
        EXPECT_EQ(RegReadDword(key, "told", &found), v);
        EXPECT_TRUE(found);
    }
    ASSERT_TRUE(WriteBehindEnds());
    RegistryValue value;
    ASSERT_TRUE(RegistryRead(RegistryHive::LocalMachine, key, "Told", value));
    EXPECT_EQ(value.dword, 20u) << "the last write is the one kept";
    ASSERT_TRUE(RegistryRead(RegistryHive::LocalMachine, key, "Other", value));
    EXPECT_EQ(value.dword, 120u);

    // Without write access to the machine's hive the value goes to the current user's, as
    // RegWriteDword's does; a name RegWriteDword refuses is dropped and never read back.
    ASSERT_EQ(chmod(RegistryHiveFile(RegistryHive::LocalMachine).c_str(), 0444), 0);
    RegWriteDwordBehind(key, "Told", 21);
    RegWriteDwordBehind(key, "Two\tfields", 5);
    bool found = true;
    EXPECT_EQ(RegReadDword(key, "Two\tfields", &found), 0u);
    EXPECT_FALSE(found);
    // A plain write made meanwhile lands after them, never under an older one.
    const bool behind = IsRegistryWriteBehindRunning();
    ASSERT_TRUE(RegWriteDword(key, "Other", 200));
    EXPECT_EQ(RegReadDword(key, "Other", nullptr), 200u);
    ASSERT_TRUE(WriteBehindEnds());
    ASSERT_TRUE(RegistryRead(RegistryHive::CurrentUser, key, "Other", value));
    EXPECT_EQ(value.dword, 200u) << (behind ? "joined the writes behind" : "written at once");
    ASSERT_TRUE(RegistryRead(RegistryHive::CurrentUser, key, "Told", value));
    EXPECT_EQ(value.dword, 21u);
    // Both hives hold it now: the machine's older value wins the read, as for any value.
    EXPECT_EQ(RegReadDword(key, "Told", nullptr), 20u);
}

TEST_F(RegistryValues, KeysAndFolders) {
    EXPECT_STREQ(GetProductRegistryKey().c_str(), "SOFTWARE\\Ombrisk\\");
    EXPECT_STREQ(GetGameRegistryKey(1234).c_str(), "SOFTWARE\\Ombrisk\\1234");
    const std::string fallback = folder_ + "/Program Files";
    EXPECT_EQ(std::string(GetProgramFilesFolder().c_str()), fallback);
    ASSERT_TRUE(RegistryWriteString(RegistryHive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                    "ProgramFilesDir", ""));
    EXPECT_EQ(std::string(GetInstallFolder().c_str()), fallback + "\\Ombrisk") << "an empty value falls back";
    ASSERT_TRUE(RegistryWriteString(RegistryHive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                    "ProgramFilesDir", "/shared/Programs"));
    EXPECT_STREQ(GetProgramFilesFolder().c_str(), "/shared/Programs");
    EXPECT_STREQ(GetKelvaneFolder().c_str(), "/shared/Programs\\Ombrisk\\Kelvane");
    EXPECT_STREQ(GetChannelFolder(0).c_str(), "/shared/Programs\\Ombrisk\\Channels\\0");
}

// In an install the shared folder is the library's alone: below the player's data folder, named by
// the library whatever the game names its own folders, so every game that loads the library meets
// the same one.
TEST_F(RegistryValues, AnInstallsSharedFolderIsTheLibrarysWhicheverGameRuns) {
    platform::InstallPlaces places;
    places.layout = platform::Layout::Installed;
    places.program = folder_ + "/inst/bin/";
    places.data = folder_ + "/inst/share/game/";
    places.library = folder_ + "/inst/lib/game/";
    platform::setInstallPlacesForTesting(&places);
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const std::string saved = savedData ? savedData : "";
    const char* savedNameText = std::getenv(platform::kFolderNameVariable);
    const std::string savedName = savedNameText ? savedNameText : "";
    ::setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    // The value store of an install lies in the player's config folder, found once a run: one that
    // outlives this test.
    const char* savedConfigText = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = savedConfigText ? savedConfigText : "";
    ::setenv("XDG_CONFIG_HOME", (std::filesystem::current_path() / "registry-install-config").c_str(), 1);
    for (const char* game : {"pelmo", "othergame"}) {
        platform::setFolderName(game);
        EXPECT_EQ(std::string(GetInstallFolder().c_str()), folder_ + "/data\\Ombrisk") << game;
        EXPECT_EQ(std::string(GetKelvaneFolder().c_str()), folder_ + "/data\\Ombrisk\\Kelvane") << game;
    }
    platform::setInstallPlacesForTesting(nullptr);
    if (savedData) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    if (savedConfigText) ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    if (savedNameText) ::setenv(platform::kFolderNameVariable, savedName.c_str(), 1);
    else ::unsetenv(platform::kFolderNameVariable);
}
