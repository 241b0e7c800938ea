// The walker: routes, steps, walk offsets and leaps.
#include "game/creatures/Walker.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/Engine.h"
#include "engine/base/Reports.h"
#include "engine/scene/Sprite.h"
#include "game/board/BoardProjection.h"
#include "game/creatures/CreatureHost.h"

namespace {
constexpr int kTargetSearches = 100;
}

// The search grid covers the whole board.
Walker::Walker(Engine& engine, CreatureHost& host) : Entity(engine), host_(host) {
    grid_.setSize(kBoardSize, kBoardSize);
}

// Each attempt resets goal and start and marks the route pending, even when the search fails. If
// randomFreeCell finds nothing, the same cell is searched again. After 100 failures target_ holds
// the last cell tried and the route stays pending. For example, an unreachable target followed by
// a reachable random cell succeeds on the second attempt.
void Walker::setTarget(Cell cell) {
    for (int attempt = 0; attempt < kTargetSearches; ++attempt) {
        target_ = cell;
        grid_.setGoal(target_.x, target_.y);
        grid_.setStart(cell_.x, cell_.y);
        routePending_ = true;
        if (grid_.findPath()) return;
        Cell other;
        if (host_.randomFreeCell(other)) cell = other;
    }
}

void Walker::findRoute() {
    grid_.setStart(cell_.x, cell_.y);
    routePending_ = false;
    // Without a fresh route of at least two cells there is nothing to walk: a stale route would
    // start from a cell the walker may have left, and a one-cell route has no second cell.
    if (!grid_.findPath() || grid_.getPathLength() < 2) {
        walking_ = false;
        warping_ = false;
        return;
    }
    // The route is copied out of the grid, and the walk begins between its first two cells.
    routeLength_ = grid_.getPathLength();
    for (int i = 0; i < routeLength_; ++i) route_[static_cast<size_t>(i)] = grid_.getPathCell(i).cell();
    // A full step before the first cell change: 0.25 s at speed 1.
    stepTimer_ = kStepSeconds;
    walking_ = true;
    warping_ = false;
    routeIndex_ = 0;
    onWalkStart(route_[0], route_[1]);
}

void Walker::clearRoute() {
    routeLength_ = 0;
    routeIndex_ = 0;
}

// Clamps the index. For example, with length 5 and i = 7 this gives route_[4]; with no route it
// gives the current cell.
Cell Walker::routeCellOrLast(int i) const {
    if (routeLength_ <= 0) return cell_;
    if (i >= routeLength_ - 1) return route_[static_cast<size_t>(routeLength_ - 1)];
    return route_[static_cast<size_t>(i)];
}

Cell Walker::getNextCell() const { return routeCellOrLast(routeIndex_ + 1); }

// t runs from 0 when the timer is full to 1 when it reaches 0. For example, a timer of 0.1 gives t
// = 0.6, so the offset is 60% of the way from this cell's screen point to the next.
ScreenPoint Walker::getWalkOffset() const {
    if (!walking_ || warping_ || routeLength_ < 2) return {};
    const ScreenPoint from = cellScreenPoint(routeCellOrLast(routeIndex_));
    const ScreenPoint to = cellScreenPoint(routeCellOrLast(routeIndex_ + 1));
    const float t = 1.0f - stepTimer_ / kStepSeconds;
    return {(to.x - from.x) * t, (to.y - from.y) * t};
}

// A route set mid-walk by setTarget is taken up only at a cell boundary, so the walker changes
// course on whole cells.
void Walker::onStep(Cell, Cell) {
    if (routePending_) findRoute();
}

void Walker::onWalkEnd(Cell) {
    if (routePending_) findRoute();
}

void Walker::animate() {
    if (walking_) {
        // Speed scales the clock. At speed 2 a step takes 0.125 s; at speed 0 (frozen) the walker
        // holds its place mid-step.
        stepTimer_ -= engine_.getFrameDelta() * getSpeed();
        walkSteps();
    } else if (warping_) {
        stepTimer_ -= engine_.getFrameDelta() * getSpeed();
        leap();
    } else if (routePending_) {
        findRoute();
    }
}

void Walker::walkSteps() {
    // A long frame crosses several cells; each one is reported in turn.
    while (walking_ && stepTimer_ <= 0.0f) {
        // Adding instead of resetting carries the overshoot. For example, timer 0.25 and a frame
        // of 0.6 at speed 1 gives -0.35, then -0.1, then 0.15: two cells crossed.
        stepTimer_ += kStepSeconds;
        ++routeIndex_;
        cell_ = routeCellOrLast(routeIndex_);
        // With a route pending, the last cell is reported as a step onto itself, and onStep starts
        // the new route from there.
        if (routeIndex_ >= routeLength_ - 1 && !routePending_) {
            walking_ = false;
            onWalkEnd(cell_);
            return;
        }
        const Cell next = routeCellOrLast(routeIndex_ + 1);
        // Consecutive route cells must be neighbours (diagonals allowed). Otherwise the route is
        // dumped to the debug output and the walk ends here.
        if (std::abs(next.x - cell_.x) > 1 || std::abs(next.y - cell_.y) > 1) {
            reportBrokenRoute(cell_, next);
            walking_ = false;
            onWalkEnd(cell_);
            return;
        }
        onStep(cell_, next);
    }
}

void Walker::reportBrokenRoute(Cell current, Cell next) const {
    debugPrint("warp: %d->%d, %d,%d -> %d,%d", routeIndex_, routeIndex_ + 1, current.x, current.y, next.x, next.y);
    for (int i = 0; i < routeLength_; ++i) debugPrint("%d %d", route_[static_cast<size_t>(i)].x, route_[static_cast<size_t>(i)].y);
}

void Walker::leap() {
    if (stepTimer_ <= 0.0f) {
        // Landing: the walker takes the leap's cell, its offsets are cleared and the old route is
        // dropped before onWarp runs.
        cell_ = warpCell_;
        stepTimer_ = 0.0f;
        warping_ = false;
        walking_ = false;
        setOffsets(0.0f, 0.0f, 0.0f, 0.0f);
        clearRoute();
        onWarp(warpCell_);
        return;
    }
    // The sprite rises in an arc half as high as the leap is long; the shadow slides flat.
    const float t = 1.0f - stepTimer_ / kLeapSeconds;
    const float dx = warpTo_.x - warpFrom_.x;
    const float dy = warpTo_.y - warpFrom_.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float lift = 0.5f * length * std::sin(std::numbers::pi_v<float> * t);
    setOffsets(dx * t, dy * t - lift, dx * t, dy * t);
    engine_.shapeSetDepth(sprite_, -1000.0f);
    if (shadow_) engine_.shapeSetDepth(shadow_, -1000.0f);
}

void Walker::setOffsets(float spriteX, float spriteY, float shadowX, float shadowY) {
    engine_.shapeSetOffsetX(sprite_, spriteX);
    engine_.shapeSetOffsetY(sprite_, spriteY);
    if (shadow_) {
        engine_.shapeSetOffsetX(shadow_, shadowX);
        engine_.shapeSetOffsetY(shadow_, shadowY);
    }
}

void Walker::stop() {
    // Clearing routePending_ also drops a target set by setTarget that has not started yet.
    stepTimer_ = 0.0f;
    walking_ = false;
    warping_ = false;
    routePending_ = false;
    clearRoute();
    setOffsets(0.0f, 0.0f, 0.0f, 0.0f);
}

void Walker::startWarp(Cell cell) {
    warpCell_ = cell;
    // getWalkOffset must be read before warping_ is set, since it returns zero while warping.
    // Reading it first makes the leap start where the sprite is drawn mid-step.
    const SpritePlacement from = placeSprite(engine_, cell_, sprite_);
    const ScreenPoint offset = getWalkOffset();
    warpFrom_ = {from.x + offset.x, from.y + offset.y};
    const SpritePlacement to = placeSprite(engine_, cell, sprite_);
    warpTo_ = {to.x, to.y};
    stepTimer_ = kLeapSeconds;
    warping_ = true;
    walking_ = false;
}
