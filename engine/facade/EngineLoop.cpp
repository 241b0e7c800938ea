// The main loop, the fixed-step update and the engine clock. Only the drawing phase of each pass
// advances the clock.
#include <cmath>
#include <cstring>

#include "engine/Engine.h"
#include "engine/base/Reports.h"
#include "engine/facade/EngineState.h"
#include "engine/facade/FramerateLimit.h"
#include "engine/raster/Raster.h"
#include "lib/om_apifunctions.h"
#include "platform/Clock.h"
#include "platform/process/StartupMarks.h"
#include "platform/process/TraceMarks.h"
#include "platform/Window.h"

namespace {

float stepLength(uint32_t framerate) {
    // A framerate of 0 gives an infinite step: no fixed step ever runs. A negative one, read as
    // unsigned, would give a step so short that one update could run for hours: it runs none.
    if (static_cast<int32_t>(framerate) < 0) return INFINITY;
    return 1.0f / static_cast<float>(framerate);
}

// Takes one fixed step from the accumulator; false when none is due. Where the step is below the
// accumulator's float resolution (a backlog of hours at a high framerate) subtracting it changes
// nothing and the step would be due for ever: that backlog can never be run, so it is given up
// and only the part of one step is kept.
bool takeStep(float& accumulated, float step) {
    if (!std::isfinite(step) || !(step > 0.0f) || !(accumulated > step)) return false;
    const float left = accumulated - step;
    if (!(left < accumulated)) {
        accumulated = std::fmod(accumulated, step);
        return false;
    }
    accumulated = left;
    return true;
}

}  // namespace

int Engine::fixedStepsFor(float accumulated, uint32_t framerate, float* left) {
    const float step = stepLength(framerate);
    int n = 0;
    while (takeStep(accumulated, step)) ++n;
    if (left) *left = accumulated;
    return n;
}

void Engine::run() {
    SetFocus(state_->window_);
    state_->running_ = true;
    state_->stepAccumulator_ = 0.0f;
    // Nothing is known yet of what the scene reads: the run's first frame keeps the display's pace.
    state_->frameTimeReads_ = 1;
    while (state_->running_) {
        TrackMouseLeave(state_->window_);
        MSG msg;
        state_->clicks_.pumpStarted(state_->framesShown_);
        while (PeekMessage(&msg, state_->window_, true)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        state_->clicks_.pumpEnded();
        // A close or a stop signal ends the run here: the pass's update and frame would only
        // keep the window up the longer, for a listener already gone.
        if (!state_->running_) break;
        update();
        drawStatsOverlay();

        int64_t t0 = 0;
        QueryPerformanceCounter(&t0);
        state_->passStartedAt_ = t0;
        state_->inPass_ = true;
        state_->listener_->onFrame();
        state_->previousTime_ = state_->engineTime_;
        concatenate();
        render();
        state_->listener_->onFrameDrawn();
        int64_t t1 = 0;
        QueryPerformanceCounter(&t1);
        // The counter's low 32 bits, as the clock has always measured a pass.
        const uint32_t ticks = static_cast<uint32_t>(t1) - static_cast<uint32_t>(t0);
        const double d = static_cast<double>(ticks) * state_->secondsPerTick_;
        state_->engineTime_ += d;
        state_->frameDelta_ = static_cast<float>(state_->engineTime_ - state_->previousTime_);
        state_->stepAccumulator_ += state_->frameDelta_;
        state_->inPass_ = false;

        if (GetFocus() != state_->window_) Sleep(15);
    }
}

bool Engine::pause() {
    state_->paused_ = !state_->paused_;
    return state_->paused_;
}

void Engine::stop() {
    state_->listener_->onQuit();
    state_->running_ = false;
    state_->paused_ = false;
    state_->listener_ = nullListener();
    // One increment is not enough when the cursor was hidden more than once.
    showSystemCursor();
}

void Engine::update() {
    const float step = stepLength(state_->framerate_);
    state_->drawList_.reset();
    if (!state_->paused_) {
        advanceAnimations();
        // A long catch-up gives way to a stop signal, which the next message pump turns into a
        // close; the steps not run are left in the accumulator.
        // What a step reads of the clock moves at the steps' pace, not the display's.
        state_->inStep_ = true;
        while (!stopSignalled() && takeStep(state_->stepAccumulator_, step)) {
            stepNodes();
            state_->listener_->onTick();
        }
        state_->inStep_ = false;
        deliverDueRecords(state_->engineTime_);
        reportAnimEvents();
    }
    pollMusic();
    // The catalogue's first visit is made ready meanwhile, so the click on it waits for none of it;
    // its shares begin after the first frame, which waits for none of them either.
    state_->preparingVisit_ =
        state_->framesShown_ > 0 && OM_PrepareAhead(state_->displayWidth_, state_->displayHeight_);
    captureFrame();
    placeCursor();
}

void Engine::concatenate() { transformScene(); }

void Engine::render() {
    EngineState& s = *state_;
    if (s.scratch_ && s.scratchWritten_) {
        std::memset(s.scratch_, 0, static_cast<size_t>(s.scratchWidth_) * static_cast<size_t>(s.scratchHeight_) * 4);
        s.scratchWritten_ = false;
    }
    // The scene is drawn afresh each frame: where no node draws, the frame shows the clear colour,
    // never what an earlier screen left there (a window larger than the game's pictures has such
    // places). Its blits are written down first and drawn only where they differ from those the
    // frame shows. Without auto-draw the frame is the game's own to keep, and a frame the loop
    // cleared or drew into itself is neither filled twice nor wiped.
    const bool prepared = s.framePreparedSinceRender_;
    const bool byChanges = s.autoDraw_ && s.frameBuffer_;
    if (byChanges) {
        s.nextRecord_.clear();
        s.recording_ = &s.nextRecord_;
        drawDrawList();
    } else {
        s.frameKnown_ = false;
        s.stillPasses_ = 0;
        if (s.autoDraw_) drawDrawList();
    }
    s.framePreparedSinceRender_ = false;
    s.listener_->onSceneDrawn();
    drawCursor();
    s.recording_ = nullptr;
    if (byChanges)
        showChanges(prepared);
    else
        present();
    // A pass whose frame did not change leaves the current scene on screen as well: a press after
    // it was made on what the player saw.
    ++s.framesShown_;
    platform::startupMark('F');
    if (s.visitLeft_) {
        s.visitLeft_ = false;
        platform::traceMark("game-presented");
    }
    // The synthesiser's library and bank (megabytes, and a core's worth of work) wait for the
    // first frame: on a machine of two cores they took a share of the start-up from the game.
    s.musicDevice_.beginSynthLoading();
}

void Engine::setAutoDraw(bool autoDraw) { state_->autoDraw_ = autoDraw; }
bool Engine::isRunning() { return state_->running_; }
bool Engine::isPaused() { return state_->paused_; }
// Held to the range "user.cfg" is held to: a shorter step makes one update run for minutes.
void Engine::setFramerate(int framerate) {
    const int held = framerate < 0 ? 0 : framerate > kHighestFramerate ? kHighestFramerate : framerate;
    if (held != framerate)
        debugPrint("setFramerate: %d is outside 0 to %d; %d is used.", framerate, kHighestFramerate, held);
    state_->framerate_ = static_cast<uint32_t>(held);
}
int Engine::getFramerate() { return static_cast<int>(state_->framerate_); }

// The readers of the display's time: what a pass draws from them may change at every display
// frame, so such a pass is not held to the steps' pace (see Engine::showChanges).
void Engine::noteFrameTimeRead() {
    if (!state_->inStep_) ++state_->frameTimeReads_;
}

double Engine::time() {
    noteFrameTimeRead();
    return state_->engineTime_;
}

float Engine::getScaledStepTime(float x) { return 1.0f / (static_cast<float>(state_->framerate_) * x); }

float Engine::getFrameDelta() {
    noteFrameTimeRead();
    return state_->frameDelta_;
}

float Engine::getStepFraction() {
    noteFrameTimeRead();
    return state_->stepAccumulator_ / stepLength(state_->framerate_);
}

float Engine::getStepTime() { return stepLength(state_->framerate_); }

float Engine::interpolate(float a, float b) { return a + (b - a) * getStepFraction(); }

float Engine::scaleToFrame(float x) {
    noteFrameTimeRead();
    return x * state_->frameDelta_ / stepLength(state_->framerate_);
}

double Engine::secondsToNextStep() const {
    const EngineState& s = *state_;
    const float step = stepLength(s.framerate_);
    if (!std::isfinite(step) || !(step > 0.0f)) return 0.0;
    double passed = 0.0;
    if (s.inPass_) {
        int64_t now = 0;
        QueryPerformanceCounter(&now);
        // The counter's low 32 bits, as the loop measures a pass.
        passed = static_cast<double>(static_cast<uint32_t>(now) - static_cast<uint32_t>(s.passStartedAt_)) *
                 s.secondsPerTick_;
    }
    const double left = static_cast<double>(step) - static_cast<double>(s.stepAccumulator_) - passed;
    return left > 0.0 ? left : 0.0;
}

// A long sleep (a script's "sleep 60") is taken in short slices so a stop signal still ends the run
// within one; the length is held to what the millisecond timer counts, and NaN sleeps not at all.
void Engine::sleep(float seconds) {
    const double ms = static_cast<double>(seconds) * 1000.0;
    if (!(ms > 0.0)) return;
    uint64_t left = ms >= 4294967295.0 ? 4294967295u : static_cast<uint64_t>(ms);
    constexpr uint64_t kSliceMs = 50;
    while (left > 0 && !stopSignalled()) {
        const uint64_t step = left < kSliceMs ? left : kSliceMs;
        Sleep(static_cast<uint32_t>(step));
        left -= step;
    }
}

void Engine::resetTime() {
    const double old = state_->engineTime_;
    state_->engineTime_ = 0.0;
    state_->previousTime_ = 0.0;
    int64_t freq = 0;
    QueryPerformanceFrequency(&freq);
    const uint32_t low = static_cast<uint32_t>(freq);
    state_->secondsPerTick_ = low ? 1.0 / static_cast<double>(low) : 0.0;
    int64_t now = 0;
    QueryPerformanceCounter(&now);
    shiftScheduled(-old);
}
