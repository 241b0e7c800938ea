// Engine facade: the video device, the display mode switch, direct frame-buffer writes and video
// capture.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/facade/EngineServices.h"
#include "engine/files/PlayerFiles.h"
#include "engine/base/Reports.h"
#include "engine/raster/Raster.h"
#include "platform/Window.h"

namespace {

// Colour channels are floats 0 to 1, truncated to bytes. Commands can pass any float, so values
// outside the range (and NaN) are held to it rather than converted out of range.
uint32_t channel(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint32_t>(v * 255.0f);
}

// The windowed position and frame the game returns to from full-screen, whatever the start-up
// frame setting was.
constexpr int kWindowedX = 10;
constexpr int kWindowedY = 10;
constexpr int kCaptionFrame = 2;
constexpr int kPopupFrame = 0;

// A record name becomes part of a file name in the capture folder, so it must not name a folder.
bool safeRecordName(const char* name) {
    if (!name[0]) return true;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') return false;
    return !(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)));
}

}  // namespace

void Engine::createVideoDevice(bool fullscreen) {
    state_->video_.release();
    state_->frameBuffer_ = nullptr;
    // Full screen is the display's own whether or not a sound device opened: the sound-less
    // fallback once had the windowed device serve it, a borderless window placed in the corner,
    // which a window manager that had just taken the frame off it placed by the frame's old size
    // (off the top of the screen), and which covered no display larger than the frame.
    state_->video_.create(state_->window_, state_->displayWidth_, state_->displayHeight_, fullscreen);
    state_->frameBuffer_ = state_->video_.pixels();
    ++state_->videoDevices_;
    // A new device's buffer, wherever it lies, is a new picture behind the loading panel.
    state_->loadWindow_.frameChanged();
    // The screen saver stays off while a full-screen window is up: the platform's display layer
    // already holds it off, so nothing more is asked of the desktop here.
    state_->fullscreen_ = fullscreen;
}

void Engine::setFullscreen(bool fullscreen) {
    if (state_->fullscreen_ != fullscreen) {
        if (state_->fullscreen_) {
            SetWindowFullscreen(state_->window_, false);
            SetWindowFrame(state_->window_, kCaptionFrame);
            SetClientSize(state_->window_, state_->displayWidth_, state_->displayHeight_);
            MoveWindow(state_->window_, kWindowedX, kWindowedY);
            ShowWindow(state_->window_, true);
            createVideoDevice(false);
        } else {
            SetWindowFrame(state_->window_, kPopupFrame);
            MoveWindow(state_->window_, 0, 0);
            SetClientSize(state_->window_, state_->displayWidth_, state_->displayHeight_);
            // Full screen is set before the window shows: a window at start shows in its final
            // form, never first as a frame-sized window.
            createVideoDevice(true);
            ShowWindow(state_->window_, true);
        }
    } else if (!state_->frameBuffer_) {
        // The first call, at start-up, finds the mode in force but no device yet.
        createVideoDevice(fullscreen);
    }
    setVarBool("fullscreen", fullscreen);
}

void Engine::present() {
    // Presented from outside the frame's own drawing (the catalogue draws into the frame itself,
    // the loading panel stands over it): the next frame is drawn and shown whole.
    state_->frameKnown_ = false;
    state_->shownKnown_ = false;
    // The loading panel stands on top of the game's picture for as long as it is shown; the
    // picture presented is the game's latest.
    if (state_->loadWindow_.isShown()) {
        state_->loadWindow_.frameChanged();
        state_->loadWindow_.paint(state_->frameBuffer_);
    }
    else
        state_->video_.present(state_->stretch_);
}

void Engine::startRecord(const FixedString& name) {
    FixedString n = name;
    if (!safeRecordName(n.toNarrow())) {
        debugPrint("Record name %s names a folder; recording not started.", n.toNarrow());
        return;
    }
    state_->capture_.start(name, recordingFolder());
}

void Engine::stopRecord() { state_->capture_.stop(); }

void Engine::clearScreen(float r, float g, float b) {
    const uint32_t pixel = 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
    state_->clearPixel_ = pixel;
    if (!state_->frameBuffer_) return;
    state_->framePreparedSinceRender_ = true;
    fillPixels(state_->frameBuffer_, static_cast<size_t>(state_->displayWidth_) * static_cast<size_t>(state_->displayHeight_),
               pixel);
}

uint32_t Engine::getDisplayChangeCount() { return state_->videoDevices_ + GetWindowChangeCount(state_->window_); }

int Engine::getDisplayWidth() { return state_->displayWidth_; }

int Engine::getDisplayHeight() { return state_->displayHeight_; }

void Engine::setScreenPixel(int x, int y, float r, float g, float b) {
    if (!state_->frameBuffer_ || x < 0 || y < 0 || x >= state_->displayWidth_ || y >= state_->displayHeight_) return;
    uint32_t& p = state_->frameBuffer_[static_cast<size_t>(y) * static_cast<size_t>(state_->displayWidth_) + static_cast<size_t>(x)];
    state_->framePreparedSinceRender_ = true;
    p = (p & 0xFF000000u) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

void EngineServices::releaseVideo(Engine& engine) {
    // Only the shutdown releases the device, right before the window is destroyed.
    engine.state().video_.releaseBeforeWindowEnds();
    engine.state().frameBuffer_ = nullptr;
}

void Engine::captureFrame() {
    state_->capture_.capture(state_->frameBuffer_, state_->displayWidth_, state_->displayHeight_);
}
