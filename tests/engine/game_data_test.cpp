// The start-up check of the game's data: every layout the resource lookup serves passes it, a pack
// that does not mount is named on a line when the game can play without it, and the one error box
// names every such pack, or the main pack missing, when it cannot.
#include <dirent.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Reports.h"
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

// The lines the check writes when the game plays on without a pack.
std::vector<std::string> g_lines;
void captureLine(const char* line) {
    const std::string text = line;
    if (text.find("plays without it") != std::string::npos) g_lines.push_back(text.substr(0, text.find_last_not_of('\n') + 1));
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
        g_lines.clear();
        reports::setDebugSink(captureLine);
    }
    void TearDown() override {
        reports::setDebugSink(nullptr);
        platform::setMessageBoxHook(nullptr);
        ScratchFolderTest::TearDown();
    }
    std::vector<std::string> boxes_;
};

// Each case runs in an emptied folder: the check passes with exactly `lines` said (each refused
// pack on a line of its own), or fails with one box of the whole text `box`.
struct Layout {
    const char* label;
    std::function<void()> lay;
    const char* box;                 // null: the check passes; else the error box's whole text, unwrapped
    std::vector<std::string> lines;  // the lines naming packs the game plays without
};

void checkLayouts(const std::vector<Layout>& cases, std::vector<std::string>& boxes) {
    for (const Layout& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
        boxes.clear();
        g_lines.clear();
        c.lay();
        EXPECT_EQ(checkGameData("Pelmo", kNeeded), c.box == nullptr) << c.label;
        EXPECT_EQ(g_lines, c.lines) << c.label;
        if (!c.box) {
            EXPECT_TRUE(boxes.empty()) << c.label;
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << c.label;
        EXPECT_EQ(unwrapped(boxes[0]), c.box) << c.label;
    }
}

std::string boxNaming(const std::string& sentences) {
    return sentences + " The game cannot run; please install it again.";
}

std::string lineNaming(const std::string& pack, const std::string& why) {
    return "Pelmo: The game's data pack \"" + pack + "\" " + why + ". The game plays without it.";
}

TEST_F(GameDataTest, TheGameStartsOnlyWithTheDataItNeedsAndEveryDamagedPackIsNamed) {
    const auto looseWhole = [](const std::string& folder) {
        writeFile(folder + "/game.cfg", "x");
        writeFile(folder + "/sprites/cursor.spr", "y");
    };
    const std::string missing = boxNaming("The game's data pack \"Pelmo0.apk\" is missing.");
    const std::string mainDamaged = boxNaming("The game's data pack \"Pelmo0.apk\" is damaged: truncated header.");
    const std::string secondAndMain = boxNaming("The game's data pack \"Pelmo1.apk\" is damaged: truncated header. The "
                                                "game's data pack \"Pelmo0.apk\" is missing.");
    const std::string twoDamaged = boxNaming("The game's data pack \"Pelmo0.apk\" is damaged: truncated header. The "
                                             "game's data pack \"Pelmo7.apk\" is damaged: entry count 258 larger than "
                                             "the file.");
    const std::string between = boxNaming("The game's data pack \"Pelmo2.apk\" is not a file.");
    const std::string lacks = boxNaming("The game's data pack \"Pelmo0.apk\" lacks Pelmo/sprites/cursor.spr.");
    const std::string lacksFirst = boxNaming("The game's data pack \"Pelmo0.apk\" lacks Pelmo/game.cfg.");
    const auto damageCount = [](const std::string& pack) {
        std::string bytes = readFile(pack);
        bytes[9] = 1;
        writeFile(pack, bytes);
    };
    checkLayouts({
        {"first pack", [] { makePack("Pelmo0.apk", kWholeData); }, nullptr, {}},
        {"the data in a later pack only", [] { makePack("Pelmo1.apk", kWholeData); }, nullptr, {}},
        {"the data in the last pack only", [] { makePack("Pelmo31.apk", kWholeData); }, nullptr, {}},
        {"the data split over two packs", [] {
             makePack("Pelmo0.apk", {kWholeData[0]});
             makePack("Pelmo4.apk", {kWholeData[1]});
         }, nullptr, {}},
        {"numbered folder only", [&] { looseWhole("Pelmo3"); }, nullptr, {}},
        {"numbered folder in another case", [&] { looseWhole("PELMO12"); }, nullptr, {}},
        {"plain folder", [&] { looseWhole("pelmo"); }, nullptr, {}},
        {"a pack made before packs carried checksums", [] {
             makePack("Pelmo0.apk", kWholeData);
             std::string bytes = readFile("Pelmo0.apk");
             bytes.replace(0, 8, std::string(8, '\0'));
             writeFile("Pelmo0.apk", bytes);
         }, nullptr, {}},
        {"none", [] { writeFile("Pelmo", "the program"); }, missing.c_str(), {}},
        {"an add-on pack beside no main pack", [] { makePack("Pelmo1.apk", {{"Pelmo/scripts/extra.asc", "x"}}); },
         missing.c_str(), {}},
        {"a few loose files beside no main pack", [] { writeFile("pelmo/scripts/extra.asc", "x"); }, missing.c_str(), {}},
        {"a folder numbered past the lookup's", [&] { looseWhole("Pelmo32"); }, missing.c_str(), {}},
        {"a folder merely starting with the name", [&] { looseWhole("Pelmo_old"); }, missing.c_str(), {}},
        {"only a damaged second pack", [] { writeFile("Pelmo1.apk", "PK"); }, secondAndMain.c_str(), {}},
        {"a damaged main pack before the whole data in an add-on", [] {
             writeFile("Pelmo0.apk", "PK");
             makePack("Pelmo1.apk", kWholeData);
         }, mainDamaged.c_str(), {}},
        {"a damaged pack between the two that hold the data", [] {
             makePack("Pelmo0.apk", {kWholeData[0]});
             std::filesystem::create_directory("Pelmo2.apk");
             makePack("Pelmo4.apk", {kWholeData[1]});
         }, between.c_str(), {}},
        {"every damaged pack named once the game cannot run", [&] {
             writeFile("Pelmo0.apk", "PK");
             makePack("Pelmo5.apk", kWholeData);
             makePack("Pelmo7.apk", kWholeData);
             damageCount("Pelmo7.apk");
         }, twoDamaged.c_str(), {}},
        {"a main pack that lacks what is needed", [] { makePack("Pelmo0.apk", {kWholeData[0]}); }, lacks.c_str(), {}},
        // The box names the first thing lacking in the order the game needs it.
        {"a main pack that lacks all that is needed", [] { makePack("Pelmo0.apk", {{"Pelmo/other.txt", "z"}}); },
         lacksFirst.c_str(), {}},
        {"two damaged add-ons after the whole main pack", [&] {
             makePack("Pelmo0.apk", kWholeData);
             writeFile("Pelmo2.apk", "PK");
             makePack("Pelmo7.apk", kWholeData);
             damageCount("Pelmo7.apk");
         }, nullptr,
         {lineNaming("Pelmo2.apk", "is damaged: truncated header"),
          lineNaming("Pelmo7.apk", "is damaged: entry count 258 larger than the file")}},
        // Loose folders come before every pack, so a damaged pack takes nothing from them.
        {"a damaged main pack beside a whole loose folder", [&] {
             looseWhole("pelmo");
             writeFile("Pelmo0.apk", "PK");
         }, nullptr, {lineNaming("Pelmo0.apk", "is damaged: truncated header")}},
        {"a folder where the main pack belongs beside a whole loose folder", [&] {
             looseWhole("pelmo");
             std::filesystem::create_directory("Pelmo0.apk");
         }, nullptr, {lineNaming("Pelmo0.apk", "is not a file")}},
    }, boxes_);
}

// Every kind of damage an add-on pack meets in a player's folder: beside the whole main pack the
// game plays on and names it; where the game's data would be read from, the same damage refuses
// the start with the box naming it.
TEST_F(GameDataTest, EachKindOfDamagedPackIsNamedAndRefusedOnlyWhereTheGamesDataLives) {
    const struct {
        const char* kind;
        std::function<void(const std::string&)> make;
        std::string why;
    } kinds[] = {
        {"an empty file", [](const std::string& pack) { writeFile(pack, ""); }, "is damaged: truncated header"},
        {"a folder", [](const std::string& pack) { std::filesystem::create_directory(pack); }, "is not a file"},
        {"a named pipe", [](const std::string& pack) { ASSERT_EQ(::mkfifo(pack.c_str(), 0644), 0); }, "is not a file"},
        {"a cut copy", [](const std::string& pack) {
             makePack(pack, kWholeData);
             const std::string bytes = readFile(pack);
             writeFile(pack, bytes.substr(0, bytes.size() - 1));
         }, "is damaged: entry Pelmo/sprites/cursor.spr lies past the end of the file"},
        {"a copy with a damaged directory", [](const std::string& pack) {
             makePack(pack, kWholeData);
             std::string bytes = readFile(pack);
             bytes[12] = 'Q';
             writeFile(pack, bytes);
         }, "is damaged: directory does not match its CRC-32"},
    };
    for (const auto& k : kinds) {
        const std::string atMain = boxNaming("The game's data pack \"Pelmo0.apk\" " + k.why + ".");
        checkLayouts({
            {k.kind, [&] {
                 makePack("Pelmo0.apk", kWholeData);
                 k.make("Pelmo3.apk");
             }, nullptr, {lineNaming("Pelmo3.apk", k.why)}},
            {k.kind, [&] { k.make("Pelmo0.apk"); }, atMain.c_str(), {}},
            {k.kind, [&] {
                 k.make("Pelmo0.apk");
                 makePack("Pelmo3.apk", kWholeData);
             }, atMain.c_str(), {}},
        }, boxes_);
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
