// Lock-respecting removal: a tree is removed whole, a held file and the folders holding it stay,
// nothing is reached through a link, and nothing outside the folder asked for is ever touched.
// Every removal runs confined to the scratch folder (tests/ConfinedRun.h).
#include "platform/HeldFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/ConfinedRun.h"
#include "tests/ScratchFolderTest.h"

namespace fs = std::filesystem;

namespace {

class HeldFilesTest : public ScratchFolderTest {
protected:
    // Every path below the scratch folder, relative, sorted.
    std::vector<std::string> tree() const {
        std::vector<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(root_))
            all.push_back(e.path().lexically_relative(root_).generic_string());
        std::sort(all.begin(), all.end());
        return all;
    }
    // Removes `rel` (as the confined root sees it) in a confined child; its answer, -1 when it
    // cannot be confined, or kHarmSeen as soon as one of `mustStay` (below the scratch folder) is
    // gone while it runs.
    int removeConfined(const std::string& rel, bool (*remove)(const std::string&),
                       const std::vector<std::string>& mustStay = {}) const {
        const int code = runConfined(root_.string(), [&] { return remove(rel) ? 1 : 0; }, [&] {
            for (const std::string& path : mustStay)
                if (!fs::exists(fs::symlink_status(at(path)))) return false;
            return true;
        });
        if (code == kNotConfined) return -1;
        return code;
    }
};

// The planted tree: what the remover is given, and beside it what must stay.
void plantTree(const std::function<void(const std::string&, const std::string&)>& plant) {
    plant("outside/kept.txt", "not the remover's");
    plant("outside/deeper/kept.bin", "nor this");
    plant("top.txt", "beside the folder");
    plant("victim/a.txt", "a");
    plant("victim/sub/b.txt", "b");
    plant("victim/sub/deeper/c.txt", "c");
    plant("victim/.hidden", "h");
    plant("victim/..dots", "d");
}

TEST_F(HeldFilesTest, RemovingAFolderTouchesNothingOutsideIt) {
    plantTree([this](const std::string& rel, const std::string& text) { plant(rel, text); });
    fs::create_directory_symlink(at("outside"), at("victim/link_to_outside"));
    fs::create_directory_symlink("..", at("victim/sub/link_up"));
    const std::vector<std::string> outsideBefore = {"outside", "outside/deeper", "outside/deeper/kept.bin",
                                                    "outside/kept.txt", "top.txt"};
    const int removed = removeConfined("victim", &platform::removeUnlessHeld, outsideBefore);
    if (removed < 0) GTEST_SKIP() << "no way to confine a child to its folder here";
    ASSERT_NE(removed, kHarmSeen) << "the remover deleted files outside the folder it was given";
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(tree(), outsideBefore);
    std::ifstream kept(at("outside/kept.txt"));
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "not the remover's");
}

// Given a path with ".." in it, the remover goes where the path says and no further: a folder
// reached that way is removed with its contents only.
TEST_F(HeldFilesTest, APathThroughDotDotReachesOnlyItsFolder) {
    plantTree([this](const std::string& rel, const std::string& text) { plant(rel, text); });
    const std::vector<std::string> outside = {"outside", "outside/deeper", "outside/deeper/kept.bin", "outside/kept.txt",
                                              "top.txt"};
    const int removed = removeConfined("outside/../victim", &platform::removeUnlessHeld, outside);
    if (removed < 0) GTEST_SKIP() << "no way to confine a child to its folder here";
    ASSERT_NE(removed, kHarmSeen) << "the remover deleted files outside the folder it was given";
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(tree(), (std::vector<std::string>{"outside", "outside/deeper", "outside/deeper/kept.bin",
                                                "outside/kept.txt", "top.txt"}));
}

// A file a running transfer holds stays, and with it the folders above it; the rest goes.
TEST_F(HeldFilesTest, AHeldFileAndItsFoldersStay) {
    plant("outside/kept.txt");
    plant("victim/free.txt");
    plant("victim/sub/held.txt");
    plant("victim/other/free.txt");
    const int fd = ::open(at("victim/sub/held.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const int removed = removeConfined("victim", &platform::removeUnlessHeld, {"outside/kept.txt"});
    ::close(fd);
    if (removed < 0) GTEST_SKIP() << "no way to confine a child to its folder here";
    ASSERT_NE(removed, kHarmSeen) << "the remover deleted files outside the folder it was given";
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(tree(), (std::vector<std::string>{"outside", "outside/kept.txt", "victim", "victim/sub", "victim/sub/held.txt"}));
}

TEST_F(HeldFilesTest, AFileIsDeletedUnlessLockedAndNeverThroughALink) {
    plant("free.txt");
    plant("held.txt");
    plant("outside/target.txt", "kept");
    fs::create_symlink("outside/target.txt", at("link.txt"));
    const int fd = ::open(at("held.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const struct {
        const char* path;
        int answer;
    } cases[] = {{"free.txt", 1}, {"held.txt", 0}, {"link.txt", 0}, {"outside", 0}, {"missing.txt", 0}};
    for (const auto& c : cases) {
        const int answer = removeConfined(c.path, &platform::deleteFileUnlessLocked, {"outside/target.txt"});
        if (answer < 0) GTEST_SKIP() << "no way to confine a child to its folder here";
        ASSERT_NE(answer, kHarmSeen) << c.path << ": a file outside was deleted";
        EXPECT_EQ(answer, c.answer) << c.path;
    }
    ::close(fd);
    EXPECT_EQ(tree(), (std::vector<std::string>{"held.txt", "link.txt", "outside", "outside/target.txt"}));
}

}  // namespace
