// Scripted stand-ins for the game's unit tests: a random source that answers given values and
// counts draws, and a creature host whose answers the test sets and whose eats it records.
#pragma once

#include <deque>
#include <vector>

#include "game/board/PathGrid.h"
#include "game/board/RandomSource.h"
#include "game/creatures/CreatureHost.h"

// Every cell of a 9 x 9 grid at one cost (10 is a plain board cell).
inline void setAllCosts(PathGrid& grid, int cost) {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) grid.setCellCost(x, y, cost);
}

// Answers the queued values first, then a fixed sequence of its own.
class ScriptedRandom final : public RandomSource {
public:
    std::deque<int> values;
    int draws = 0;
    int next() override {
        ++draws;
        if (values.empty()) return fallback_.next();
        const int v = values.front();
        values.pop_front();
        return v;
    }

private:
    SeededRandom fallback_{7};
};

class ScriptedHost : public CreatureHost {
public:
    std::deque<Cell> freeCells;     // answers of randomFreeCell, in order; none left: false
    bool hasFood = false;
    Cell food;
    std::vector<Cell> itemCells;    // cells that hold food or a bonus
    std::vector<Cell> eats;         // cells where a creature ate, in order
    std::vector<const Creature*> eaters;
    bool goalMarkerVisible = false;
    ChomperPace pace;
    int freeCellAsks = 0;

    bool randomFreeCell(Cell& out) override {
        ++freeCellAsks;
        if (freeCells.empty()) return false;
        out = freeCells.front();
        freeCells.pop_front();
        return true;
    }
    bool nearestFood(Cell from, Cell& out) override {
        out = hasFood ? food : from;
        return hasFood;
    }
    bool hasItemAt(Cell cell) override {
        for (Cell c : itemCells)
            if (c == cell) return true;
        return false;
    }
    void eatAt(Cell cell, Creature& eater) override {
        eats.push_back(cell);
        eaters.push_back(&eater);
    }
    bool isGoalMarkerVisible() override { return goalMarkerVisible; }
    ChomperPace chomperPace() override { return pace; }
};
