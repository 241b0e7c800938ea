// Loaders find their resources inside ".apk" packs written by the pack builder, through the same
// lookup as loose files, and still refuse names that climb out of the data folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "anim_support.h"
#include "engine/facade/EngineState.h"
#include "engine/anim/Anim.h"
#include "engine/scene/Image.h"
#include "engine/files/PackFile.h"
#include "scene_support.h"

namespace {

class PackedResources : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        char pattern[] = "packed_scratch_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        previous_ = std::filesystem::current_path();
        folder_ = std::filesystem::absolute(pattern);
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        SceneTest::TearDown();
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    std::filesystem::path previous_;
    std::filesystem::path folder_;
};

TEST_F(PackedResources, ImageAndAnimLoadFromInsideAPack) {
    const std::string inputs = PELMO_TEST_INPUTS;
    const std::vector<pack::Source> sources = {
        {"Pelmo/images/packed.tga", inputs + "/images/rgba32.tga"},
        {"Pelmo/anims/packed.anm", inputs + "/anims/bob.anm"},
    };
    std::string why;
    ASSERT_TRUE(pack::writePack("Pelmo0.apk", sources, why)) << why;
    e.state().files_.packs.unmountAll();
    e.state().files_.packs.mount("Pelmo");
    ASSERT_EQ(e.state().files_.packs.packCount(), 1);
    ASSERT_FALSE(std::filesystem::exists("Pelmo"));  // nothing loose to fall back on

    Image* img = e.loadImage("packed");
    ASSERT_EQ(e.imageGetWidth(img), 3);
    EXPECT_EQ(e.imageGetHeight(img), 2);
    ASSERT_NE(e.imageGetPixels(img), nullptr);
    EXPECT_EQ(img->pixels()[0], bgra(1, 2, 3, 4));
    EXPECT_EQ(img->pixels()[5], bgra(90, 100, 110, 120));

    Anim* anim = e.loadAnim("packed");
    EXPECT_TRUE(e.animGetLooping(anim));
    ASSERT_EQ(anim->trackCount(), 2);
    EXPECT_STREQ(anim->track(0).plugName, "posY");
    EXPECT_FLOAT_EQ(anim->length_, 2.0f);

    // The pack's own folder name gives no way back out of the data folder.
    DebugLines debug;
    Image* escaped = e.loadImage("../../Pelmo/images/packed");
    EXPECT_EQ(e.imageGetPixels(escaped), nullptr);
    Anim* escapedAnim = e.loadAnim("../../Pelmo/anims/packed");
    EXPECT_EQ(escapedAnim->trackCount(), 0);
    EXPECT_EQ(e.state().files_.packs.openCount(), 0);
}

}  // namespace
