// The ".spr" sprite and ".atx" text readers on arbitrary bytes (the first byte picks which), each
// loaded through the engine's resource lookup like game data and drawn into a small frame: any
// position, scale, angle, colour, blend word, frame list or font name must load and draw safely.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"
#include "engine/facade/EngineState.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "platform/Backends.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/FuzzGuards.h"

namespace {

constexpr int kFrameSide = 16;

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// An engine with the raster routines, a 16 x 16 frame and a data folder in a scratch folder of
// the run's own, holding a few real images and a font so that names in the inputs can find them.
Engine& SceneEngine() {
    static Engine* made = [] {
        (void)fuzzguard::EnterScratchFolder("spr_atx_fuzz");
        namespace fs = std::filesystem;
        for (const char* sub : {"Pelmo/sprites", "Pelmo/text", "Pelmo/images", "Pelmo/fonts"})
            fs::create_directories(sub);
        const fs::path inputs = PELMO_ENGINE_TEST_INPUTS;
        std::error_code ec;
        for (const char* image : {"rgb24.tga", "rgba32.tga", "glyphs.tga"})
            fs::copy_file(inputs / "images" / image, fs::path("Pelmo/images") / image, ec);
        fs::copy_file(inputs / "fonts" / "glyphs.fnt", "Pelmo/fonts/glyphs.fnt", ec);
        platform::startBackend("headless");
        platform::setMessageBoxHook([](const char*, const char*, UINT) { return IDOK; });
        auto* e = new Engine();
        setEngine(e);
        e->state().files_.packs.mount("Pelmo");
        e->state().displayWidth_ = kFrameSide;
        e->state().displayHeight_ = kFrameSide;
        e->state().frameBuffer_ = static_cast<uint32_t*>(std::calloc(kFrameSide * kFrameSide, 4));
        e->services().registerRasterRoutines(*e);
        e->state().startupRoot_ = e->services().createRootShape(*e);
        e->state().currentRoot_ = e->state().startupRoot_;
        return e;
    }();
    return *made;
}

void DrawScene(Engine& e) {
    e.state().drawList_.reset();
    e.concatenate();
    e.drawDrawList();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Engine& e = SceneEngine();
    const bool sprite = (data[0] & 1) == 0;
    const std::string path = sprite ? "Pelmo/sprites/fuzz.spr" : "Pelmo/text/fuzz.atx";
    if (!WriteFile(path, data + 1, size - 1)) std::abort();
    if (sprite) {
        Sprite* s = e.loadSprite(FixedString("fuzz"));
        const int frames = e.spriteGetFrameCount(s);
        for (int i = 0; i < frames && i < 8; ++i) (void)e.spriteGetFrame(s, i);
        (void)e.spriteGetWidth(s);
        (void)e.spriteGetHeight(s);
        DrawScene(e);
        e.releaseSprite(s);
    } else {
        Text* t = e.loadText(FixedString("fuzz"));
        DrawScene(e);
        e.textSetText(t, FixedString("Wg|"));
        DrawScene(e);
        e.releaseText(t);
    }
    return 0;
}
