// What the creatures ask of the play screen: free cells, food, eating, the goal marker and the
// level's chomper values. The play screen answers; tests script it.
#pragma once

#include "game/board/Cell.h"

class Creature;

// The level values behind the chomper's speed and smartness, read anew every fixed step.
struct ChomperPace {
    int smart = 0;          // 0 wanders, 1 chases, 2 chases and leaps
    float speedMin = 0.0f;
    float speedMax = 0.0f;
    float progress = 0.0f;  // shown score / winning score
};

class CreatureHost {
public:
    virtual ~CreatureHost() = default;
    // A random free cell; false (out untouched) when none was found.
    virtual bool randomFreeCell(Cell& out) = 0;
    // The nearest edible food reachable from `from`; false when there is none.
    virtual bool nearestFood(Cell from, Cell& out) = 0;
    // A visible food item or bonus item stands on the cell.
    virtual bool hasItemAt(Cell cell) = 0;
    // The creature on `cell` eats the food or takes the bonus there.
    virtual void eatAt(Cell cell, Creature& eater) = 0;
    virtual bool isGoalMarkerVisible() = 0;
    virtual ChomperPace chomperPace() = 0;
};
