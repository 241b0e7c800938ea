// Engine facade: drawing a frame where its blits differ from the frame shown, and presenting that
// part alone; a frame that changed nothing is neither drawn nor presented, only waited out.
#include <algorithm>
#include <utility>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/raster/DrawRecord.h"
#include "engine/raster/Raster.h"
#include "engine/raster/RasterTarget.h"

namespace {

// The part of the display to draw again: all of it when the frame buffer holds anything but the
// last frame drawn, else where the blits differ (all of it where a blit draws only whole).
DrawBounds areaToDraw(EngineState& s, bool prepared, uint32_t displayChanges) {
    const DrawBounds whole{0, 0, s.displayWidth_, s.displayHeight_};
    const bool same = s.frameKnown_ && !prepared && s.drawnBuffer_ == s.frameBuffer_ &&
                      s.drawnWidth_ == s.displayWidth_ && s.drawnHeight_ == s.displayHeight_ &&
                      s.drawnClearPixel_ == s.clearPixel_ && s.drawnDisplayChanges_ == displayChanges;
    if (!same) return whole;
    DrawBounds changed;
    if (!DrawRecord::changedArea(s.drawnRecord_, s.nextRecord_, &changed)) return DrawBounds{};
    if (s.drawnRecord_.drawsOnlyWhole() || s.nextRecord_.drawsOnlyWhole()) return whole;
    changed.left = std::max(changed.left, 0);
    changed.top = std::max(changed.top, 0);
    changed.right = std::min(changed.right, s.displayWidth_);
    changed.bottom = std::min(changed.bottom, s.displayHeight_);
    return changed;
}

void fillArea(EngineState& s, const DrawBounds& area) {
    const size_t width = static_cast<size_t>(s.displayWidth_);
    for (int y = area.top; y < area.bottom; ++y)
        fillPixels(s.frameBuffer_ + static_cast<size_t>(y) * width + static_cast<size_t>(area.left),
                   static_cast<size_t>(area.right - area.left), s.clearPixel_);
}

// A scene that has stood still for half a second is looked at every third display frame: the
// player's input still ends the wait at once (where the display has input to wait on), and no
// record of the schedule comes due later for it, nor does the catalogue's preparation, which takes a
// share of each frame, go slower. Anything that changes brings the display's pace back at the next
// pass.
constexpr uint32_t kStillPasses = 30;
constexpr int kStillFrames = 3;
// At the slowest display rate paced to (24 a second), so a record due is never passed over.
constexpr double kStillSeconds = static_cast<double>(kStillFrames) / 24.0;

int framesToWait(const EngineState& s) {
    if (s.stillPasses_ < kStillPasses || s.preparingVisit_) return 1;
    if (s.schedule_.earliestDue() < s.engineTime_ + kStillSeconds) return 1;
    return kStillFrames;
}

// How long the frame may stand after this pass: until the next fixed step where nothing on screen
// can change before it. Only a step changes a scene in which no anim played and nothing read the
// display's time outside a step (see Engine::noteFrameTimeRead), provided no record of the
// schedule comes due sooner, the catalogue's preparation takes no share of the frames and no
// recording takes every frame; the player's input ends the wait. 0: the display's pace.
double holdToStep(const Engine& e, const EngineState& s) {
    if (!s.inPass_ || s.frameTimeReads_ != 0 || s.animsPlayed_ || s.preparingVisit_ ||
        s.capture_.recording())
        return 0.0;
    const double left = e.secondsToNextStep();
    if (!(left > 0.0)) return 0.0;
    // Measured from the pass's start, a whole step: no later than the step's own time.
    if (s.schedule_.earliestDue() < s.engineTime_ + 1.0 / static_cast<double>(s.framerate_)) return 0.0;
    return left;
}

}  // namespace

void Engine::showChanges(bool prepared) {
    EngineState& s = *state_;
    const uint32_t displayChanges = getDisplayChangeCount();
    const DrawBounds area = areaToDraw(s, prepared, displayChanges);
    const bool whole = area.left == 0 && area.top == 0 && area.right == s.displayWidth_ && area.bottom == s.displayHeight_;
    if (!area.empty()) {
        RasterTarget target = rasterTarget();
        target.record = nullptr;
        target.clipLeft = area.left;
        target.clipTop = area.top;
        target.clipRight = area.right;
        target.clipBottom = area.bottom;
        // A frame the loop prepared is drawn over as it stands; an area one copied image covers
        // whole (a backdrop) shows nothing of the clear colour.
        if (!prepared && !s.nextRecord_.coversWholly(area)) fillArea(s, area);
        s.nextRecord_.replay(target);
        ++s.framesDrawn_;
    }
    std::swap(s.drawnRecord_, s.nextRecord_);
    s.frameKnown_ = true;
    s.drawnBuffer_ = s.frameBuffer_;
    s.drawnWidth_ = s.displayWidth_;
    s.drawnHeight_ = s.displayHeight_;
    s.drawnClearPixel_ = s.clearPixel_;
    s.drawnDisplayChanges_ = displayChanges;
    // The loading panel stands over the frame while it shows: the old whole present paints it.
    if (s.loadWindow_.isShown()) {
        s.stillPasses_ = 0;
        present();
        return;
    }
    const double hold = holdToStep(*this, s);
    // Reads from here on (after the frame, in the next pass's messages and update) tell of the
    // next frame.
    s.frameTimeReads_ = 0;
    if (whole || !s.shownKnown_) {
        s.video_.present(s.stretch_, hold);
    } else if (!area.empty()) {
        s.video_.presentArea(RECT{area.left, area.top, area.right, area.bottom}, hold);
    } else if (s.video_.presentOwed()) {
        // The display passed the last changes over: nothing new, but they are sent now, or a
        // scene that stopped changing would show a frame before its last for good.
        s.video_.presentArea(RECT{0, 0, 0, 0}, hold);
    } else {
        ++s.framesUnchanged_;
        ++s.stillPasses_;
        s.video_.waitForFrame(framesToWait(s), hold);
        return;
    }
    s.stillPasses_ = 0;
    s.shownKnown_ = true;
}
