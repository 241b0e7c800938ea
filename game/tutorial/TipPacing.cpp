// The tips that wait for a later walk.
#include "game/tutorial/TipPacing.h"

#include <algorithm>

void TipPacing::wait(int n) {
    const auto end = queue_.begin() + waiting_;
    // A tip that already waits is not added twice, and one asked for while all kMaxWaiting places
    // are taken is dropped.
    if (std::find(queue_.begin(), end, n) != end || waiting_ == kMaxWaiting) return;
    queue_[static_cast<size_t>(waiting_++)] = n;
}

int TipPacing::takeWaiting() {
    if (waiting_ == 0) return -1;
    const int n = queue_[0];
    // Shifts the rest down one place; e.g. waiting 5, 9, 3 returns 5 and leaves 9, 3.
    std::copy(queue_.begin() + 1, queue_.begin() + waiting_, queue_.begin());
    --waiting_;
    return n;
}

void TipPacing::reset() {
    shownThisWalk_ = 0;
    waiting_ = 0;
}
