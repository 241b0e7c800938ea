// The main loop, the fixed-step update and the engine clock. Only the drawing phase of each pass
// advances the clock.
#include <cmath>
#include <cstring>

#include "engine/Engine.h"
#include "platform/Clock.h"
#include "platform/Window.h"

namespace {

float stepLength(uint32_t framerate) {
    // A framerate of 0 gives an infinite step: no fixed step ever runs. A negative one, read as
    // unsigned, would give a step so short that one update could run for hours: it runs none.
    if (static_cast<int32_t>(framerate) < 0) return INFINITY;
    return 1.0f / static_cast<float>(framerate);
}

}  // namespace

int Engine::fixedStepsFor(float accumulated, uint32_t framerate, float* left) {
    const float step = stepLength(framerate);
    int n = 0;
    if (std::isfinite(step) && step > 0.0f) {
        while (accumulated > step) {
            accumulated -= step;
            ++n;
        }
    }
    if (left) *left = accumulated;
    return n;
}

void Engine::run() {
    SetFocus(window_);
    running_ = true;
    stepAccumulator_ = 0.0f;
    while (running_) {
        TrackMouseLeave(window_);
        MSG msg;
        while (PeekMessage(&msg, window_, true)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        update();
        drawStatsOverlay();

        int64_t t0 = 0;
        QueryPerformanceCounter(&t0);
        listener_->onFrame();
        previousTime_ = engineTime_;
        concatenate();
        render();
        listener_->onFrameDrawn();
        int64_t t1 = 0;
        QueryPerformanceCounter(&t1);
        // The counter's low 32 bits, as the clock has always measured a pass.
        const uint32_t ticks = static_cast<uint32_t>(t1) - static_cast<uint32_t>(t0);
        const double d = static_cast<double>(ticks) * secondsPerTick_;
        engineTime_ += d;
        frameDelta_ = static_cast<float>(engineTime_ - previousTime_);
        stepAccumulator_ += frameDelta_;

        if (GetFocus() != window_) Sleep(15);
    }
}

bool Engine::pause() {
    paused_ = !paused_;
    return paused_;
}

void Engine::stop() {
    listener_->onQuit();
    running_ = false;
    paused_ = false;
    listener_ = nullListener();
    // One increment is not enough when the cursor was hidden more than once.
    showSystemCursor();
}

void Engine::update() {
    const float step = stepLength(framerate_);
    drawList_.reset();
    if (!paused_) {
        advanceAnimations();
        if (std::isfinite(step)) {
            while (stepAccumulator_ > step) {
                stepAccumulator_ -= step;
                stepNodes();
                listener_->onTick();
            }
        }
        deliverDueRecords(time());
        reportAnimEvents();
    }
    pollMusic();
    captureFrame();
    placeCursor();
}

void Engine::concatenate() { transformScene(); }

void Engine::render() {
    if (scratch_)
        std::memset(scratch_, 0, static_cast<size_t>(scratchWidth_) * static_cast<size_t>(scratchHeight_) * 4);
    if (autoDraw_) drawDrawList();
    listener_->onSceneDrawn();
    drawCursor();
    present();
}

void Engine::setAutoDraw(bool autoDraw) { autoDraw_ = autoDraw; }
bool Engine::isRunning() { return running_; }
bool Engine::isPaused() { return paused_; }
void Engine::setFramerate(int framerate) { framerate_ = static_cast<uint32_t>(framerate); }
int Engine::getFramerate() { return static_cast<int>(framerate_); }

double Engine::time() { return engineTime_; }

float Engine::getScaledStepTime(float x) { return 1.0f / (static_cast<float>(framerate_) * x); }

float Engine::getFrameDelta() { return frameDelta_; }

float Engine::getStepFraction() { return stepAccumulator_ / stepLength(framerate_); }

float Engine::getStepTime() { return stepLength(framerate_); }

float Engine::interpolate(float a, float b) { return a + (b - a) * getStepFraction(); }

float Engine::scaleToFrame(float x) { return x * frameDelta_ / stepLength(framerate_); }

void Engine::sleep(float seconds) {
    const float ms = seconds * 1000.0f;
    if (ms > 0.0f) Sleep(static_cast<uint32_t>(ms));
}

void Engine::resetTime() {
    const double old = engineTime_;
    engineTime_ = 0.0;
    previousTime_ = 0.0;
    int64_t freq = 0;
    QueryPerformanceFrequency(&freq);
    const uint32_t low = static_cast<uint32_t>(freq);
    secondsPerTick_ = low ? 1.0 / static_cast<double>(low) : 0.0;
    int64_t now = 0;
    QueryPerformanceCounter(&now);
    shiftScheduled(-old);
}
