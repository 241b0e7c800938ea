// The chomper: its pace from the level, wandering and chasing at idle ticks, and the leap that
// may follow a walk's end at smartness 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "game/FakeEngine.h"
#include "game/GameDoubles.h"
#include "game/creatures/Chomper.h"
#include "game/creatures/Glorper.h"

namespace {

// host.pace reads as {smartness, minimum speed, maximum speed, progress}. Here it gives smartness
// 0 at speed 1, which walkToEnd relies on. The prey starts at (6, 6), and both grids cost 10
// everywhere.
class ChomperTest : public ::testing::Test {
protected:
    ChomperTest() {
        chomper.load(FixedString("chomper"));
        prey.load(FixedString("glorper_male"));
        setAllCosts(chomper.getGrid(), 10);
        setAllCosts(prey.getGrid(), 10);
        chomper.setPrey(&prey);
        host.pace = {0, 1.0f, 1.0f, 0.0f};
        prey.setCell(6, 6);
    }
    // Frames until the current walk ends (at most 100).
    void walkToEnd() {
        // At speed 1 a frame of 0.25 s covers one cell, so the loop normally ends well before its
        // cap of 100 frames. The loop also continues while a route is pending, so a walk that has
        // not yet started still counts.
        engine.frameDelta = 0.25f;
        for (int i = 0; i < 100 && (chomper.isWalking() || chomper.isRoutePending()); ++i) chomper.animate();
    }

    FakeEngine engine;
    ScriptedHost host;
    ScriptedRandom random;
    Chomper chomper{engine, host, random};
    MaleGlorper prey{engine, host};
};

// The axis with the larger absolute difference sets the direction: +y gives SW, -y gives NE, +x
// gives SE, and -x gives NW. For (0, 0) to (1, 3), dy = 3 beats dx = 1, so the result is SW. For
// (4, 4) to (2, 6), the tie goes to dx = -2, giving NW. The same cell gives dx = 0, which is not
// positive, so it also gives NW.
TEST(ChomperDirection, TheLargerDifferenceDecidesAndTiesGoToX) {
    struct Case {
        const char* name;
        Cell from, to;
        int expected;
    };
    const Case cases[] = {
        {"south-west", {0, 0}, {1, 3}, kWalkSW}, {"north-east", {3, 3}, {2, 0}, kWalkNE},
        {"south-east", {0, 0}, {2, 1}, kWalkSE}, {"north-west", {3, 3}, {1, 2}, kWalkNW},
        {"tie goes to x", {0, 0}, {2, 2}, kWalkSE}, {"tie going back", {4, 4}, {2, 6}, kWalkNW},
        {"same cell", {2, 2}, {2, 2}, kWalkNW},
    };
    for (const Case& c : cases) EXPECT_EQ(directionTo(c.from, c.to), c.expected) << c.name;
}

TEST_F(ChomperTest, NewChomperIsSlowAndWanders) {
    // Built with its own doubles and never loaded or ticked, so these are the values a chomper has
    // before any level pace is read.
    FakeEngine e;
    ScriptedHost h;
    ScriptedRandom r;
    Chomper fresh(e, h, r);
    EXPECT_FLOAT_EQ(fresh.getSpeed(), 0.25f);
    EXPECT_EQ(fresh.getSmart(), 0);
    EXPECT_FALSE(fresh.isPlayer());
}

TEST_F(ChomperTest, SpeedFollowsTheScoreWithinTheLevelsBounds) {
    struct Case {
        const char* name;
        ChomperPace pace;
        float expected;
    };
    // The speed is minimum + (maximum - minimum) * progress, with progress clamped to the range 0
    // to 1. Half way gives 0.25 + 0.75 * 0.5 = 0.625. When the maximum lies below the minimum, the
    // minimum stays.
    const Case cases[] = {
        {"half way", {0, 0.25f, 1.0f, 0.5f}, 0.625f},
        {"start", {0, 0.25f, 1.0f, 0.0f}, 0.25f},
        {"progress past 1 stays at the maximum", {0, 0.25f, 1.0f, 1.5f}, 1.0f},
        {"negative progress stays at the minimum", {0, 0.25f, 1.0f, -0.5f}, 0.25f},
        {"maximum below minimum leaves the minimum", {0, 1.0f, 0.5f, 0.3f}, 1.0f},
    };
    for (const Case& c : cases) {
        host.pace = c.pace;
        chomper.tick();
        EXPECT_FLOAT_EQ(chomper.getSpeedField(), c.expected) << c.name;
        // Each tick sets the chomper off on a walk, so stop() returns it to idle before the next
        // case's tick reads the pace again.
        chomper.stop();
    }
}

TEST_F(ChomperTest, Smartness0WalksToRandomFreeCellsOneAfterAnother) {
    host.freeCells = {{3, 0}, {3, 2}};
    chomper.tick();
    EXPECT_EQ(chomper.getTarget(), (Cell{3, 0}));
    EXPECT_TRUE(chomper.isWalking());
    // While walking, a tick chooses nothing new, so the host is still asked for a free cell only
    // once.
    chomper.tick();  // walking: no new target
    EXPECT_EQ(host.freeCellAsks, 1);
    walkToEnd();
    EXPECT_EQ(chomper.getCell(), (Cell{3, 0}));
    chomper.tick();
    EXPECT_EQ(chomper.getTarget(), (Cell{3, 2}));
    walkToEnd();
    EXPECT_EQ(chomper.getCell(), (Cell{3, 2}));
    // With the list of free cells used up, the tick finds nothing, so the old target stays and no
    // walk starts.
    chomper.tick();  // no free cell left: stays
    EXPECT_FALSE(chomper.isWalking());
    EXPECT_EQ(chomper.getTarget(), (Cell{3, 2}));
}

TEST_F(ChomperTest, Smartness1ArrivesWhereThePreyStoodWhenItSetOut) {
    host.pace.smart = 1;
    prey.setCell(0, 3);
    chomper.tick();
    EXPECT_EQ(chomper.getSmart(), 1);
    EXPECT_EQ(chomper.getTarget(), (Cell{0, 3}));
    // The target was fixed when the chomper set out, so moving the prey mid-walk changes nothing
    // until the next idle tick. At smartness 1 the host is never asked for a free cell.
    prey.setCell(5, 5);
    chomper.tick();
    walkToEnd();
    EXPECT_EQ(chomper.getCell(), (Cell{0, 3}));
    chomper.tick();
    EXPECT_EQ(chomper.getTarget(), (Cell{5, 5}));
    EXPECT_EQ(host.freeCellAsks, 0);
}

TEST_F(ChomperTest, ABoostedOrFrozenChomperWandersInsteadOfChasing) {
    host.pace.smart = 1;
    struct Case {
        const char* name;
        bool hurried, frozen;
    };
    // Even at smartness 1, a hurried or frozen chomper takes the host's free cell (2, 0) instead
    // of the prey's cell (6, 6).
    for (const Case& c : {Case{"hurried", true, false}, Case{"frozen", false, true}}) {
        chomper.stop();
        chomper.setHurried(c.hurried);
        chomper.setFrozen(c.frozen);
        host.freeCells = {{2, 0}};
        chomper.tick();
        EXPECT_EQ(chomper.getTarget(), (Cell{2, 0})) << c.name;
        chomper.setHurried(false);
        chomper.setFrozen(false);
    }
    // Frozen, it stands still on its route.
    chomper.stop();
    chomper.setCell(0, 0);
    chomper.setFrozen(true);
    host.freeCells = {{4, 0}};
    chomper.tick();
    // The frozen chomper has a route but never moves, so walkToEnd runs its full 100 frames and
    // the chomper is still on (0, 0).
    walkToEnd();
    EXPECT_EQ(chomper.getCell(), (Cell{0, 0}));
}

TEST_F(ChomperTest, Smartness2LeapsWhenTheDrawIsBelowTheSpeed) {
    // Smartness 2 at speed 1.5. The draw is divided by 1000 and a leap happens only when the
    // result is below the speed.
    host.pace = {2, 1.5f, 1.5f, 0.0f};
    chomper.tick();  // speed 1.5, sets off toward the prey
    chomper.stop();
    prey.setCell(2, 4);
    prey.setTarget({5, 4});
    chomper.setCell(2, 2);
    engine.sent.clear();
    random.values = {1499};  // 1.499 < 1.5
    // The leap lands on the prey's target (5, 4), not on the prey's cell (2, 4). It plays at rate
    // 2 and sends message 508 with 0, meaning not the player.
    chomper.onWalkEnd({2, 2});
    EXPECT_TRUE(chomper.isWarping());
    EXPECT_EQ(engine.animOn(chomper.getSprite()), "glorper_walk_sw");
    EXPECT_FLOAT_EQ(engine.animRateOn(chomper.getSprite()), 2.0f);
    EXPECT_EQ(engine.sent, (std::vector<std::pair<int, int>>{{508, 0}}));
    engine.frameDelta = 1.0f;
    chomper.animate();
    EXPECT_EQ(chomper.getCell(), (Cell{5, 4}));

    chomper.stop();
    engine.sent.clear();
    host.itemCells = {{5, 4}};
    // 1500 / 1000 = 1.5 is not below 1.5, so no leap. At smartness 2 this walk end is also not
    // treated as an arrival: no message is sent and the item at (5, 4) is not eaten.
    random.values = {1500};  // 1.5: no leap, and no arrival either
    chomper.onWalkEnd({5, 4});
    EXPECT_FALSE(chomper.isWarping());
    EXPECT_TRUE(engine.sent.empty());
    EXPECT_TRUE(host.eats.empty());
}

TEST_F(ChomperTest, LeapShareFollowsTheSpeed) {
    struct Case {
        float speed;
        int leaps;
    };
    // One draw per walk end, v from 0 to 2999. Every v with v / 1000 below the speed leaps, which
    // gives 1500, 3000 (all of them) and 250.
    for (const Case& c : {Case{1.5f, 1500}, Case{3.0f, 3000}, Case{0.25f, 250}}) {
        host.pace = {2, c.speed, c.speed, 0.0f};
        chomper.tick();
        engine.sent.clear();
        for (int v = 0; v < 3000; ++v) {
            chomper.stop();
            random.values = {v};
            chomper.onWalkEnd(chomper.getCell());
        }
        EXPECT_EQ(static_cast<int>(engine.sent.size()), c.leaps) << c.speed;
    }
}

TEST_F(ChomperTest, BelowSmartness2AWalkEndIsAnArrival) {
    host.pace.smart = 1;
    chomper.tick();
    host.itemCells = {{6, 6}};
    engine.sent.clear();
    walkToEnd();
    // The route from (0, 0) to (6, 6) enters twelve cells. Each of the first eleven sends 503 and
    // the last sends 502, all with 0 because the chomper is not the player. Only (6, 6) holds an
    // item.
    EXPECT_EQ(engine.sent, (std::vector<std::pair<int, int>>{{503, 0}, {503, 0}, {503, 0}, {503, 0}, {503, 0}, {503, 0},
                                                             {503, 0}, {503, 0}, {503, 0}, {503, 0}, {503, 0}, {502, 0}}));
    EXPECT_EQ(host.eats, (std::vector<Cell>{{6, 6}}));
}

TEST_F(ChomperTest, WanderTakesARandomFreeCell) {
    // With no free cell offered, wandering starts no walk.
    chomper.wander();
    EXPECT_FALSE(chomper.isWalking());
    host.freeCells = {{0, 4}};
    chomper.wander();
    EXPECT_TRUE(chomper.isWalking());
    EXPECT_EQ(chomper.getTarget(), (Cell{0, 4}));
}

}  // namespace
