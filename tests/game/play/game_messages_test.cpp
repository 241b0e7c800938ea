// The food pops and the level's end posted when time runs out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/FakeEngine.h"
#include "game/GameDoubles.h"
#include "game/board/FoodItem.h"
#include "game/board/FoodType.h"
#include "game/play/GameMessages.h"

namespace {

// Each case expects one post per shown food, with its index and delays 0.1 apart. It then expects
// the level's end at 1 second plus 0.1 per pop: three foods end at 1.3, and none at 1.
TEST(GameMessagesTest, TimeUpPopsEachVisibleFoodThenEndsTheLevel) {
    struct Case {
        const char* name;
        std::vector<bool> shown;
        std::vector<std::string> posts;
    };
    const Case cases[] = {
        {"three foods", {true, true, true}, {"post 504 0 0", "post 504 1 0.1", "post 504 2 0.2", "post 505 0 1.3"}},
        {"hidden foods are skipped", {false, true, false, true}, {"post 504 1 0", "post 504 3 0.1", "post 505 0 1.2"}},
        {"no food", {}, {"post 505 0 1"}},
    };
    for (const Case& c : cases) {
        // A fresh fake engine per case, so the recorded calls hold only this case's posts.
        FakeEngine engine;
        ScriptedRandom random;
        // One food kind with 10 points gives the type table something to load, so create can
        // succeed.
        engine.vars["foodCount"] = "1";
        engine.vars["food0"] = "kind0";
        engine.vars["points0"] = "10";
        FoodTypeTable types(engine);
        types.loadFoodTypes();
        std::vector<std::unique_ptr<FoodItem>> owned;
        std::vector<FoodItem*> food;
        for (bool shown : c.shown) {
            owned.push_back(std::make_unique<FoodItem>(engine, random, types));
            ASSERT_TRUE(owned.back()->create()) << c.name;
            if (shown) {
                owned.back()->show();
                // Ends the sprite's show animation in the fake engine before the pops are posted.
                engine.finishAnim(owned.back()->getSprite());
            } else {
                owned.back()->hide();
            }
            food.push_back(owned.back().get());
        }
        popRemainingFood(engine, food);
        EXPECT_EQ(engine.callsStartingWith("post "), c.posts) << c.name;
    }
}

}  // namespace
