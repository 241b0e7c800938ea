// A small scene of text in two fonts, an animated sprite and an instance, drawn over several
// frames and compared with reference pictures (PELMO_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/text/Font.h"
#include "engine/scene/Image.h"
#include "engine/scene/Instance.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "scene_support.h"

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;

// An uncompressed 32-bit TGA of the frame, rows bottom first.
std::vector<uint8_t> tgaOf(const uint32_t* pixels) {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = kWidth & 0xFF;
    out[13] = kWidth >> 8;
    out[14] = kHeight & 0xFF;
    out[15] = kHeight >> 8;
    out[16] = 32;
    out[17] = 8;
    for (int y = kHeight - 1; y >= 0; --y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = pixels[y * kWidth + x];
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(p >> (8 * b)));
        }
    return out;
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

class SceneCapture : public SceneTest {};

TEST_F(SceneCapture, TextsAnAnimatedSpriteAndAnInstanceMatchTheirReferences) {
    setDisplay(kWidth, kHeight);
    Text* small = e.createText();
    e.textSetFont(small, e.loadFont("glyphs"));
    e.textSetText(small, u"AB\nBA");
    e.shapeSetPosX(small, 30.0f);
    e.shapeSetPosY(small, 1.0f);
    e.textSetJustify(small, Text::kRight);
    Text* tall = e.loadText("title");  // centred "ABBA" in the small font at (10, 20)
    e.textSetFont(tall, e.loadFont("tall"));
    e.shapeSetPosY(tall, 14.0f);
    Sprite* mover = e.loadSprite("glyphs");
    e.shapeSetPosY(mover, 6.0f);
    e.nodePlayAnim(mover, e.loadAnim("slide"));
    Instance* copy = e.createInstance();
    e.instanceAddShape(copy, mover);
    e.shapeSetPosY(copy, 3.0f);
    e.shapeSetPosX(copy, 1.0f);

    const bool update = std::getenv("PELMO_UPDATE_GOLDEN") && std::getenv("PELMO_UPDATE_GOLDEN")[0] == '1';
    for (int frame = 0; frame < 3; ++frame) {
        e.frameDelta_ = 0.15f;
        e.advanceAnimations();
        e.reportAnimEvents();
        fill(0);
        e.drawList_.reset();
        e.concatenate();
        e.drawDrawList();
        const std::vector<uint8_t> drawn = tgaOf(e.frameBuffer_);
        const std::string path =
            std::string(PELMO_TEST_INPUTS) + "/golden/anim_scene_" + std::to_string(frame) + ".tga";
        if (update) {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr) << path;
            std::fwrite(drawn.data(), 1, drawn.size(), f);
            std::fclose(f);
        }
        const std::vector<uint8_t> want = readAll(path);
        TgaImage ref;
        ASSERT_TRUE(readTga(want.data(), want.size(), "reference", ref)) << path;
        ASSERT_EQ(ref.width, kWidth);
        ASSERT_EQ(ref.height, kHeight);
        int differ = 0;
        for (int i = 0; i < kWidth * kHeight; ++i)
            if (ref.block->pixels[i] != e.frameBuffer_[i] && differ++ < 5)
                ADD_FAILURE() << "frame " << frame << " pixel " << i % kWidth << "," << i / kWidth << std::hex
                              << " drawn 0x" << e.frameBuffer_[i] << " reference 0x" << ref.block->pixels[i];
        EXPECT_EQ(differ, 0) << "frame " << frame;
    }
}

}  // namespace
