// Config stores through the facade (create, level files from folders and packs, plain files,
// release), the cursor loaded as a sprite, and stop showing a cursor that was hidden twice.
#include <gtest/gtest.h>

#include "engine/console/console_support.h"
#include "engine/facade/EngineState.h"
#include "engine/scene/Sprite.h"
#include "engine/settings/ConfigStore.h"
#include "platform/Window.h"

namespace {

class ConfigOpsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        startEngine(false);
    }
};

TEST_F(ConfigOpsTest, CreateAnswersANamedStore) {
    ConfigStore* a = e().createConfig();
    ConfigStore* b = e().createConfig();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->getName(), "config");
    EXPECT_STRNE(b->getName(), "config");
    EXPECT_EQ(e().nodeGetType(a), kTypeConfigStore);
    EXPECT_EQ(e().sceneGetNodeCount(), 2);
    e().releaseConfig(a);
    EXPECT_EQ(e().sceneGetNodeCount(), 1);
    EXPECT_EQ(e().findNode("config"), nullptr);
    e().releaseConfig(a);  // a second release of the same store changes nothing
    EXPECT_EQ(e().sceneGetNodeCount(), 1);
}

TEST_F(ConfigOpsTest, LevelFilesFromTheFolderAndFromPacks) {
    struct Case {
        const char* name;
        const char* level;
        int gems;
    } cases[] = {
        {"loose file", "map1", 12},
        {"packed file", "map2", 7},
        {"missing file", "map9", 0},
        {"climbing out", "../../secret", 0},
    };
    writeFile("Pelmo/configs/map1.cfg", "gems=12\n");
    writeFile("secret.cfg", "gems=99\n");
    makePack("Pelmo0.apk", {{"Pelmo/configs/map2.cfg", "gems=7\n"}});
    e().state().files_.packs.mount("Pelmo");
    for (const Case& c : cases) {
        ConfigStore* store = e().loadConfig(c.level);
        ASSERT_NE(store, nullptr) << c.name;
        EXPECT_EQ(e().configGetInt(store, "gems"), c.gems) << c.name;
        EXPECT_EQ(e().nodeGetType(store), kTypeConfigStore) << c.name;
        e().releaseConfig(store);
    }
    EXPECT_EQ(e().sceneGetNodeCount(), 0);
}

TEST_F(ConfigOpsTest, PlainFileJoinedWithItsFolder) {
    writeFile("saves/slot.cfg", "score=31\n");
    ConfigStore* store = e().loadConfigFile("saves", "slot.cfg");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(e().configGetInt(store, "score"), 31);
    ConfigStore* none = e().loadConfigFile("saves", "none.cfg");
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(e().configGetBool(none, "score"));
}

TEST_F(ConfigOpsTest, CursorIsASpriteDrawnOnlyAsTheCursor) {
    Sprite* cursor = e().loadCursor("arrow");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(e().getCursor(), cursor);
    EXPECT_EQ(e().shapeGetVisible(cursor), 0.0f);
    EXPECT_EQ(e().nodeGetType(cursor), kTypeSprite);
}

TEST_F(ConfigOpsTest, StopShowsACursorHiddenTwice) {
    const int before = ShowCursor(false) + 1;
    while (ShowCursor(false) >= -2) {
    }
    e().stop();
    // Visible means a display count of 0 or more: one more hide takes it no lower than 0.
    int count = ShowCursor(false);
    EXPECT_GE(count, 0);
    // The display count is the backend's, shared by every test of the run.
    while (count < before) count = ShowCursor(true);
    while (count > before) count = ShowCursor(false);
}

}  // namespace
