// The start-up check of the game's data: every layout the resource lookup serves passes it, and
// the one error box names the pack that is missing or damaged.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/GameData.h"
#include "files_test_support.h"
#include "platform/MessageBox.h"

namespace {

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

TEST_F(GameDataTest, EveryLayoutTheLookupServesPasses) {
    const struct {
        const char* label;
        std::function<void()> lay;
        bool passes;
        const char* box;  // the error box's start when it fails
    } cases[] = {
        {"first pack", [] { makePack("Pelmo0.apk", {{"Pelmo/game.cfg", "x"}}); }, true, nullptr},
        {"second pack only", [] { makePack("Pelmo1.apk", {{"Pelmo/game.cfg", "x"}}); }, true, nullptr},
        {"last pack only", [] { makePack("Pelmo31.apk", {{"Pelmo/game.cfg", "x"}}); }, true, nullptr},
        {"numbered folder only", [] { writeFile("Pelmo3/game.cfg", "x"); }, true, nullptr},
        {"numbered folder in another case", [] { writeFile("PELMO12/game.cfg", "x"); }, true, nullptr},
        {"plain folder", [] { writeFile("pelmo/game.cfg", "x"); }, true, nullptr},
        {"none", [] { writeFile("Pelmo", "the program"); }, false, "The game's data pack \"Pelmo0.apk\" is missing."},
        {"a folder numbered past the lookup's", [] { writeFile("Pelmo32/game.cfg", "x"); }, false,
         "The game's data pack \"Pelmo0.apk\" is missing."},
        {"a folder merely starting with the name", [] { writeFile("Pelmo_old/game.cfg", "x"); }, false,
         "The game's data pack \"Pelmo0.apk\" is missing."},
        {"only a damaged second pack", [] { writeFile("Pelmo1.apk", "PK"); }, false,
         "The game's data pack \"Pelmo1.apk\" is damaged: truncated header."},
    };
    for (const auto& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
        boxes_.clear();
        c.lay();
        EXPECT_EQ(checkGameData("Pelmo"), c.passes) << c.label;
        if (c.passes) {
            EXPECT_TRUE(boxes_.empty()) << c.label;
            continue;
        }
        ASSERT_EQ(boxes_.size(), 1u) << c.label;
        EXPECT_EQ(boxes_[0].rfind(c.box, 0), 0u) << c.label << ": " << boxes_[0];
    }
}

TEST_F(GameDataTest, ADamagedEntryGetsTheMissingPacksBox) {
    reportDamagedDataPack("Pelmo0.apk", "entry Pelmo/levels/1.cfg does not match its CRC-32");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0],
              "The game's data pack \"Pelmo0.apk\" is damaged: entry Pelmo/levels/1.cfg does not match its CRC-32. "
              "The game cannot run; please install it again.");
}

}  // namespace
