// Engine facade: render settings, routine selection, composite and drawing the draw list.
#include <algorithm>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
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

void Engine::setGlobalColor(float r, float g, float b, float a) { storeClamped(state_->scene_.globalColor, r, g, b, a); }
void Engine::setGlobalColorR(float r) { state_->scene_.globalColor[2] = r; }
void Engine::setGlobalColorG(float g) { state_->scene_.globalColor[1] = g; }
void Engine::setGlobalColorB(float b) { state_->scene_.globalColor[0] = b; }
void Engine::setGlobalColorA(float a) { state_->scene_.globalColor[3] = a; }
float Engine::getGlobalColorR() { return state_->scene_.globalColor[2]; }
float Engine::getGlobalColorG() { return state_->scene_.globalColor[1]; }
float Engine::getGlobalColorB() { return state_->scene_.globalColor[0]; }
float Engine::getGlobalColorA() { return state_->scene_.globalColor[3]; }

void Engine::setSpecularRamp(int index, float r, float g, float b) {
    // The index comes from commands: one outside the ramp changes nothing.
    if (index < 0 || index > 255) return;
    state_->specularRamp_[index][0] = channelByte(b);
    state_->specularRamp_[index][1] = channelByte(g);
    state_->specularRamp_[index][2] = channelByte(r);
}

void Engine::selectRasterRoutines(int mode) {
    // A quality outside 0..2 (from a settings file) draws with the full set rather than reading
    // past the table; an unknown mode draws nothing.
    const int set = state_->quality_ < 0 || state_->quality_ > 2 ? 2 : state_->quality_;
    const bool known = mode >= 0 && mode < SceneState::kModes;
    state_->scene_.primary = known ? state_->scene_.routines[set * SceneState::kModes + mode] : raster::nothing;
    state_->scene_.secondary = known ? state_->scene_.routines[2 * SceneState::kModes + mode] : raster::nothing;
    state_->scene_.currentMode = mode;
}

int Engine::getRenderMode() { return state_->scene_.currentMode; }

void Engine::setGradientStart(float r, float g, float b, float a) { storeClamped(state_->scene_.gradientStart, r, g, b, a); }
void Engine::setGradientEnd(float r, float g, float b, float a) { storeClamped(state_->scene_.gradientEnd, r, g, b, a); }

void Engine::setDisplayQuality(int quality) {
    state_->quality_ = quality;
    setVarInt("quality", quality);
}

int Engine::getDisplayQuality() { return state_->quality_; }

void Engine::composite(Shape* node, Sprite* sprite) {
    if (!node || !sprite) return;
    const int saved = state_->quality_;
    state_->quality_ = 2;
    // Drawn into the frame buffer at once, even from a listener's call while a frame's blits are
    // written down: the frame holds the node's picture afterwards, so it is drawn whole next.
    DrawRecord* const recording = state_->recording_;
    state_->recording_ = nullptr;
    state_->frameKnown_ = false;
    Image* frame = sprite->currentFrame();
    if (frame) {
        selectRasterRoutines(sprite->blend_);
        for (int c = 0; c < 4; ++c) state_->scene_.globalColor[c] = sprite->color_[c];
        drawImage(rasterTarget(), frame, Matrix4::identity());
    }
    node->draw();
    if (frame && state_->frameBuffer_ && frame->ensureLoaded()) {
        frame->convertTo32();
        frame->locked_ = true;
        // Only the part of the image that the frame buffer covers can be taken from it.
        const int w = std::min(frame->width(), state_->displayWidth_);
        const int h = std::min(frame->height(), state_->displayHeight_);
        for (int y = 0; y < h; ++y) {
            uint32_t* dst = frame->pixelAt(0, y);
            if (!dst) break;
            std::copy_n(state_->frameBuffer_ + static_cast<size_t>(y) * static_cast<size_t>(state_->displayWidth_), w, dst);
        }
        frame->locked_ = false;
        frame->touch();
    }
    state_->recording_ = recording;
    state_->quality_ = saved;
}

void Engine::reserved376(int a) {}

void EngineServices::registerRasterRoutines(Engine& engine) {
    registerRoutineTable(engine.state().scene_.routines);
    engine.selectRasterRoutines(kBlendNormal);
}

void EngineServices::freeRasterRoutines(Engine& engine) {
    for (RasterRoutine& r : engine.state().scene_.routines) r = nullptr;
    engine.state().scene_.primary = nullptr;
    engine.state().scene_.secondary = nullptr;
    engine.state().scene_.rotateScratch.clear();
    engine.state().scene_.rotateScratch.shrink_to_fit();
}

void Engine::drawDrawList() {
    sortDrawList(state_->drawList_);
    // A listener may release nodes while we draw; release takes them out of this list.
    for (int32_t i = 0; i < state_->drawList_.count(); ++i) {
        Shape* shape = state_->drawList_.get<Shape>(i);
        if (shape->visible_ == 0.0f) continue;
        state_->listener_->onPreDrawNode(shape);
        if (i < state_->drawList_.count() && state_->drawList_.get<Shape>(i) == shape) shape->draw();
        if (i < state_->drawList_.count() && state_->drawList_.get<Shape>(i) == shape) state_->listener_->onPostDrawNode(shape);
    }
}

RasterTarget Engine::rasterTarget() {
    RasterTarget t;
    t.pixels = state_->frameBuffer_;
    t.width = state_->displayWidth_;
    t.height = state_->displayHeight_;
    t.scene = &state_->scene_;
    t.ramp = state_->specularRamp_;
    t.time = state_->engineTime_;
    t.record = state_->recording_;
    return t;
}
