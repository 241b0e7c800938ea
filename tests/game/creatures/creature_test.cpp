// Creatures over the walker: speed rule, walk animations by direction, cell checks and the
// messages 502 and 503, freezing, auto-feed, leap ends, and the glorpers' loading and trail.
#include <gtest/gtest.h>

#include "game/board/BoardProjection.h"

#include "engine/emitter/Emitter.h"

#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "game/FakeEngine.h"
#include "game/GameDoubles.h"
#include "game/creatures/Chomper.h"
#include "game/creatures/Glorper.h"

namespace {

// Cost 10 on every cell of the walker's own grid, so routes meet no walls.
void plainCosts(Walker& w) { setAllCosts(w.getGrid(), 10); }

class CreatureTest : public ::testing::Test {
protected:
    CreatureTest() {
        glorper.load(FixedString("glorper_male"));
        plainCosts(glorper);
    }
    // Runs n animation frames, each of dt seconds.
    void frames(int n, float dt) {
        engine.frameDelta = dt;
        for (int i = 0; i < n; ++i) glorper.animate();
    }

    FakeEngine engine;
    ScriptedHost host;
    ScriptedRandom random;
    MaleGlorper glorper{engine, host};
};

// Unlike directionTo, a step that changes y wins over one that changes x. A diagonal step (3, 3)
// therefore gives SW, and a zero step falls to SW as well.
TEST(WalkDirection, FollowsTheStep) {
    struct Case {
        Cell cell, next;
        int expected;
    };
    const Case cases[] = {{{2, 2}, {2, 3}, kWalkSW}, {{2, 2}, {2, 1}, kWalkNE}, {{2, 2}, {3, 2}, kWalkSE},
                          {{2, 2}, {1, 2}, kWalkNW}, {{2, 2}, {2, 2}, kWalkSW}, {{2, 2}, {3, 3}, kWalkSW}};
    for (const Case& c : cases) EXPECT_EQ(walkDirection(c.cell, c.next), c.expected) << c.next.x << "," << c.next.y;
}

// A player has base speed 1, and hurrying or auto-feed raises it to 3. A chomper goes from 0.25 to
// 2 under the same flags. Freezing gives 0 even when hurried. isBoosted is true whenever any of
// the three flags is set.
TEST(CreatureSpeed, FlagsAndPlayerDecide) {
    struct Case {
        const char* name;
        bool player, autoFeed, hurried, frozen;
        float expected;
    };
    const Case cases[] = {
        {"plain glorper", true, false, false, false, 1.0f},  {"hurried glorper", true, false, true, false, 3.0f},
        {"feeding glorper", true, true, false, false, 3.0f}, {"frozen hurried glorper", true, false, true, true, 0.0f},
        {"plain chomper", false, false, false, false, 0.25f}, {"hurried chomper", false, false, true, false, 2.0f},
        {"feeding chomper", false, true, false, false, 2.0f}, {"frozen chomper", false, false, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        FakeEngine engine;
        ScriptedHost host;
        ScriptedRandom random;
        MaleGlorper glorper(engine, host);
        Chomper chomper(engine, host, random);
        // Fresh doubles per case, so the flags of one case never carry into the next.
        Creature& creature = c.player ? static_cast<Creature&>(glorper) : chomper;
        creature.setHurried(c.hurried);
        creature.setFrozen(c.frozen);
        creature.setAutoFeed(c.autoFeed);
        EXPECT_FLOAT_EQ(creature.getSpeed(), c.expected) << c.name;
        EXPECT_EQ(creature.isBoosted(), c.autoFeed || c.hurried || c.frozen) << c.name;
    }
}

TEST_F(CreatureTest, LoadingMakesTheIceCubeAHiddenChild) {
    EXPECT_EQ(engine.nameOf(glorper.getSprite()), "glorper_male");
    EXPECT_EQ(engine.nameOf(glorper.getShadow()), "glorper_shadow");
    EXPECT_EQ(engine.nameOf(glorper.getOuchSound()), "male_ouch");
    EXPECT_EQ(engine.nameOf(glorper.getDustEmitter()), "dust_emitter");
    const char* walks[4] = {"glorper_walk_sw", "glorper_walk_se", "glorper_walk_ne", "glorper_walk_nw"};
    for (int d = 0; d < 4; ++d) EXPECT_EQ(engine.nameOf(glorper.getWalkAnim(d)), walks[d]);
    // The ice cube is parented to the glorper's sprite and starts hidden, while the glorper itself
    // is visible. The trail holds five copies.
    EXPECT_EQ(engine.parentOf(glorper.getIceCube()), static_cast<const void*>(glorper.getSprite()));
    EXPECT_EQ(engine.shapeGetVisible(glorper.getIceCube()), 0.0f);
    EXPECT_TRUE(glorper.isVisible());
    EXPECT_EQ(glorper.getTrail().getCount(), 5);
}

TEST(Glorpers, DifferOnlyInTheirHurtSound) {
    FakeEngine engine;
    ScriptedHost host;
    MaleGlorper male(engine, host);
    FemaleGlorper female(engine, host);
    male.load(FixedString("glorper_male"));
    // Both load the same name, yet the hurt sound differs by class. Unloading the male releases
    // his own walk animation and trail copy, but not the female's.
    female.load(FixedString("glorper_male"));
    EXPECT_EQ(engine.nameOf(male.getOuchSound()), "male_ouch");
    EXPECT_EQ(engine.nameOf(female.getOuchSound()), "female_ouch");
    EXPECT_TRUE(male.isPlayer());
    EXPECT_TRUE(female.isPlayer());
    Anim* walk = male.getWalkAnim(0);
    Sprite* copy = male.getTrail().getCopy(0);
    male.unload();
    EXPECT_TRUE(engine.isReleased(walk));
    EXPECT_TRUE(engine.isReleased(copy));
    EXPECT_FALSE(engine.isReleased(female.getWalkAnim(0)));
}

TEST_F(CreatureTest, AWalkPlaysTheAnimsAndSendsTheMessages) {
    // The route from (0, 0) runs (1, 0), (2, 0), (2, 1). Items lie on the first and the last of
    // these cells, and both are eaten.
    host.itemCells = {{1, 0}, {2, 1}};
    glorper.setTarget({2, 1});
    engine.calls.clear();
    frames(1, 0.01f);
    EXPECT_EQ(engine.animOn(glorper.getSprite()), "glorper_walk_se");
    // At speed 1 the walk animation plays at rate 4.
    EXPECT_FLOAT_EQ(engine.animRateOn(glorper.getSprite()), 4.0f);
    frames(1, 0.25f);  // onto (1, 0); (2, 0) and (1, 1) tie and the right-hand link was added first
    EXPECT_EQ(engine.animOn(glorper.getSprite()), "glorper_walk_se");
    frames(1, 0.25f);  // onto (2, 0), heading for (2, 1)
    EXPECT_EQ(engine.animOn(glorper.getSprite()), "glorper_walk_sw");
    frames(1, 0.25f);
    EXPECT_EQ(host.eats, (std::vector<Cell>{{1, 0}, {2, 1}}));
    EXPECT_EQ(host.eaters.front(), &glorper);
    // Each cell entered before the end sends 503 and the end sends 502; 1 marks the player. (2, 0)
    // sends a message even though it holds no item.
    EXPECT_EQ(engine.sent, (std::vector<std::pair<int, int>>{{503, 1}, {503, 1}, {502, 1}}));
}

TEST_F(CreatureTest, TheStartCellIsCheckedWithoutAMessage) {
    // The start cell's item is eaten when the walk sets out, but that check sends no message.
    host.itemCells = {{0, 0}};
    glorper.setTarget({0, 2});
    frames(1, 0.01f);
    EXPECT_EQ(host.eats, (std::vector<Cell>{{0, 0}}));
    EXPECT_TRUE(engine.sent.empty());
}

TEST_F(CreatureTest, TheChomperSendsItsMessagesAsNotThePlayer) {
    Chomper chomper(engine, host, random);
    chomper.load(FixedString("chomper"));
    plainCosts(chomper);
    // The speed field is set directly so that one 0.25 s frame reaches (1, 0), which is the end of
    // this walk.
    chomper.setSpeedField(1.0f);
    chomper.setTarget({1, 0});
    engine.frameDelta = 0.01f;
    chomper.animate();
    engine.frameDelta = 0.25f;
    chomper.animate();
    EXPECT_EQ(engine.sent, (std::vector<std::pair<int, int>>{{502, 0}}));
}

TEST_F(CreatureTest, FreezingStopsTheWalkMidStepAndThawingGoesOn) {
    glorper.setTarget({2, 0});
    // The starting frame's time is not counted, so freezing comes 0.1 s into the first step.
    frames(1, 0.01f);
    frames(1, 0.1f);
    glorper.setFrozen(true);
    EXPECT_EQ(engine.animOn(glorper.getIceCube()), "ice_appear");
    EXPECT_EQ(engine.shapeGetVisible(glorper.getIceCube()), 1.0f);
    // Freezing shows the ice cube with "ice_appear" and clears the walk animation.
    EXPECT_EQ(engine.animOn(glorper.getSprite()), "");
    const float timer = glorper.getStepTimer();
    // Ten half-second frames leave the step timer and the cell unchanged, and a frozen glorper
    // cannot be directed.
    frames(10, 0.5f);
    EXPECT_EQ(glorper.getStepTimer(), timer);
    EXPECT_EQ(glorper.getCell(), (Cell{0, 0}));
    EXPECT_FALSE(glorper.canBeDirected());
    glorper.setFrozen(false);
    EXPECT_EQ(engine.animOn(glorper.getIceCube()), "");
    EXPECT_EQ(engine.shapeGetVisible(glorper.getIceCube()), 0.0f);
    // The 0.1 s from before the freeze plus 0.15 s make the 0.25 s step, so the glorper now
    // reaches (1, 0).
    frames(1, 0.15f);
    EXPECT_EQ(glorper.getCell(), (Cell{1, 0}));
}

TEST_F(CreatureTest, AutoFeedHeadsForFoodAndRetargetsAtEveryArrival) {
    host.hasFood = true;
    host.food = {0, 2};
    // Turning auto-feed on aims at the host's food at once and takes away direct control.
    glorper.setAutoFeed(true);
    EXPECT_EQ(glorper.getTarget(), (Cell{0, 2}));
    EXPECT_FALSE(glorper.canBeDirected());
    frames(1, 0.01f);
    host.food = {3, 2};
    // At speed 3 a step takes 0.25 / 3 ≈ 0.083 s, so 0.2 s covers the two steps to (0, 2). The
    // arrival retargets to the moved food at (3, 2) and leaves the route pending.
    frames(2, 0.1f);  // at speed 3 two frames of 0.1 s cover both steps, arriving on (0, 2)
    EXPECT_EQ(glorper.getCell(), (Cell{0, 2}));
    EXPECT_EQ(glorper.getTarget(), (Cell{3, 2}));
    EXPECT_TRUE(glorper.isRoutePending());
    frames(1, 0.1f);  // the idle frame sets off toward the next food
    EXPECT_TRUE(glorper.isWalking());
    EXPECT_GT(engine.emitted(glorper.getDustEmitter()), 0);
}

TEST_F(CreatureTest, ALeapEndEmitsDustAndTakesItsCellAsTarget) {
    host.itemCells = {{3, 3}};
    glorper.setTarget({5, 0});
    glorper.startWarp({3, 3});
    engine.calls.clear();
    // The leap here ends within one 1 s frame, and its end emits 20 dust particles once.
    frames(1, 1.0f);
    EXPECT_EQ(engine.callsStartingWith("emit"), (std::vector<std::string>{"emit dust_emitter 20"}));
    // The dust starts at the landing cell's plain point (no walk offset once landed).
    Shape* dust = glorper.getDustEmitter();
    const ScreenPoint landing = cellScreenPoint({3, 3});
    EXPECT_FLOAT_EQ(engine.shapeGetPosX(dust), landing.x);
    EXPECT_FLOAT_EQ(engine.shapeGetPosY(dust), landing.y);
    // The landing cell replaces the old target (5, 0), and its item is eaten.
    EXPECT_EQ(glorper.getTarget(), (Cell{3, 3}));
    EXPECT_EQ(host.eats, (std::vector<Cell>{{3, 3}}));
}

TEST_F(CreatureTest, ALeapEndResumesTheRouteWhileTheGoalMarkerShows) {
    glorper.setTarget({5, 0});
    frames(1, 0.01f);
    // With the resume flag set and the goal marker showing, the walk to (5, 0) goes on from the
    // landing cell (3, 3), and the flag is cleared.
    glorper.setResumeAfterWarp(true);
    host.goalMarkerVisible = true;
    glorper.startWarp({3, 3});
    frames(1, 1.0f);
    EXPECT_EQ(glorper.getTarget(), (Cell{5, 0}));
    EXPECT_TRUE(glorper.isWalking());
    EXPECT_EQ(glorper.getRouteCell(0), (Cell{3, 3}));
    EXPECT_FALSE(glorper.isResumeAfterWarp());
}

TEST_F(CreatureTest, AnIdleTickStopsTheWalkAnimation) {
    glorper.setTarget({1, 0});
    frames(1, 0.01f);
    // A tick during a walk leaves the animation playing; only a tick after arrival at (1, 0)
    // clears it.
    glorper.tick();
    EXPECT_EQ(engine.animOn(glorper.getSprite()), "glorper_walk_se");
    frames(1, 0.25f);
    glorper.tick();
    EXPECT_EQ(engine.animOn(glorper.getSprite()), "");
}

TEST_F(CreatureTest, TheTrailShowsOnlyUnderABonusOrALeap) {
    // The sprite is moved between ticks so that the trail copies have distinct positions to show.
    engine.shapeSetPosX(glorper.getSprite(), 100.0f);
    auto visibleCopies = [&] {
        int n = 0;
        for (int i = 0; i < glorper.getTrail().getCount(); ++i)
            if (engine.shapeGetVisible(glorper.getTrail().getCopy(i)) != 0.0f) ++n;
        return n;
    };
    // With no boost, six ticks show no copies.
    for (int i = 0; i < 6; ++i) glorper.tick();
    EXPECT_EQ(visibleCopies(), 0);
    glorper.setHurried(true);
    // Once hurried, five ticks at new positions make all five copies visible, and hideTrail hides
    // them all again.
    for (int i = 0; i < 5; ++i) {
        engine.shapeSetPosX(glorper.getSprite(), 110.0f + 10.0f * i);
        glorper.tick();
    }
    EXPECT_EQ(visibleCopies(), 5);
    glorper.hideTrail();
    EXPECT_EQ(visibleCopies(), 0);
}

}  // namespace
