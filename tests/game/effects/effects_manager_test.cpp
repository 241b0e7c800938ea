// The effects manager on the recording engine: what load builds, the frame clock of an effect and
// its end, the holding state after the finale, reset, and the messages it takes.
#include <gtest/gtest.h>

#include <string>

#include "EffectsRig.h"
#include "engine/emitter/Emitter.h"
#include "engine/scene/Sprite.h"
#include "game/FakeEngine.h"
#include "game/board/BoardProjection.h"
#include "game/board/SpriteTrail.h"
#include "game/effects/EffectsManager.h"

namespace {

// Drives an EffectsManager against a FakeEngine that records calls, sent messages and shape state,
// with the rig host standing in for the play screen. Each test gets a fresh fixture. SetUp fixes
// the frame step at 1/8 s, loads the host with fifteen food kinds through the fake's variable map,
// loads the effects, then clears the call log so assertions see only what the test provokes. Tests
// start effects, step them with update and count frames until message 515 is sent, then check
// pause, input and visibility state. TearDown hands back the songs, shade image and car layers the
// manager made.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 0.125 is a power of two, so subtracting it from 3.0 reaches exactly 0.0 after 24 steps
        // with no rounding drift; the frame counts asserted below (25 for a bonus, 65 for the
        // finale) depend on that.
        engine.frameDelta = 0.125f;  // exact in binary: an effect of 3 s lasts 24 frames
        // Fifteen kinds so that kinds 11, 13 and 14, which the food bonuses switch items to,
        // exist; the setter writes straight into the fake engine's variable map before the host
        // reads the settings back.
        host.load(15, [this](const std::string& k, const std::string& v) { engine.vars[k] = v; });
        effects.load();
        // Load makes many engine calls; clearing them here lets a test expect an empty call list
        // when its own action should touch nothing.
        engine.calls.clear();
    }
    // The recording engine is never started, so nothing frees at shutdown what the real facade made.
    void TearDown() override {
        // Every slot is passed, empty ones included, since slot 7 stays null after load.
        for (int i = 0; i < EffectsManager::kSongSlots; ++i) engine.releaseMusic(effects.getSong(i));
        // The shade's image is reached through frame 0 of its sprite, the same image checked as
        // 640x480 at load.
        engine.releaseImage(engine.spriteGetFrame(effects.getShade(), 0));
        engine.releaseShape(effects.getCarBackLayer());
        engine.releaseShape(effects.getCarFrontLayer());
    }
    // Frames until message 515 is sent (the frame that sends it included); -1 after `limit`.
    int framesUntilDone(int limit) {
        // Frames are counted from 1, so the result is the number of update calls made, including
        // the one that sent 515.
        for (int frame = 1; frame <= limit; ++frame) {
            const size_t before = engine.sent.size();
            effects.update();
            // Only a message appended by this very update counts; a 515 left in sent from an
            // earlier effect would otherwise end the count at frame 1.
            if (engine.sent.size() > before && engine.sent.back().first == 515) return frame;
        }
        return -1;
    }

    FakeEngine engine;
    EffectsTestHost host{engine};
    EffectsManager effects{engine, host, host.random};
};

// Checks load's nodes by name or frame set. Every lightning strip, raindrop 80, frenzy copy 9 and
// icon 2 exist, with trails of 5. The shade is a hidden 640x480 layer, black with alpha 127 at
// both its first and last pixel.
TEST_F(EffectsTest, LoadBuildsEveryNodeOnceAndLeavesThemIdle) {
    EXPECT_EQ(effects.getEffect(), kEffectNone);
    EXPECT_EQ(effects.getTimeLeft(), 0.0f);
    EXPECT_FALSE(effects.isRunning());
    for (int i = 0; i < EffectsManager::kLightningStrips; ++i) EXPECT_EQ(engine.nameOf(effects.getLightning(i)), "lightning") << i;
    EXPECT_EQ(engine.framesOf(effects.getRaindrop(80)), "raindrop");
    EXPECT_EQ(engine.framesOf(effects.getFrenzyCopy(9)), "glorper_male");
    EXPECT_EQ(engine.framesOf(effects.getIcon(2)), "bonuses/bonus0");
    EXPECT_EQ(effects.getIconTrail(0).getCount(), 5);
    EXPECT_EQ(effects.getFrenzyTrail(9).getCount(), 5);
    Sprite* shade = effects.getShade();
    EXPECT_EQ(engine.shapeGetVisible(shade), 0.0f);
    EXPECT_EQ(engine.shapeGetBlendFunc(shade), 6);
    EXPECT_EQ(engine.shapeGetDepth(shade), -1500.0f);
    Image* image = engine.spriteGetFrame(shade, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(engine.imageGetWidth(image), 640);
    EXPECT_EQ(engine.imageGetHeight(image), 480);
    const uint8_t* px = engine.imageGetPixels(image);
    ASSERT_NE(px, nullptr);
    // The three colour bytes sum to zero only if each is zero.
    EXPECT_EQ(px[0] + px[1] + px[2], 0);
    EXPECT_EQ(px[3], 127);
    // (640*480-1)*4+3 is the alpha byte of the last RGBA pixel, so the fill is checked at both
    // ends of the image.
    EXPECT_EQ(px[(640 * 480 - 1) * 4 + 3], 127);
    EXPECT_EQ(effects.getSong(7), nullptr);
    EXPECT_EQ(engine.shapeGetVisible(effects.getCarBackLayer()), 0.0f);
    EXPECT_EQ(engine.shapeGetVisible(effects.getCarFrontLayer()), 0.0f);
    EXPECT_EQ(engine.nameOf(effects.getSound(EffectsManager::kSoundDrip)), "drip");
    // Nothing made at load shows before its effect places it.
    for (Sprite* waiting : {effects.getIcon(0), effects.getFrenzyCopy(0), effects.getRaindrop(0),
                            effects.getCarBackRider(), effects.getCarFrontRider()})
        EXPECT_EQ(engine.shapeGetVisible(waiting), 0.0f);
}

// Runs all seven bonus starters through one loop, a member pointer picking each method; sent and
// events are cleared each pass so a case sees only its own messages and host events.
TEST_F(EffectsTest, EveryBonusEffectRunsThreeSecondsOfFramesThenReportsItsNumber) {
    using Start = void (EffectsManager::*)(Creature*);
    const struct {
        const char* name;
        Start start;
        int effect;
    } cases[] = {
        {"speedy shoes", &EffectsManager::startSpeedyShoes, 0},  {"water walls", &EffectsManager::startWaterWalls, 1},
        {"frozen foe", &EffectsManager::startFrozenFoe, 2},      {"pizza party", &EffectsManager::startPizzaParty, 3},
        {"burger blast", &EffectsManager::startBurgerBlast, 4},  {"turkey time", &EffectsManager::startTurkeyTime, 5},
        {"feeding frenzy", &EffectsManager::startFeedingFrenzy, 6},
    };
    for (const auto& c : cases) {
        engine.sent.clear();
        host.events.clear();
        (effects.*c.start)(&host.male);
        EXPECT_EQ(effects.getEffect(), c.effect) << c.name;
        EXPECT_TRUE(effects.isRunning()) << c.name;
        EXPECT_FALSE(engine.isInputEnabled()) << c.name;
        EXPECT_TRUE(host.paused) << c.name;
        EXPECT_EQ(engine.animOn(effects.getShade()), "fill_pulse") << c.name;
        // 24 frames of 1/8 s bring the time to exactly 0; the 25th ends the effect.
        EXPECT_EQ(framesUntilDone(40), 25) << c.name;
        // The end message carries the effect's number as its parameter, and the number is cleared
        // to none only afterwards.
        EXPECT_EQ(engine.sent.back(), std::make_pair(515, c.effect)) << c.name;
        EXPECT_FALSE(effects.isRunning()) << c.name;
        EXPECT_EQ(effects.getEffect(), kEffectNone) << c.name;
        EXPECT_EQ(effects.getTimeLeft(), 0.0f) << c.name;
        EXPECT_TRUE(engine.isInputEnabled()) << c.name;
        EXPECT_FALSE(host.paused) << c.name;
        // After the end every icon is hidden and its trail disabled, so nothing from one case
        // shows in the next.
        for (int i = 0; i < EffectsManager::kIcons; ++i) {
            EXPECT_EQ(engine.shapeGetVisible(effects.getIcon(i)), 0.0f) << c.name;
            EXPECT_FALSE(effects.getIconTrail(i).isEnabled()) << c.name;
        }
        // Idle afterwards: further frames send nothing.
        EXPECT_EQ(framesUntilDone(5), -1) << c.name;
    }
}

// With 1/8 s frames the 24th update takes the time left from 0.125 to 0. That step alone fires the
// 50-particle star burst above the actor's cell, and the 25th update adds none.
TEST_F(EffectsTest, TheClosingBurstComesOnTheLastFrameStep) {
    effects.startSpeedyShoes(&host.male);
    Emitter* star = effects.getStarEmitter();
    for (int frame = 1; frame <= 23; ++frame) effects.update();
    EXPECT_EQ(engine.emitted(star), 0);
    effects.update();  // time left reaches 0: the burst
    EXPECT_EQ(engine.emitted(star), 50);
    EXPECT_FLOAT_EQ(engine.shapeGetColorG(star), 0.7f);
    // The burst sits 20 units above the actor's cell point as the board projection computes it.
    const ScreenPoint at = cellScreenPoint(host.male.getCell());
    EXPECT_FLOAT_EQ(engine.shapeGetPosX(star), at.x);
    EXPECT_FLOAT_EQ(engine.shapeGetPosY(star), at.y - 20.0f);
    effects.update();
    EXPECT_EQ(engine.emitted(star), 50);
}

// startLevelExit sets running but no effect number yet, posts 514 with 1.1 and starts the male's
// warp. The level-complete effect with its 8 s starts only on 514. After 65 frames the end 515
// carries 8, yet running stays true until reset.
TEST_F(EffectsTest, TheFinaleHoldsPlayUntilReset) {
    effects.startLevelExit();
    EXPECT_TRUE(effects.isRunning());
    EXPECT_EQ(effects.getEffect(), kEffectNone);
    EXPECT_EQ(engine.callsStartingWith("post 514").size(), 1u);
    EXPECT_EQ(engine.callsStartingWith("post 514").front(), "post 514 0 1.1");
    EXPECT_TRUE(host.male.isWarping());
    EXPECT_EQ(host.events.back(), "set sound celebrate");
    effects.update();  // no effect and no timer yet: nothing happens
    EXPECT_TRUE(engine.sent.empty());
    // The posted 514 is delivered by hand here; the rest of the finale starts only on it.
    effects.onMessage(514, 0);
    EXPECT_EQ(effects.getEffect(), kEffectLevelComplete);
    EXPECT_EQ(effects.getTimeLeft(), 8.0f);
    // 8 s at 1/8 s per frame takes 64 frames to reach 0, and the 65th ends it.
    EXPECT_EQ(framesUntilDone(100), 65);  // 64 frames of 1/8 s, then the end
    EXPECT_EQ(engine.sent.back(), std::make_pair(515, 8));
    EXPECT_TRUE(effects.isRunning());  // holding
    EXPECT_EQ(effects.getTimeLeft(), 0.0f);
    // Holding: further frames send nothing.
    EXPECT_EQ(framesUntilDone(10), -1);
    effects.reset();
    EXPECT_FALSE(effects.isRunning());
}

// After 4 frames of 1/8 s the frenzy has 3.0 - 0.5 = 2.5 s left. Reset stops running and hides the
// copies and trails, but leaves the effect number and time as they were. Later updates neither
// count down nor send 515.
TEST_F(EffectsTest, ResetMidEffectStopsItsVisualsButKeepsItsNumberAndTime) {
    effects.startFeedingFrenzy(&host.male);
    for (int frame = 0; frame < 4; ++frame) effects.update();
    effects.reset();
    EXPECT_FALSE(effects.isRunning());
    EXPECT_EQ(effects.getEffect(), kEffectFeedingFrenzy);
    EXPECT_FLOAT_EQ(effects.getTimeLeft(), 2.5f);
    EXPECT_FALSE(effects.getFrenzyTrail(0).isEnabled());
    EXPECT_EQ(engine.shapeGetVisible(effects.getFrenzyCopy(0)), 0.0f);
    EXPECT_EQ(framesUntilDone(40), -1);
    EXPECT_FLOAT_EQ(effects.getTimeLeft(), 2.5f);
}

// Each id, including the end id 515 and ids outside the effects' range, must leave the engine
// uncalled and no effect started, with a food item on the board for any handler to act on.
TEST_F(EffectsTest, OnlyTheEffectMessagesDoAnything) {
    host.addFood({{1, 1}});
    for (int id : {500, 501, 502, 503, 504, 505, 506, 507, 508, 515, 516, 0, -1}) {
        engine.calls.clear();
        effects.onMessage(id, 0);
        EXPECT_TRUE(engine.calls.empty()) << id;
        EXPECT_EQ(effects.getEffect(), kEffectNone) << id;
    }
}

}  // namespace
