// Engine facade: video operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"
#include "engine/EngineServices.h"

#include <cstdlib>
#include <cstring>

#include "platform/Window.h"

// Allocates the zero-filled frame buffer only on first use, at 4 bytes per pixel. For example,
// 640x480 gives 1,228,800 bytes. If either size is zero or negative, the buffer stays null.
void Engine::setFullscreen(bool fullscreen) {
    // The frame buffer lives as long as the video device; switching keeps its pixels.
    if (!frameBuffer_ && displayWidth_ > 0 && displayHeight_ > 0)
        frameBuffer_ = static_cast<uint32_t*>(
            std::calloc(static_cast<size_t>(displayWidth_) * static_cast<size_t>(displayHeight_), 4));
    // With no window, the buffer can still be allocated, but fullscreen_ is left unchanged.
    if (!window_) return;
    SetWindowFullscreen(window_, fullscreen);
    // The flag is recorded only after the platform switch has been requested.
    fullscreen_ = fullscreen;
    ShowWindow(window_, true);
}

void Engine::present() {
    if (!frameBuffer_ || !window_) return;
    // The stride is displayWidth_*4 bytes, one uint32_t per pixel with no row padding, which
    // matches the calloc layout above.
    PresentFrame(window_, frameBuffer_, displayWidth_, displayHeight_, displayWidth_ * 4);
}

void Engine::startRecord(const FixedString& name) {
}

void Engine::stopRecord() {
}

void Engine::clearScreen() {
    // Zeroes every pixel, and skips the work when no buffer exists yet.
    if (frameBuffer_)
        std::memset(frameBuffer_, 0, static_cast<size_t>(displayWidth_) * static_cast<size_t>(displayHeight_) * 4);
}

int Engine::getDisplayWidth() {
    return displayWidth_;
}

int Engine::getDisplayHeight() {
    return displayHeight_;
}

void Engine::setScreenPixel(int x, int y, uint32_t color) {
    // Negative or out-of-range coordinates are ignored. For example, (10,2) on a width of 640
    // writes element 2*640+10 = 1290.
    if (frameBuffer_ && x >= 0 && y >= 0 && x < displayWidth_ && y < displayHeight_)
        frameBuffer_[static_cast<size_t>(y) * static_cast<size_t>(displayWidth_) + static_cast<size_t>(x)] = color;
}
void EngineServices::releaseVideo(Engine& engine) {
    // Nulling after the free lets the next setFullscreen allocate a fresh buffer and makes present
    // and clearScreen skip their work in the meantime.
    std::free(engine.frameBuffer_);
    engine.frameBuffer_ = nullptr;
}

// Captures nothing for the frame.
void Engine::captureFrame() {}
