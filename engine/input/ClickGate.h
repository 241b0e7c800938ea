// Which presses and releases of the left button reach the screen: a click acts only on the screen
// it was pressed on, and only once that screen has been seen taking input.
#pragma once

#include <cstdint>

class ClickGate {
public:
    // The screen changed (another screen took the input, or input was turned off or on) after
    // `framesShown` frames had been presented. A press or release under way is the old screen's.
    void screenChanged(uint64_t framesShown);
    // The window's messages pumped from here to pumpEnded were made before the pump began, when
    // `framesShown` frames had been presented.
    void pumpStarted(uint64_t framesShown);
    void pumpEnded() { inPump_ = false; }

    // A press (open: input is on and the loop runs; doubleClick: the second click of a double
    // click) reaches the screen: true. A press made before the changed screen was on the display
    // taking input does not (a message is handled a pass after it was made, and the pass that
    // first shows the screen may end after it was made); nor does the second click of a double
    // click whose first click another screen took. `framesNow` counts the frames presented, for
    // a message handled outside a pump.
    bool takePress(bool open, bool doubleClick, uint64_t framesNow);
    // The release that ends a press the same screen took reaches it: true.
    bool takeRelease() const { return pressTaken_ && pressEpoch_ == epoch_; }

private:
    uint64_t epoch_ = 0;
    bool changed_ = false;
    uint64_t changedAt_ = 0;
    bool inPump_ = false;
    uint64_t pumpFrames_ = 0;
    // The last press: whether a screen took it, and in which epoch. Before any press a release is
    // the screen's, as it always was.
    bool pressTaken_ = true;
    uint64_t pressEpoch_ = 0;
};
