// The play screen stand-in of the effects tests.
#include "EffectsRig.h"

#include "engine/Engine.h"

EffectsTestHost::EffectsTestHost(Engine& e) : engine(e) {}

EffectsTestHost::~EffectsTestHost() {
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
    // Kinds 11, 13 and 14 are what the food bonuses turn food into.
    static const char* const kDishes[] = {"apple", "banana", "cherry", "donut", "egg", "fish", "grapes", "hotdog",
                                          "icecream", "jelly", "kiwi", "pizza", "lemon", "burger", "turkey"};
    setVar("foodCount", std::to_string(foodKinds));
    for (int i = 0; i < foodKinds; ++i) {
        const std::string n = std::to_string(i);
        setVar("food" + n, i < 15 ? kDishes[i] : "apple");
        setVar("points" + n, "10");
        setVar("color" + n + "R", "1.0");
        setVar("color" + n + "G", "1.0");
        setVar("color" + n + "B", "1.0");
    }
    types.loadFoodTypes();
    male.load("glorper_male");
    chomper.load("chomper");
    for (int i = 0; i < 8; ++i) {
        bonuses.push_back(std::make_unique<BonusItem>(engine, random));
        bonuses.back()->load(FixedString(("bonuses/bonus" + std::to_string(i)).c_str()));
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
    if (index < 0 || index >= static_cast<int>(bonuses.size())) return nullptr;
    return bonuses[static_cast<size_t>(index)]->getSprite();
}
