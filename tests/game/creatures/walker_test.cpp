// The walker's timing and route handling: steps every 0.25 s at speed 1, several cells in one
// long frame, pending routes, failed and one-cell searches, leaps along an arc, walk offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "game/FakeEngine.h"
#include "game/GameDoubles.h"
#include "game/board/BoardProjection.h"
#include "game/creatures/Walker.h"

namespace {

// Formats a cell as "x,y" for the event strings.
std::string cellText(Cell c) { return std::to_string(c.x) + "," + std::to_string(c.y); }

class RecordingWalker : public Walker {
public:
    // Loads its own sprite and shadow into the base's fields and sets plain costs, so no level is
    // needed.
    RecordingWalker(FakeEngine& engine, CreatureHost& host) : Walker(engine, host) {
        sprite_ = engine.loadSprite(FixedString("walker"));
        shadow_ = engine.loadSprite(FixedString("walker_shadow"));
        setAllCosts(getGrid(), 10);
    }
    // Each walk hook records its event and then calls the base, so the walking behaviour itself is
    // unchanged.
    void onWalkStart(Cell cell, Cell next) override {
        events.push_back("start " + cellText(cell) + " " + cellText(next));
        Walker::onWalkStart(cell, next);
    }
    void onStep(Cell cell, Cell next) override {
        events.push_back("step " + cellText(cell) + " " + cellText(next));
        Walker::onStep(cell, next);
    }
    void onWalkEnd(Cell cell) override {
        events.push_back("end " + cellText(cell));
        Walker::onWalkEnd(cell);
    }
    // The leap end is only recorded; the base hook is not called.
    void onWarp(Cell cell) override { events.push_back("warp " + cellText(cell)); }
    // The speed comes from a public field so that tests can change it between frames.
    float getSpeed() const override { return speed; }

    std::vector<std::string> events;
    float speed = 1.0f;
};

class WalkerTest : public ::testing::Test {
protected:
    // Runs frames of the given lengths and answers the events of each frame joined by " | ".
    std::vector<std::string> run(const std::vector<float>& frames) {
        std::vector<std::string> out;
        for (float dt : frames) {
            walker.events.clear();
            engine.frameDelta = dt;
            walker.animate();
            std::string joined;
            for (const std::string& e : walker.events) joined += (joined.empty() ? "" : " | ") + e;
            out.push_back(joined);
        }
        return out;
    }

    FakeEngine engine;
    ScriptedHost host;
    RecordingWalker walker{engine, host};
};

TEST_F(WalkerTest, ThreeCellsAtSpeedOne) {
    walker.setTarget({2, 0});
    // setTarget only marks the route as pending; the walk starts on the next frame.
    EXPECT_TRUE(walker.isRoutePending());
    EXPECT_FALSE(walker.isWalking());
    const std::vector<std::string> expected = {
        "start 0,0 1,0",  // the idle frame finds the route at once, whatever its length
        "",               // 0.125 s
        "step 1,0 2,0",   // 0.25 s
        "",               // 0.375 s
        "end 2,0",        // 0.5 s
        "",
    };
    // The starting frame's 0.125 s does not count toward the step, so the first step completes two
    // frames later. At speed 1 each cell takes 0.25 s.
    EXPECT_EQ(run({0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f}), expected);
    EXPECT_EQ(walker.getCell(), (Cell{2, 0}));
    EXPECT_FALSE(walker.isWalking());
}

TEST_F(WalkerTest, SpeedScalesTheStep) {
    struct Case {
        const char* name;
        float speed;
        float frame;
        int framesToEnd;
    };
    // A step lasts 0.25 / speed seconds. The two cells after the start take 0.5 s, which is four
    // frames of 0.125 at speed 1, two at speed 2 and eight at speed 0.5.
    const Case cases[] = {{"speed 1", 1.0f, 0.125f, 4}, {"speed 2", 2.0f, 0.125f, 2}, {"speed 0.5", 0.5f, 0.125f, 8}};
    for (const Case& c : cases) {
        FakeEngine e;
        ScriptedHost h;
        RecordingWalker w(e, h);
        w.speed = c.speed;
        w.setTarget({2, 0});
        e.frameDelta = c.frame;
        w.animate();  // starts the walk
        int frames = 0;
        while (w.isWalking() && frames < 100) {
            w.animate();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToEnd) << c.name;
    }
}

TEST_F(WalkerTest, ALongFrameCrossesSeveralCells) {
    walker.setTarget({5, 0});
    const std::vector<std::string> expected = {
        "start 0,0 1,0",
        "step 1,0 2,0 | step 2,0 3,0 | step 3,0 4,0",  // 0.8 s: three cells, 0.2 s left of the fourth
        "step 4,0 5,0",                                // 0.2 s
        "end 5,0",                                     // 0.25 s
    };
    // 0.8 s reaches (1, 0), (2, 0) and (3, 0) at 0.25, 0.5 and 0.75 s. The next 0.2 s completes
    // (4, 0) at 1.0 s, and another 0.25 s ends on (5, 0). The step timer then reads a full 0.25 s.
    EXPECT_EQ(run({0.1f, 0.8f, 0.2f, 0.25f}), expected);
    EXPECT_NEAR(walker.getStepTimer(), 0.25f, 1e-5f);
}

TEST_F(WalkerTest, AStandingWalkerKeepsItsStep) {
    walker.setTarget({2, 0});
    run({0.1f, 0.1f});
    const float timer = walker.getStepTimer();
    walker.speed = 0.0f;
    // At speed 0 no frame advances the step timer, however long the frame is.
    EXPECT_EQ(run({1.0f, 5.0f}), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(walker.getStepTimer(), timer);
    walker.speed = 1.0f;
    // The 0.1 s already run plus 0.15 s make the 0.25 s step.
    EXPECT_EQ(run({0.15f}), (std::vector<std::string>{"step 1,0 2,0"}));
}

TEST_F(WalkerTest, ANewTargetAtTheLastCellContinuesWithoutAnEnd) {
    walker.setTarget({2, 0});
    run({0.125f, 0.25f});  // start, then the step onto (1, 0)
    walker.setTarget({2, 2});
    // On reaching (2, 0), the step event names (2, 0) as its own next cell. The new route then
    // starts from there without any end event.
    const std::vector<std::string> expected = {"step 2,0 2,0 | start 2,0 2,1", "step 2,1 2,2", "end 2,2"};
    EXPECT_EQ(run({0.25f, 0.25f, 0.25f}), expected);
}

TEST_F(WalkerTest, ANewTargetMidWalkTurnsAtTheNextStep) {
    walker.setTarget({3, 0});
    run({0.125f});
    walker.setTarget({1, 2});
    // The step being taken finishes first, and its event still names the old next cell (2, 0). The
    // new route then starts from (1, 0).
    const std::vector<std::string> expected = {"step 1,0 2,0 | start 1,0 1,1", "step 1,1 1,2", "end 1,2"};
    EXPECT_EQ(run({0.25f, 0.25f, 0.25f}), expected);
}

TEST_F(WalkerTest, AFailedSearchLeavesTheWalkerStanding) {
    walker.getGrid().setCellCost(4, 4, -1);
    // With the goal blocked, the host is asked 100 times for a free cell to use instead, and has
    // none.
    walker.setTarget({4, 4});  // no free cell to try instead
    EXPECT_EQ(host.freeCellAsks, 100);
    EXPECT_TRUE(walker.isRoutePending());
    // The search fails on the first frame: no events, no walk and no pending route, and the next
    // cell stays the current one.
    EXPECT_EQ(run({0.1f, 0.3f}), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(walker.isWalking());
    EXPECT_FALSE(walker.isRoutePending());
    EXPECT_EQ(walker.getCell(), (Cell{0, 0}));
    EXPECT_EQ(walker.getNextCell(), (Cell{0, 0}));
}

TEST_F(WalkerTest, AFailedSearchMidWalkStopsOnTheCellReached) {
    walker.setTarget({3, 0});
    run({0.1f});
    // The new goal is walled in after the target was accepted.
    walker.setTarget({6, 6});
    // The goal was accepted before its four neighbours were walled, so the failure shows only when
    // the route is searched at the next step.
    for (Cell c : {Cell{5, 6}, Cell{6, 5}, Cell{7, 6}, Cell{6, 7}}) walker.getGrid().setCellCost(c.x, c.y, -1);
    // The step onto (1, 0) is still reported. After that the walker stands there with no end
    // event.
    EXPECT_EQ(run({0.25f, 0.25f}), (std::vector<std::string>{"step 1,0 2,0", ""}));
    EXPECT_FALSE(walker.isWalking());
    EXPECT_EQ(walker.getCell(), (Cell{1, 0}));
}

TEST_F(WalkerTest, AOneCellRouteIsNoWalk) {
    walker.setCell(3, 3);
    walker.setTarget({3, 3});
    // When the route has only the walker's own cell, no start or end event is sent.
    EXPECT_EQ(run({0.1f, 0.3f}), (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(walker.isWalking());
}

TEST_F(WalkerTest, ABlockedTargetIsReplacedByARandomFreeCell) {
    walker.getGrid().setCellCost(4, 4, -1);
    walker.getGrid().setCellCost(5, 5, -1);
    // (5, 5) is blocked too, so it is passed over and the second free cell, (0, 3), is taken after
    // two asks.
    host.freeCells = {{5, 5}, {0, 3}, {7, 7}};
    walker.setTarget({4, 4});
    EXPECT_EQ(walker.getTarget(), (Cell{0, 3}));
    EXPECT_EQ(host.freeCellAsks, 2);
    EXPECT_EQ(run({0.1f}), (std::vector<std::string>{"start 0,0 0,1"}));
}

TEST_F(WalkerTest, TheWalkOffsetGrowsAcrossTheStep) {
    walker.setCell(2, 2);
    walker.setTarget({3, 2});
    run({0.01f});
    const ScreenPoint a = cellScreenPoint({2, 2});
    const ScreenPoint b = cellScreenPoint({3, 2});
    struct Case {
        float frame;
        float t;
    };
    // t is the share of the 0.25 s step already run: 0.0625 s gives 0.25, twice that gives 0.5,
    // and a further 0.125 s completes the step. Before arrival the offset is (b - a) * t.
    for (const Case& c : {Case{0.0625f, 0.25f}, Case{0.0625f, 0.5f}, Case{0.125f, 1.0f}}) {
        run({c.frame});
        const ScreenPoint o = walker.getWalkOffset();
        if (c.t >= 1.0f) {
            EXPECT_FLOAT_EQ(o.x, 0.0f);  // arrived: no walk
            continue;
        }
        EXPECT_FLOAT_EQ(o.x, (b.x - a.x) * c.t) << c.t;
        EXPECT_FLOAT_EQ(o.y, (b.y - a.y) * c.t) << c.t;
    }
}

TEST_F(WalkerTest, ALeapRisesInAnArcAndEndsOnItsCell) {
    // The size is set before this walker loads its sprite, so the placement of its sprite uses 40
    // by 50.
    engine.spriteSizes["walker"] = {40.0f, 50.0f};
    RecordingWalker w(engine, host);
    w.setCell(0, 0);
    w.startWarp({4, 0});
    EXPECT_TRUE(w.isWarping());
    EXPECT_FALSE(w.isWalking());
    const SpritePlacement from = placeSprite(engine, {0, 0}, w.getSprite());
    const SpritePlacement to = placeSprite(engine, {4, 0}, w.getSprite());
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    engine.frameDelta = 0.5f;
    w.animate();
    EXPECT_FLOAT_EQ(w.getWalkOffset().x, 0.0f);
    EXPECT_NEAR(engine.shapeGetOffsetX(w.getSprite()), dx * 0.5f, 1e-3f);
    // At 0.5 s the sprite sits halfway along the straight line, raised by half the straight
    // distance times sin(pi * 0.5). The shadow follows the straight line, and both are drawn at
    // depth -1000 while in the air.
    EXPECT_NEAR(engine.shapeGetOffsetY(w.getSprite()), dy * 0.5f - 0.5f * length, 1e-3f);
    EXPECT_NEAR(engine.shapeGetOffsetY(w.getShadow()), dy * 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(engine.shapeGetDepth(w.getSprite()), -1000.0f);
    EXPECT_FLOAT_EQ(engine.shapeGetDepth(w.getShadow()), -1000.0f);
    engine.frameDelta = 0.25f;
    w.animate();
    // At 0.75 s the sprite's height is 0.5 * length * sin(0.75 * pi) above the line.
    EXPECT_NEAR(engine.shapeGetOffsetY(w.getSprite()), dy * 0.75f - 0.5f * length * std::sin(std::numbers::pi_v<float> * 0.75f), 1e-3f);
    w.events.clear();
    // The third frame brings the total to 1 s and ends this leap. The walker takes the leap cell,
    // the offsets return to 0 and the route is emptied.
    w.animate();
    EXPECT_EQ(w.events, (std::vector<std::string>{"warp 4,0"}));
    EXPECT_EQ(w.getCell(), (Cell{4, 0}));
    EXPECT_FALSE(w.isWarping());
    EXPECT_EQ(engine.shapeGetOffsetX(w.getSprite()), 0.0f);
    EXPECT_EQ(engine.shapeGetOffsetY(w.getShadow()), 0.0f);
    EXPECT_EQ(w.getRouteLength(), 0);
}

TEST_F(WalkerTest, ALeapTakesOverAWalk) {
    walker.setTarget({3, 0});
    run({0.1f, 0.2f});
    walker.startWarp({0, 5});
    // The leap replaces the walk, so no step events follow. 0.5 s plus 0.6 s passes the leap's
    // length, and the warp event comes on the second frame.
    EXPECT_EQ(run({0.5f, 0.6f}), (std::vector<std::string>{"", "warp 0,5"}));
}

TEST_F(WalkerTest, StopReturnsToIdleFromAnywhere) {
    walker.setTarget({3, 0});
    run({0.1f, 0.1f});
    // After stop, a long frame raises no events, so no route is left to resume.
    walker.stop();
    EXPECT_FALSE(walker.isWalking());
    EXPECT_FALSE(walker.isRoutePending());
    EXPECT_EQ(walker.getRouteLength(), 0);
    EXPECT_EQ(run({1.0f}), (std::vector<std::string>{""}));
}

}  // namespace
