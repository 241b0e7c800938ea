// How many tips may interrupt one walk, and the tips that wait for the next walk.
#pragma once

#include <array>

// A walk that sets off many things at once (bonuses showing up, a long chain, the goal) would ask
// a new player to close one tip after another before seeing anything of the board. So at most
// kTipsPerWalk tips show between two walks the player starts; a tip asked for beyond that, or while
// another is up, waits for a later walk, in the order it was asked for. A waiting tip is not yet
// shown, so it is still shown once.
class TipPacing {
public:
    static constexpr int kTipsPerWalk = 2;
    static constexpr int kMaxWaiting = 32;

    // The player started a walk: the walk's tips are counted afresh.
    void startWalk() { shownThisWalk_ = 0; }
    bool mayShow() const { return shownThisWalk_ < kTipsPerWalk; }
    void shown() { ++shownThisWalk_; }
    // Puts tip n at the end of the waiting tips, unless it waits already.
    void wait(int n);
    // The tip that waits longest, taken off the list; -1 when none waits.
    int takeWaiting();
    int waitingCount() const { return waiting_; }
    // A new level: nothing of the last level's walks carries over; the waiting tips, never shown,
    // come again when what asks for them happens again.
    void reset();

private:
    int shownThisWalk_ = 0;
    int waiting_ = 0;
    std::array<int, kMaxWaiting> queue_{};
};
