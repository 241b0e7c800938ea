// A play screen stand-in for the effects tests: glorpers, a chomper, food and tiles on a fake or
// headless engine, answering what the effects manager asks and recording pauses and set sounds.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/GameDoubles.h"
#include "game/board/BonusItem.h"
#include "game/board/Entity.h"
#include "game/board/FoodItem.h"
#include "game/board/FoodType.h"
#include "game/board/Tile.h"
#include "game/creatures/Chomper.h"
#include "game/creatures/Glorper.h"
#include "game/effects/EffectsHost.h"
#include "game/effects/EffectsManager.h"

class EffectsTestHost : public EffectsHost {
public:
    explicit EffectsTestHost(Engine& engine);
    ~EffectsTestHost() override;

    using SetVar = std::function<void(const std::string& key, const std::string& value)>;
    // Creatures, eight bonus items, and `foodKinds` food kinds (their settings written by setVar)
    // loaded through the engine.
    void load(int foodKinds, const SetVar& setVar);
    // A visible food item of kind 0 on each cell.
    void addFood(const std::vector<Cell>& cells);
    void addTiles(const std::vector<Cell>& cells);

    void pausePlay() override;
    void resumePlay() override;
    Creature* playerCreature() override { return &male; }
    Creature* opponentOf(const Creature* creature) override;
    Sprite* maleGlorperSprite() override { return male.getSprite(); }
    Sprite* bonusItemSprite(int index) override;
    const std::vector<FoodItem*>& foodItems() override { return food; }
    const std::vector<Entity*>& tileItems() override { return tiles; }
    int levelFoodCount() override { return foodCount; }
    void playSetSound(const char* name) override { events.push_back(std::string("set sound ") + name); }
    // The finale places the food itself while it runs.
    static bool levelCompleteRunning(const EffectsManager& effects) { return effects.getEffect() == kEffectLevelComplete; }

    Engine& engine;
    ScriptedHost creatureHost;
    ScriptedRandom random;
    FoodTypeTable types{engine};
    MaleGlorper male{engine, creatureHost};
    Chomper chomper{engine, creatureHost, random};
    std::vector<std::unique_ptr<BonusItem>> bonuses;
    std::vector<FoodItem*> food;
    std::vector<Entity*> tiles;
    int foodCount = 3;
    bool paused = false;
    // Host-side events in order ("pause", "resume", "set sound celebrate").
    std::vector<std::string> events;
};
