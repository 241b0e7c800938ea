// The path resolver: either separator, components matched without regard to case, folders
// preferred for the components in the middle, and the containment check.
#include "platform/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class PathResolver : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::absolute("path_fixture");
        fs::remove_all(root_);
        fs::create_directories(root_ / "Data" / "Sub");
        std::ofstream(root_ / "Data" / "Sub" / "File.TXT") << "x";
        // A file and a folder whose names differ only in case.
        std::ofstream(root_ / "pelmo") << "program";
        fs::create_directories(root_ / "Pelmo");
        std::ofstream(root_ / "Pelmo" / "game.cfg") << "k = v\n";
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string at(const char* rel) const { return root_.string() + "/" + rel; }

    fs::path root_;
};

TEST_F(PathResolver, MatchesComponentsWithoutCase) {
    struct Case {
        const char* asked;
        const char* found;
    } cases[] = {
        {"data/sub/file.txt", "Data/Sub/File.TXT"},
        {"DATA\\SUB\\FILE.txt", "Data/Sub/File.TXT"},
        {"Data/Sub/File.TXT", "Data/Sub/File.TXT"},
        // Missing components stay as given so a new file lands where it was asked for.
        {"data/sub/new.txt", "Data/Sub/new.txt"},
        {"data/Missing/x.bin", "Data/Missing/x.bin"},
        // The middle component is a folder: the folder wins over the file of the same name.
        {"PELMO/GAME.CFG", "Pelmo/game.cfg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::resolvePath(at(c.asked)), at(c.found)) << c.asked;
}

TEST_F(PathResolver, ExistenceFollowsResolution) {
    EXPECT_TRUE(platform::pathExists(at("data\\SUB\\file.txt")));
    EXPECT_FALSE(platform::pathExists(at("data/sub/none.txt")));
}

TEST(PathSlashes, OnlyTheSeparatorChanges) {
    EXPECT_EQ(platform::toSlashes("a\\B\\c.TXT"), "a/B/c.TXT");
    EXPECT_EQ(platform::toSlashes(""), "");
}

TEST(PathContainment, FoldsDotsBeforeJudging) {
    struct Case {
        const char* path;
        bool inside;
    } cases[] = {
        {"a/b.txt", true},
        {"a/../b.txt", true},
        {"./a/./b", true},
        {"../b.txt", false},
        {"a/../../b.txt", false},
        {"a\\..\\..\\b.txt", false},
        {"/etc/passwd", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::staysInside("/base/folder", c.path), c.inside) << c.path;
}

}  // namespace
