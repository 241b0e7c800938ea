// Engine facade: render settings, routine selection, composite and drawing the draw list.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"
#include "engine/scene/Image.h"
#include "engine/raster/Raster.h"
#include "engine/raster/RasterTarget.h"
#include "engine/scene/Shape.h"
#include "engine/scene/Sprite.h"

namespace {

float clamp01(float v) { return v > 1.0f ? 1.0f : (v < 0.0f ? 0.0f : v); }

void storeClamped(float* out, float r, float g, float b, float a) {
    out[0] = clamp01(b);
    out[1] = clamp01(g);
    out[2] = clamp01(r);
    out[3] = clamp01(a);
}

}  // namespace

void Engine::setGlobalColor(float r, float g, float b, float a) { storeClamped(scene_.globalColor, r, g, b, a); }
void Engine::setGlobalColorR(float r) { scene_.globalColor[2] = r; }
void Engine::setGlobalColorG(float g) { scene_.globalColor[1] = g; }
void Engine::setGlobalColorB(float b) { scene_.globalColor[0] = b; }
void Engine::setGlobalColorA(float a) { scene_.globalColor[3] = a; }
float Engine::getGlobalColorR() { return scene_.globalColor[2]; }
float Engine::getGlobalColorG() { return scene_.globalColor[1]; }
float Engine::getGlobalColorB() { return scene_.globalColor[0]; }
float Engine::getGlobalColorA() { return scene_.globalColor[3]; }

void Engine::setSpecularRamp(int index, float r, float g, float b) {
    // The index comes from commands: one outside the ramp changes nothing.
    if (index < 0 || index > 255) return;
    specularRamp_[index][0] = channelByte(b);
    specularRamp_[index][1] = channelByte(g);
    specularRamp_[index][2] = channelByte(r);
}

void Engine::selectRasterRoutines(int mode) {
    // A quality outside 0..2 (from a settings file) draws with the full set rather than reading
    // past the table; an unknown mode draws nothing.
    const int set = quality_ < 0 || quality_ > 2 ? 2 : quality_;
    const bool known = mode >= 0 && mode < SceneState::kModes;
    scene_.primary = known ? scene_.routines[set * SceneState::kModes + mode] : raster::nothing;
    scene_.secondary = known ? scene_.routines[2 * SceneState::kModes + mode] : raster::nothing;
    scene_.currentMode = mode;
}

int Engine::getRenderMode() { return scene_.currentMode; }

void Engine::setGradientStart(float r, float g, float b, float a) { storeClamped(scene_.gradientStart, r, g, b, a); }
void Engine::setGradientEnd(float r, float g, float b, float a) { storeClamped(scene_.gradientEnd, r, g, b, a); }

void Engine::setDisplayQuality(int quality) {
    quality_ = quality;
    setVarInt("quality", quality);
}

int Engine::getDisplayQuality() { return quality_; }

void Engine::composite(Shape* node, Sprite* sprite) {
    if (!node || !sprite) return;
    const int saved = quality_;
    quality_ = 2;
    Image* frame = sprite->currentFrame();
    if (frame) {
        selectRasterRoutines(sprite->blend_);
        for (int c = 0; c < 4; ++c) scene_.globalColor[c] = sprite->color_[c];
        drawImage(rasterTarget(), frame, Matrix4::identity());
    }
    node->draw();
    if (frame && frameBuffer_ && frame->ensureLoaded()) {
        frame->convertTo32();
        frame->locked_ = true;
        // Only the part of the image that the frame buffer covers can be taken from it.
        const int w = std::min(frame->width(), displayWidth_);
        const int h = std::min(frame->height(), displayHeight_);
        for (int y = 0; y < h; ++y) {
            uint32_t* dst = frame->pixelAt(0, y);
            if (!dst) break;
            std::copy_n(frameBuffer_ + static_cast<size_t>(y) * static_cast<size_t>(displayWidth_), w, dst);
        }
        frame->locked_ = false;
    }
    quality_ = saved;
}

void Engine::reserved376(int a) {}

void EngineServices::registerRasterRoutines(Engine& engine) {
    registerRoutineTable(engine.scene_.routines);
    engine.selectRasterRoutines(kBlendNormal);
}

void EngineServices::freeRasterRoutines(Engine& engine) {
    for (RasterRoutine& r : engine.scene_.routines) r = nullptr;
    engine.scene_.primary = nullptr;
    engine.scene_.secondary = nullptr;
    engine.scene_.rotateScratch.clear();
    engine.scene_.rotateScratch.shrink_to_fit();
}

void Engine::drawDrawList() {
    sortDrawList(drawList_);
    // A listener may release nodes while we draw; release takes them out of this list.
    for (int32_t i = 0; i < drawList_.count(); ++i) {
        Shape* shape = drawList_.get<Shape>(i);
        if (shape->visible_ == 0.0f) continue;
        listener_->onPreDrawNode(shape);
        if (i < drawList_.count() && drawList_.get<Shape>(i) == shape) shape->draw();
        if (i < drawList_.count() && drawList_.get<Shape>(i) == shape) listener_->onPostDrawNode(shape);
    }
}

RasterTarget Engine::rasterTarget() {
    RasterTarget t;
    t.pixels = frameBuffer_;
    t.width = displayWidth_;
    t.height = displayHeight_;
    t.scene = &scene_;
    t.ramp = specularRamp_;
    t.time = time();
    return t;
}
