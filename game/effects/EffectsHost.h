// What the effects manager asks of the play screen: pausing play, the creatures, the board's items
// and the level's food count. The play screen answers; tests script it.
#pragma once

#include <vector>

class Creature;
class Entity;
class FoodItem;
class Sprite;

class EffectsHost {
public:
    virtual ~EffectsHost() = default;
    // The play rules stand still while an effect runs, and go on after it.
    virtual void pausePlay() = 0;
    virtual void resumePlay() = 0;
    // The player's glorper (the actor of the level-complete scene).
    virtual Creature* playerCreature() = 0;
    // The chomper for the player's glorper, the player's glorper for the chomper, null otherwise.
    virtual Creature* opponentOf(const Creature* creature) = 0;
    // The male glorper's sprite: the frenzy copies are made from it once, at load.
    virtual Sprite* maleGlorperSprite() = 0;
    // The sprite of bonus item 0 to 7 (what the orbiting icons copy).
    virtual Sprite* bonusItemSprite(int index) = 0;
    // The play screen's lists, in the order whose indices the effect messages carry.
    virtual const std::vector<FoodItem*>& foodItems() = 0;
    virtual const std::vector<Entity*>& tileItems() = 0;
    // The level's food count (the food bonuses spread their transforms by it).
    virtual int levelFoodCount() = 0;
    // Plays a sound of the play screen's own set by name ("celebrate", "chomper_bounce").
    virtual void playSetSound(const char* name) = 0;
};
