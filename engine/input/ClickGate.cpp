// The click gate: screen changes, message pumps, and the presses and releases they let through.
#include "engine/input/ClickGate.h"

void ClickGate::screenChanged(uint64_t framesShown) {
    ++epoch_;
    changed_ = true;
    changedAt_ = framesShown;
}

void ClickGate::pumpStarted(uint64_t framesShown) {
    inPump_ = true;
    pumpFrames_ = framesShown;
}

bool ClickGate::takePress(bool open, bool doubleClick, uint64_t framesNow) {
    const uint64_t shown = inPump_ ? pumpFrames_ : framesNow;
    // The first frame presented after the change shows the screen. The pump that begins after it
    // hands on messages made during that frame's pass, partly before it was presented; every
    // message of the pump after that one was made with the screen on the display.
    const bool screenSeen = !changed_ || shown >= changedAt_ + 2;
    const bool continues = !doubleClick || (pressTaken_ && pressEpoch_ == epoch_);
    pressTaken_ = open && screenSeen && continues;
    pressEpoch_ = epoch_;
    return pressTaken_;
}
