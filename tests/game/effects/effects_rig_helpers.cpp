// The play screen stand-in of the effects tests.
#include "EffectsRig.h"

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"

EffectsTestHost::EffectsTestHost(Engine& e) : engine(e) {}

EffectsTestHost::~EffectsTestHost() {
    // Food items are unloaded before delete; tiles are only deleted, and the bonuses, held by
    // unique_ptr, are only unloaded here.
    for (FoodItem* item : food) {
        item->unload();
        delete item;
    }
    for (Entity* tile : tiles) delete tile;
    for (auto& bonus : bonuses) bonus->unload();
    chomper.unload();
    male.unload();
}

void EffectsTestHost::load(int foodKinds, const SetVar& setVar) {
    // Kinds 11, 13 and 14 are what the food bonuses turn food into. Without a setter the engine's
    // own settings (the game's configuration) name the kinds and the bonuses.
    static const char* const kDishes[] = {"apple", "banana", "cherry", "donut", "egg", "fish", "grapes", "hotdog",
                                          "icecream", "jelly", "kiwi", "pizza", "lemon", "burger", "turkey"};
    if (setVar) {
        setVar("foodCount", std::to_string(foodKinds));
        for (int i = 0; i < foodKinds; ++i) {
            const std::string n = std::to_string(i);
            // Kinds from 15 up reuse apple, so any count stays inside kDishes.
            setVar("food" + n, i < 15 ? kDishes[i] : "apple");
            setVar("points" + n, "10");
            setVar("color" + n + "R", "1.0");
            setVar("color" + n + "G", "1.0");
            setVar("color" + n + "B", "1.0");
        }
        for (int i = 0; i < 8; ++i) setVar("bonus" + std::to_string(i), "bonus" + std::to_string(i));
    }
    types.loadFoodTypes();
    // The kinds' own sprites are only the pictures the items copy.
    for (int k = 0; k < types.getFoodTypeCount(); ++k) engine.shapeSetVisible(types.get(k).sprite, 0.0f);
    male.load("glorper_male");
    chomper.load("chomper");
    for (int i = 0; i < 8; ++i) {
        FixedString key;
        key.format("bonus%d", i);
        FixedString name;
        // The sprite is the bonusN setting's value under bonuses/, e.g. bonus2 set to bonus2 gives
        // bonuses/bonus2.
        name.format("bonuses/%s", engine.getVarString(key).toNarrow());
        bonuses.push_back(std::make_unique<BonusItem>(engine, random));
        bonuses.back()->load(name);
    }
}

void EffectsTestHost::addFood(const std::vector<Cell>& cells) {
    for (Cell c : cells) {
        auto* item = new FoodItem(engine, random, types);
        (void)item->create();
        item->setCell(c);
        item->show();
        food.push_back(item);
    }
}

void EffectsTestHost::addTiles(const std::vector<Cell>& cells) {
    for (Cell c : cells) {
        auto* tile = new Tile(engine);
        tile->load("tiles/rock");
        tile->setCell(c);
        tiles.push_back(tile);
    }
}

void EffectsTestHost::pausePlay() {
    paused = true;
    events.push_back("pause");
}

void EffectsTestHost::resumePlay() {
    paused = false;
    events.push_back("resume");
}

Creature* EffectsTestHost::opponentOf(const Creature* creature) {
    if (creature == &male) return &chomper;
    if (creature == &chomper) return &male;
    return nullptr;
}

Sprite* EffectsTestHost::bonusItemSprite(int index) {
    // Negative indices and those from the bonus count up give null.
    if (index < 0 || index >= static_cast<int>(bonuses.size())) return nullptr;
    return bonuses[static_cast<size_t>(index)]->getSprite();
}
