// The start-up check of the game's data: every layout the resource lookup serves passes it, and
// the one error box names every pack that is there and damaged, or the main pack missing.
#include <dirent.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/GameData.h"
#include "files_test_support.h"
#include "platform/MessageBox.h"

namespace {

const std::vector<std::string> kNeeded = {"/game.cfg", "/sprites/cursor.spr"};

// The game's data as its packer would store it.
const std::vector<std::pair<std::string, std::string>> kWholeData = {{"Pelmo/game.cfg", "x"}, {"Pelmo/sprites/cursor.spr", "y"}};

std::string unwrapped(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out;
}

int openDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

class GameDataTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        platform::setMessageBoxHook([this](const char* text, const char*, UINT) {
            boxes_.emplace_back(text);
            return IDOK;
        });
    }
    void TearDown() override {
        platform::setMessageBoxHook(nullptr);
        ScratchFolderTest::TearDown();
    }
    std::vector<std::string> boxes_;
};

TEST_F(GameDataTest, TheGameStartsOnlyWithTheDataItNeedsAndEveryDamagedPackIsNamed) {
    const auto looseWhole = [](const std::string& folder) {
        writeFile(folder + "/game.cfg", "x");
        writeFile(folder + "/sprites/cursor.spr", "y");
    };
    const std::string missing = "The game's data pack \"Pelmo0.apk\" is missing. The game cannot run; please install it again.";
    const struct {
        const char* label;
        std::function<void()> lay;
        const char* box;  // null: the check passes; else the error box's whole text, unwrapped
    } cases[] = {
        {"first pack", [] { makePack("Pelmo0.apk", kWholeData); }, nullptr},
        {"the data in a later pack only", [] { makePack("Pelmo1.apk", kWholeData); }, nullptr},
        {"the data in the last pack only", [] { makePack("Pelmo31.apk", kWholeData); }, nullptr},
        {"the data split over two packs", [] {
             makePack("Pelmo0.apk", {kWholeData[0]});
             makePack("Pelmo4.apk", {kWholeData[1]});
         }, nullptr},
        {"numbered folder only", [&] { looseWhole("Pelmo3"); }, nullptr},
        {"numbered folder in another case", [&] { looseWhole("PELMO12"); }, nullptr},
        {"plain folder", [&] { looseWhole("pelmo"); }, nullptr},
        {"a pack made before packs carried checksums", [] {
             makePack("Pelmo0.apk", kWholeData);
             std::string bytes = readFile("Pelmo0.apk");
             bytes.replace(0, 8, std::string(8, '\0'));
             writeFile("Pelmo0.apk", bytes);
         }, nullptr},
        {"none", [] { writeFile("Pelmo", "the program"); }, missing.c_str()},
        {"an add-on pack beside no main pack", [] { makePack("Pelmo1.apk", {{"Pelmo/scripts/extra.asc", "x"}}); },
         missing.c_str()},
        {"a few loose files beside no main pack", [] { writeFile("pelmo/scripts/extra.asc", "x"); }, missing.c_str()},
        {"a folder numbered past the lookup's", [&] { looseWhole("Pelmo32"); }, missing.c_str()},
        {"a folder merely starting with the name", [&] { looseWhole("Pelmo_old"); }, missing.c_str()},
        {"only a damaged second pack", [] { writeFile("Pelmo1.apk", "PK"); },
         "The game's data pack \"Pelmo1.apk\" is damaged: truncated header. The game cannot run; please install it again."},
        {"a damaged main pack beside a whole add-on", [] {
             writeFile("Pelmo0.apk", "PK");
             makePack("Pelmo1.apk", kWholeData);
         }, "The game's data pack \"Pelmo0.apk\" is damaged: truncated header. The game cannot run; please install it again."},
        {"a damaged main pack beside a whole loose folder", [&] {
             looseWhole("pelmo");
             writeFile("Pelmo0.apk", "PK");
         }, "The game's data pack \"Pelmo0.apk\" is damaged: truncated header. The game cannot run; please install it again."},
        {"two damaged packs beside a whole one", [] {
             makePack("Pelmo0.apk", kWholeData);
             writeFile("Pelmo2.apk", "PK");
             makePack("Pelmo7.apk", kWholeData);
             std::string bytes = readFile("Pelmo7.apk");
             bytes[9] = 1;
             writeFile("Pelmo7.apk", bytes);
         }, "The game's data pack \"Pelmo2.apk\" is damaged: truncated header. The game's data pack \"Pelmo7.apk\" is "
            "damaged: entry count 258 larger than the file. The game cannot run; please install it again."},
        {"a folder where the main pack belongs", [&] {
             looseWhole("pelmo");
             std::filesystem::create_directory("Pelmo0.apk");
         }, "The game's data pack \"Pelmo0.apk\" is not a file. The game cannot run; please install it again."},
        {"a main pack that lacks what is needed", [] { makePack("Pelmo0.apk", {kWholeData[0]}); },
         "The game's data pack \"Pelmo0.apk\" lacks Pelmo/sprites/cursor.spr. The game cannot run; please install it again."},
    };
    for (const auto& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
        boxes_.clear();
        c.lay();
        EXPECT_EQ(checkGameData("Pelmo", kNeeded), c.box == nullptr) << c.label;
        if (!c.box) {
            EXPECT_TRUE(boxes_.empty()) << c.label;
            continue;
        }
        ASSERT_EQ(boxes_.size(), 1u) << c.label;
        EXPECT_EQ(unwrapped(boxes_[0]), c.box) << c.label;
    }
}

// The check lists the run folder and opens every pack there: it leaves no descriptor behind.
TEST_F(GameDataTest, TheCheckLeavesNothingOpen) {
    makePack("Pelmo0.apk", kWholeData);
    makePack("Pelmo1.apk", kWholeData);
    writeFile("pelmo3/game.cfg", "x");
    ASSERT_TRUE(checkGameData("Pelmo", kNeeded));
    const int before = openDescriptors();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(checkGameData("Pelmo", kNeeded));
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(GameDataTest, ADamagedEntryGetsTheMissingPacksBox) {
    reportDamagedDataPack("Pelmo0.apk", "entry Pelmo/levels/1.cfg does not match its CRC-32");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(unwrapped(boxes_[0]),
              "The game's data pack \"Pelmo0.apk\" is damaged: entry Pelmo/levels/1.cfg does not match its CRC-32. "
              "The game cannot run; please install it again.");
}

// The box's text comes in lines that fit a small screen: a desktop that does not wrap it would
// cut a long line at both edges.
TEST_F(GameDataTest, TheBoxTextIsWrappedToLinesThatFit) {
    reportDamagedDataPack("Pelmo0.apk",
                          "entry Pelmo/images/a_picture_with_a_rather_long_name_that_goes_on_and_on_and_on_for_ever.tga "
                          "does not match its CRC-32");
    ASSERT_EQ(boxes_.size(), 1u);
    size_t start = 0;
    int lines = 0;
    while (start <= boxes_[0].size()) {
        size_t end = boxes_[0].find('\n', start);
        if (end == std::string::npos) end = boxes_[0].size();
        EXPECT_LE(end - start, 68u) << boxes_[0].substr(start, end - start);
        ++lines;
        start = end + 1;
    }
    EXPECT_GE(lines, 3);
    const struct {
        const char* label;
        const char* text;
        size_t width;
        const char* wrapped;
    } cases[] = {
        {"fits", "a b c", 10, "a b c"},
        {"at a space", "aaaa bbbb cccc", 9, "aaaa bbbb\ncccc"},
        {"kept breaks", "aa\nbb cc", 5, "aa\nbb cc"},
        {"a long path after a slash", "x Pelmo/images/long.tga y", 12, "x\nPelmo/\nimages/\nlong.tga y"},
        {"a long word anywhere", "abcdefghij", 4, "abcd\nefgh\nij"},
    };
    for (const auto& c : cases) EXPECT_EQ(wrapForBox(c.text, c.width), c.wrapped) << c.label;
}

}  // namespace
