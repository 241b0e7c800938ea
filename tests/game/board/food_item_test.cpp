// Food types, food items and bonus items: kinds clamped into the table, eating only after the
// fall, the glow's on and off, points, and the bonus's busy time.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "game/FakeEngine.h"
#include "game/GameDoubles.h"
#include "game/board/BoardProjection.h"
#include "game/board/BonusItem.h"
#include "game/board/FoodItem.h"
#include "game/board/FoodType.h"

namespace {

// Fixture whose engine settings feed the food table; `types` is declared after `engine` so that it
// is built on an engine that already exists.
class FoodTest : public ::testing::Test {
protected:
    // Writes the settings for `count` kinds, then loads the table, so the settings must be in
    // place before `loadFoodTypes` runs. Kind i is named "dish<i>" and worth "5*(i+1)pts", with
    // green 0.25 and blue i.0. Kind 1 therefore reads "10pts" and is expected to give 10 points,
    // and kind 2 gets a blue of 2.0.
    void loadTypes(int count) {
        engine.vars["foodCount"] = std::to_string(count);
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            engine.vars["food" + n] = "dish" + n;
            engine.vars["points" + n] = std::to_string(5 * (i + 1)) + "pts";
            engine.vars["color" + n + "R"] = "0.5";
            engine.vars["color" + n + "G"] = "0.25";
            engine.vars["color" + n + "B"] = std::to_string(i) + ".0";
        }
        // The table is read only here, so settings written after this call are not seen by
        // `types`.
        types.loadFoodTypes();
    }

    FakeEngine engine;
    ScriptedRandom random;
    FoodTypeTable types{engine};
};

// The fall animation and the points font are fixed names that do not depend on the kind settings.
// Each kind's sprite is named "food/" plus its dish name.
TEST_F(FoodTest, TypesAreReadFromTheSettings) {
    loadTypes(3);
    ASSERT_EQ(types.getFoodTypeCount(), 3);
    EXPECT_EQ(types.get(1).points, 10);
    EXPECT_EQ(engine.nameOf(types.get(2).sprite), "food/dish2");
    EXPECT_FLOAT_EQ(types.get(2).colorB, 2.0f);
    EXPECT_FLOAT_EQ(types.get(0).colorG, 0.25f);
    EXPECT_EQ(engine.nameOf(types.getFallAnim()), "food_fall");
    EXPECT_EQ(engine.nameOf(types.getPointsFont()), "cooper_glow_numbers");
}

// Twenty kinds are offered, but the table holds at most kMaxFoodKinds of them.
TEST_F(FoodTest, NoMoreKindsThanALevelCanAllow) {
    loadTypes(20);
    EXPECT_EQ(types.getFoodTypeCount(), kMaxFoodKinds);
}

// With no kinds loaded, `create` fails and leaves no sprite and zero points.
TEST_F(FoodTest, AFoodNeedsAKindToExist) {
    FoodItem item(engine, random, types);
    EXPECT_FALSE(item.create());
    EXPECT_EQ(item.getSprite(), nullptr);
    EXPECT_EQ(item.getPoints(), 0);
}

// With 4 kinds the valid range is 0 to 3. A kind of 9 clamps to 3, a kind of -4 clamps to 0, and 2
// and 3 stay as they are. Each `setKind` also changes the sprite's frames to the clamped kind's
// dish and leaves the sprite hidden.
TEST_F(FoodTest, KindsAreClampedIntoTheTable) {
    loadTypes(4);
    FoodItem item(engine, random, types);
    ASSERT_TRUE(item.create());
    struct Case {
        int kind, expected;
    };
    for (const Case& c : {Case{2, 2}, Case{9, 3}, Case{-4, 0}, Case{3, 3}}) {
        item.setKind(c.kind);
        EXPECT_EQ(item.getKind(), c.expected) << c.kind;
        EXPECT_EQ(engine.framesOf(item.getSprite()), "food/dish" + std::to_string(c.expected)) << c.kind;
        EXPECT_EQ(engine.shapeGetVisible(item.getSprite()), 0.0f) << c.kind;
    }
    // The last case set kind 3, which is worth 5 * (3 + 1) = 20 points.
    EXPECT_EQ(item.getPoints(), 20);
    // The shadow is a black sprite at 0.4 alpha, whatever the kind.
    EXPECT_FLOAT_EQ(engine.spriteGetColorA(item.getShadow()), 0.4f);
    EXPECT_FLOAT_EQ(engine.spriteGetColorR(item.getShadow()), 0.0f);
}

// A food that was created but not shown cannot be eaten. `show` starts the fall on the sprite and
// a fade-in on the shadow, and the food becomes edible only once the fall animation has finished.
// Hiding it makes it inedible again.
TEST_F(FoodTest, ShownFoodIsEatenOnlyOnceItHasFallen) {
    loadTypes(1);
    FoodItem item(engine, random, types);
    ASSERT_TRUE(item.create());
    EXPECT_FALSE(item.canBeEaten());
    item.show();
    EXPECT_EQ(engine.animOn(item.getSprite()), "food_fall");
    EXPECT_EQ(engine.animOn(item.getShadow()), "food_fadein");
    EXPECT_FALSE(item.canBeEaten());
    engine.finishAnim(item.getSprite());
    EXPECT_TRUE(item.canBeEaten());
    item.hide();
    EXPECT_FALSE(item.canBeEaten());
    EXPECT_FALSE(item.isVisible());
}

// Clearing the log drops the calls made by `create`. Repeated `glowOn` and `glowOff` calls must
// each play their fade only once, so the glow must keep track of whether it is already on.
TEST_F(FoodTest, TheGlowFadesInAndOutOnce) {
    loadTypes(1);
    FoodItem item(engine, random, types);
    ASSERT_TRUE(item.create());
    engine.calls.clear();
    item.glowOn();
    item.glowOn();
    item.glowOff();
    item.glowOff();
    EXPECT_EQ(engine.callsStartingWith("play"),
              (std::vector<std::string>{"play fadein on food_glow at 1", "play fadeout on food_glow at 1"}));
}

// `hide` switches the glow off itself, with the same fadeout that `glowOff` plays.
TEST_F(FoodTest, HidingSwitchesTheGlowOff) {
    loadTypes(1);
    FoodItem item(engine, random, types);
    ASSERT_TRUE(item.create());
    item.show();
    item.glowOn();
    item.hide();
    EXPECT_FALSE(item.isGlowing());
    EXPECT_EQ(engine.animOn(item.getGlow()), "fadeout");
}

// The first random value (0) sets the phase, and a 0.5 s frame moves it to 0.5. At that point the
// bob is -2, so the glow sits 2 units above the cell's placement and one depth step in front of
// it.
TEST_F(FoodTest, TheGlowBobsOverAGlowingFood) {
    loadTypes(1);
    engine.spriteSizes["food_glow"] = {20.0f, 30.0f};
    random.values = {0};  // phase 0
    FoodItem item(engine, random, types);
    ASSERT_TRUE(item.create());
    item.setCell(3, 4);
    item.show();
    item.glowOn();
    engine.frameDelta = 0.5f;  // phase 0.5: sin(90 degrees) = 1, bob = 5 - 7
    item.animate();
    const SpritePlacement at = placeSprite(engine, {3, 4}, item.getGlow());
    EXPECT_FLOAT_EQ(engine.shapeGetPosX(item.getGlow()), at.x);
    EXPECT_NEAR(engine.shapeGetPosY(item.getGlow()), at.y - 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(engine.shapeGetDepth(item.getGlow()), at.depth + 1.0f);
    // After `hide`, `animate` hides the glow again even though it was forced visible, so `animate`
    // must follow the item's shown state.
    item.hide();
    engine.shapeSetVisible(item.getGlow(), 1.0f);
    item.animate();
    EXPECT_EQ(engine.shapeGetVisible(item.getGlow()), 0.0f);
}

// Kind 2 at cell (8,0) fixes where the points text goes. Clearing the log first means exactly two
// calls are expected: setting the text to the amount passed in, then playing the popup animation.
TEST_F(FoodTest, ThePopupSaysTheAmountItIsGivenInTheKindsColour) {
    loadTypes(3);
    FoodItem item(engine, random, types);
    ASSERT_TRUE(item.create());
    item.setKind(2);
    item.setCell(8, 0);
    engine.calls.clear();
    item.showPoints(42);
    Text* text = item.getPointsText();
    EXPECT_FLOAT_EQ(engine.shapeGetPosX(text), 606.0f);
    EXPECT_FLOAT_EQ(engine.shapeGetPosY(text), 249.8f);
    EXPECT_FLOAT_EQ(engine.shapeGetDepth(text), -100.0f);
    EXPECT_FLOAT_EQ(engine.shapeGetColorA(text), 1.0f);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"text 42", "play food_points on text at 1"}));
}

// The node pointers are taken before `unload`, so the test can ask the fake engine whether those
// exact nodes were released.
TEST_F(FoodTest, UnloadReleasesTheNodes) {
    loadTypes(1);
    FoodItem item(engine, random, types);
    ASSERT_TRUE(item.create());
    Sprite* glow = item.getGlow();
    Sprite* sprite = item.getSprite();
    item.unload();
    EXPECT_TRUE(engine.isReleased(glow));
    EXPECT_TRUE(engine.isReleased(sprite));
}

// A bonus loads hidden and idle, with its shadow using the bonus frames at 0.5 alpha. Showing it
// fades the sprite in and pulses the glow, and the bonus counts as busy while it is shown. After
// `startEffect` and `hide`, the glow animation stops but the bonus stays busy until its effect
// time has run out.
TEST(BonusItem, ShowsWithItsGlowAndStaysBusyWhileItsEffectRuns) {
    FakeEngine engine;
    ScriptedRandom random;
    BonusItem bonus(engine, random);
    bonus.load(FixedString("bonus_frozen"));
    EXPECT_FALSE(bonus.isVisible());
    EXPECT_FALSE(bonus.isBusy());
    EXPECT_EQ(engine.framesOf(bonus.getShadow()), "bonus_frozen");
    EXPECT_FLOAT_EQ(engine.spriteGetColorA(bonus.getShadow()), 0.5f);
    bonus.setCell(2, 2);
    bonus.show();
    EXPECT_EQ(engine.animOn(bonus.getSprite()), "fadein");
    EXPECT_EQ(engine.animOn(bonus.getGlow()), "bonus_pulse");
    EXPECT_TRUE(bonus.isBusy());
    bonus.startEffect();
    bonus.hide();
    EXPECT_EQ(engine.animOn(bonus.getGlow()), "");
    engine.stepTime = 0.5f;
    for (int i = 0; i < 13; ++i) bonus.tick();  // 10 - 6.5 = 3.5 s left
    EXPECT_FLOAT_EQ(bonus.getEffectTime(), 3.5f);
    EXPECT_TRUE(bonus.isBusy());
    // Seven more ticks of 0.5 s use up the remaining 3.5 s, so the bonus is no longer busy.
    for (int i = 0; i < 7; ++i) bonus.tick();
    EXPECT_FALSE(bonus.isBusy());
    // One tick past the end leaves the effect time at 0 instead of letting it go negative.
    bonus.tick();
    EXPECT_FLOAT_EQ(bonus.getEffectTime(), 0.0f);
}

// The random value 250 and a 0.125 s frame are expected to give a bob of 8 - 20 = -12.
TEST(BonusItem, BobsAboveItsCell) {
    FakeEngine engine;
    ScriptedRandom random;
    random.values = {250};  // phase 0.25
    BonusItem bonus(engine, random);
    bonus.load(FixedString("bonus_speed"));
    bonus.setCell(4, 4);
    engine.frameDelta = 0.125f;  // phase 0.5: sin(90 degrees) = 1
    bonus.show();
    bonus.animate();
    EXPECT_NEAR(bonus.getBob(), 8.0f - 20.0f, 1e-4f);
    const SpritePlacement at = placeSprite(engine, {4, 4}, bonus.getGlow());
    // The glow's height is the placement's y plus the bob (-12) plus 15, and its depth is two
    // steps in front of the placement.
    EXPECT_NEAR(engine.shapeGetPosY(bonus.getGlow()), at.y - 12.0f + 15.0f, 1e-4f);
    EXPECT_FLOAT_EQ(engine.shapeGetDepth(bonus.getGlow()), at.depth + 2.0f);
}

}  // namespace
