// A board entity that walks cell by cell along a route found on its own grid (0.25 s a cell at
// speed 1), or leaps to a cell along an arc in one second.
#pragma once

#include <array>
#include <cstdint>

#include "game/board/Cell.h"
#include "game/board/Entity.h"
#include "game/board/PathGrid.h"

class CreatureHost;

class Walker : public Entity {
public:
    static constexpr float kStepSeconds = 0.25f;
    static constexpr float kLeapSeconds = 1.0f;

    Walker(Engine& engine, CreatureHost& host);

    // Once per drawn frame: walks, leaps, or starts a pending route.
    virtual void animate();
    virtual void tick() {}
    virtual void onWalkStart(Cell cell, Cell next) {}
    virtual void onStep(Cell cell, Cell next);
    virtual void onWalkEnd(Cell cell);
    virtual void onWarp(Cell cell) {}
    virtual float getSpeed() const { return 1.0f; }

    // Heads for a cell: searches from the current cell; after a failure tries a random free cell
    // instead, up to 100 searches in all. The walk starts at the next step, walk end or idle frame.
    void setTarget(Cell cell);
    // Searches from the current cell toward the grid's goal and starts walking the route. With no
    // route, or a route of one cell, the walker stays where it stands.
    void findRoute();
    Cell getTarget() const { return target_; }
    void resetTarget() { target_ = cell_; }
    void clearRoute();
    // The cell after the current one on the route, or the last cell once there.
    Cell getNextCell() const;
    PathGrid& getGrid() { return grid_; }
    // Screen offset of a walk between two cells, growing with the step; (0, 0) otherwise.
    ScreenPoint getWalkOffset() const;
    bool isWalking() const { return walking_; }
    bool isWarping() const { return warping_; }
    bool isNotWarping() const { return !warping_; }
    bool isRoutePending() const { return routePending_; }
    // Back to idle from anywhere, offsets cleared.
    void stop();
    // Leaves any walk for a leap that ends on `cell`.
    void startWarp(Cell cell);

    int32_t getRouteLength() const { return routeLength_; }
    Cell getRouteCell(int i) const { return route_[static_cast<size_t>(i)]; }
    int32_t getRouteIndex() const { return routeIndex_; }
    float getStepTimer() const { return stepTimer_; }

protected:
    // The target alone, without a search (a leap's end makes its cell the target).
    void assignTarget(Cell cell) { target_ = cell; }

    CreatureHost& host_;

private:
    Cell routeCellOrLast(int i) const;
    void walkSteps();
    void leap();
    void reportBrokenRoute(Cell current, Cell next) const;
    void setOffsets(float spriteX, float spriteY, float shadowX, float shadowY);

    PathGrid grid_;
    std::array<Cell, kBoardCells> route_ = {};
    ScreenPoint warpFrom_;
    ScreenPoint warpTo_;
    Cell warpCell_;
    Cell target_;
    int32_t routeLength_ = 0;
    int32_t routeIndex_ = 0;
    float stepTimer_ = 0.0f;  // seconds left in the step or leap, at speed 1
    bool walking_ = false;
    bool warping_ = false;
    bool routePending_ = false;
};
