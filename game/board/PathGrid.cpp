// The path grid and its A* search. Each step adds 1 to g while the estimate counts 10 per cell
// of distance plus the entered cell's cost, so the search leans hard toward the goal and costs
// steer rather than forbid.
#include "game/board/PathGrid.h"

#include <algorithm>
#include <cmath>

// The distance is truncated after scaling. (0,0) to (3,4) gives sqrt(25)*10 = 50, and (0,0) to
// (1,1) gives 14.14, stored as 14.
int32_t estimateCost(Cell a, Cell b) {
    const double dx = std::fabs(static_cast<double>(b.x - a.x));
    const double dy = std::fabs(static_cast<double>(b.y - a.y));
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy) * 10.0);
}

// Everything is reset before the size check, so a width or height of 0 or less leaves an empty
// grid with no start, goal or route.
void PathGrid::setSize(int width, int height) {
    cells_.clear();
    path_.clear();
    open_.reserve(0);
    closed_.reserve(0);
    openMark_.clear();
    closedMark_.clear();
    start_ = goal_ = nullptr;
    pathLength_ = 0;
    width_ = height_ = 0;
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    const int n = width * height;
    // The cells are rebuilt from default values, so each cell's linkCount_ starts at 0 before the
    // links are added.
    cells_.resize(static_cast<size_t>(n));
    open_.reserve(n * 4);
    closed_.reserve(n * 4);
    // The route buffer holds one slot per cell, and readRoute never writes past it.
    path_.assign(static_cast<size_t>(n), nullptr);
    openMark_.assign(static_cast<size_t>(n), 0);
    closedMark_.assign(static_cast<size_t>(n), 0);
    mark_ = 0;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            PathCell& c = *at(x, y);
            c.x_ = x;
            c.y_ = y;
            c.cost_ = 0;
            const int nx[4] = {x - 1, x, x + 1, x};
            const int ny[4] = {y, y - 1, y, y + 1};
            for (int k = 0; k < 4; ++k)
                if (PathCell* n = at(nx[k], ny[k])) c.links_[c.linkCount_++] = n;
        }
    }
}

// Cells are stored column by column. On a 9-high grid, (2,3) is index 2*9+3 = 21.
PathCell* PathGrid::at(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return &cells_[static_cast<size_t>(x * height_ + y)];
}

// at() only reads, so casting away const here changes nothing.
const PathCell* PathGrid::cellAt(int x, int y) const {
    return const_cast<PathGrid*>(this)->at(x, y);
}

void PathGrid::setCellCost(int x, int y, int cost) {
    if (PathCell* c = at(x, y)) {
        c->x_ = x;
        c->y_ = y;
        c->cost_ = cost;
    }
}

// A coordinate outside the grid keeps the previous start. setGoal behaves the same way.
void PathGrid::setStart(int x, int y) {
    if (PathCell* c = at(x, y)) start_ = c;
}

void PathGrid::setGoal(int x, int y) {
    if (PathCell* c = at(x, y)) goal_ = c;
}

// Raising the mark drops every cell from both lists in one step. When the counter wraps to 0, both
// arrays are zeroed and counting restarts at 1, so marks left from older searches cannot match the
// new one.
void PathGrid::beginMarks() {
    if (++mark_ == 0) {
        std::fill(openMark_.begin(), openMark_.end(), 0u);
        std::fill(closedMark_.begin(), closedMark_.end(), 0u);
        mark_ = 1;
    }
}

// When start equals goal, the first removal is the goal, so the route is just the start and has
// length 1.
bool PathGrid::findPath() {
    if (!start_ || !goal_) return false;
    open_.clear();
    closed_.clear();
    beginMarks();
    const Cell goal = goal_->cell();
    // The start's h leaves out its own cost, and a blocked start is never tested, so a search may
    // begin on a blocked cell.
    start_->g_ = 0;
    start_->h_ = estimateCost(start_->cell(), goal);
    open_.append(start_);
    openMark_[static_cast<size_t>(indexOf(start_))] = mark_;
    for (;;) {
        // Least f; among equal f the entry added first wins.
        int best = 0;
        int32_t bestF = open_.at(0)->g_ + open_.at(0)->h_;
        // The comparison is strict, so the first of several equal f values is kept.
        for (int i = 1; i < open_.count(); ++i) {
            const int32_t f = open_.at(i)->g_ + open_.at(i)->h_;
            if (f < bestF) {
                bestF = f;
                best = i;
            }
        }
        PathCell* current = open_.removeAt(best);
        openMark_[static_cast<size_t>(indexOf(current))] = 0;
        // The goal test happens on removal, not on insertion, so the goal is accepted only once
        // its f is the least in the open list.
        if (current == goal_) break;
        closed_.append(current);
        closedMark_[static_cast<size_t>(indexOf(current))] = mark_;
        for (int k = 0; k < current->linkCount_; ++k) {
            PathCell* n = current->links_[k];
            const size_t ni = static_cast<size_t>(indexOf(n));
            // Negative-cost cells are never entered, and closed cells are never reopened.
            if (n->cost_ < 0 || closedMark_[ni] == mark_) continue;
            if (openMark_[ni] == mark_) {
                // A shorter way in updates only g and the parent. h already holds this cell's
                // estimate and cost.
                if (current->g_ + 1 < n->g_) {
                    n->parent_ = current;
                    n->g_ = current->g_ + 1;
                }
                continue;
            }
            // The cell is marked open only when append reports success.
            if (open_.append(n)) openMark_[ni] = mark_;
            n->parent_ = current;
            // Adding the cost to h makes a cost of 10 weigh as much as one cell of distance. For
            // example, a cell one step from the goal with cost 5 gets h = 15.
            n->h_ = estimateCost(n->cell(), goal) + n->cost_;
            n->g_ = current->g_ + 1;
        }
        // When the list is empty, readRoute is not called, so the previous route and length
        // remain.
        if (open_.isEmpty()) return false;
    }
    readRoute();
    return true;
}

void PathGrid::readRoute() {
    // Parents strictly lower g toward the start, so the walk ends; the bound only guards it.
    const int limit = static_cast<int>(path_.size());
    int n = 0;
    // The walk stops at limit - 1 entries, which leaves a slot for the start added next.
    for (PathCell* c = goal_; c != start_ && c && n < limit - 1; c = c->parent_) path_[static_cast<size_t>(n++)] = c;
    path_[static_cast<size_t>(n++)] = start_;
    // The walk collected cells goal first, so reversing them puts the start at index 0.
    std::reverse(path_.begin(), path_.begin() + n);
    pathLength_ = n;
}

const PathCell& PathGrid::getPathCell(int i) const {
    // The blank cell is default-built, so it has x = -1, y = -1 and no parent.
    static const PathCell blank;
    if (i < 0 || i >= pathLength_) return blank;
    return *path_[static_cast<size_t>(i)];
}
