// Loading the food-type table from the game's settings.
#include "game/board/FoodType.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"

// The anims and font load first, whatever the count; a zero or negative "foodCount" leaves the
// table empty. For kind 2 the keys read are "food2", "points2", "color2R", "color2G" and
// "color2B".
void FoodTypeTable::loadFoodTypes() {
    fall_ = engine_.loadAnim(FixedString("food_fall"));
    shadowFadeIn_ = engine_.loadAnim(FixedString("food_fadein"));
    glowOn_ = engine_.loadAnim(FixedString("fadein"));
    glowOff_ = engine_.loadAnim(FixedString("fadeout"));
    points_ = engine_.loadAnim(FixedString("food_points"));
    font_ = engine_.loadFont(FixedString("cooper_glow_numbers"));
    const int count = std::min(engine_.getVarInt(FixedString("foodCount")), kMaxFoodKinds);
    for (int i = 0; i < count; ++i) {
        FixedString key;
        FoodType type;
        key.format("food%d", i);
        FixedString name = engine_.getVarString(key);
        type.name.format("food/%s", name.toNarrow());
        key.format("points%d", i);
        FixedString points = engine_.getVarString(key);
        // Points are stored as text and read in base 10; text that is not a number gives 0.
        type.points = static_cast<int32_t>(std::strtol(points.toNarrow(), nullptr, 10));
        key.format("color%dR", i);
        type.colorR = engine_.getVarFloat(key);
        key.format("color%dG", i);
        type.colorG = engine_.getVarFloat(key);
        key.format("color%dB", i);
        type.colorB = engine_.getVarFloat(key);
        add(type);
    }
}

// The sprite is loaded into the record already in the vector, so the stored copy holds it; a
// failed load leaves it null.
void FoodTypeTable::add(const FoodType& type) {
    types_.push_back(type);
    types_.back().sprite = engine_.loadSprite(types_.back().name);
    // The table's sprites are only pictures that food items copy; left visible, every one of them
    // would stand at the screen's corner.
    if (types_.back().sprite) engine_.shapeSetVisible(types_.back().sprite, 0.0f);
}

// One shared blank record answers every call on an empty table; with 3 kinds, get(9) answers kind
// 2.
const FoodType& FoodTypeTable::get(int kind) const {
    static const FoodType none;
    if (types_.empty()) return none;
    return types_[static_cast<size_t>(std::clamp(kind, 0, getFoodTypeCount() - 1))];
}
