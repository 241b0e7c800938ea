// Tip pacing: two tips a walk, the rest waiting in order, and a new level that starts afresh.
#include <gtest/gtest.h>

#include "game/tutorial/TipPacing.h"

TEST(TipPacing, TwoTipsAWalkAndTheRestWaitInTheOrderAsked) {
    TipPacing pacing;
    EXPECT_TRUE(pacing.mayShow());
    pacing.shown();
    pacing.shown();
    EXPECT_FALSE(pacing.mayShow());
    for (int n : {7, 3, 7, 9}) pacing.wait(n);
    EXPECT_EQ(pacing.waitingCount(), 3) << "a waiting tip waits once";
    pacing.startWalk();
    EXPECT_TRUE(pacing.mayShow());
    for (int n : {7, 3, 9}) EXPECT_EQ(pacing.takeWaiting(), n);
    EXPECT_EQ(pacing.takeWaiting(), -1);
}

// Nothing of the last level's walks carries over: neither the tips it showed nor those it left
// waiting.
TEST(TipPacing, ANewLevelStartsWithNoTipShownAndNoneWaiting) {
    TipPacing pacing;
    pacing.shown();
    pacing.shown();
    pacing.wait(5);
    pacing.wait(6);
    pacing.reset();
    EXPECT_TRUE(pacing.mayShow());
    EXPECT_EQ(pacing.waitingCount(), 0);
    EXPECT_EQ(pacing.takeWaiting(), -1);
}
