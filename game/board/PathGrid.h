// A grid of cells with side links, per-cell costs and an A* search whose route is read back as a
// list of cells, start first.
#pragma once

#include <cstdint>
#include <vector>

#include "game/board/Cell.h"
#include "game/board/CellList.h"

// One square of a grid. g, h and parent are left from earlier searches until a search reaches
// the cell again.
class PathCell {
public:
    int32_t x() const { return x_; }
    int32_t y() const { return y_; }
    // Negative: never entered. Otherwise added to the cell's estimate, so it steers routes.
    int32_t cost() const { return cost_; }
    int32_t g() const { return g_; }
    int32_t h() const { return h_; }
    const PathCell* parent() const { return parent_; }
    int32_t linkCount() const { return linkCount_; }
    const PathCell* link(int i) const { return links_[i]; }
    Cell cell() const { return {x_, y_}; }

private:
    friend class PathGrid;
    int32_t x_ = -1;
    int32_t y_ = -1;
    int32_t cost_ = 0;
    int32_t h_ = 0;
    int32_t g_ = 0;
    PathCell* parent_ = nullptr;
    int32_t linkCount_ = 0;
    PathCell* links_[4] = {};
};

// trunc(10 x the straight-line distance): 10 for side neighbours, 14 diagonally, 20 two apart.
int32_t estimateCost(Cell a, Cell b);

class PathGrid {
public:
    PathGrid() = default;
    ~PathGrid() = default;
    PathGrid(const PathGrid&) = delete;
    PathGrid& operator=(const PathGrid&) = delete;

    // Frees everything, then builds width x height cells of cost 0 with links to their side
    // neighbours in the order left, up, right, down. (0, 0) leaves the grid empty.
    void setSize(int width, int height);
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

    // Coordinates outside the grid are ignored.
    void setCellCost(int x, int y, int cost);
    void setStart(int x, int y);
    void setGoal(int x, int y);

    // The search. True when a route was found; it then replaces the stored route. On failure the
    // previous route stays.
    [[nodiscard]] bool findPath();

    int32_t getPathLength() const { return pathLength_; }
    // The i-th cell of the last route (0 = start); past either end, one shared blank cell (-1, -1).
    const PathCell& getPathCell(int i) const;
    // The cell at (x, y), or null outside the grid.
    const PathCell* cellAt(int x, int y) const;
    const PathCell* getStart() const { return start_; }
    const PathCell* getGoal() const { return goal_; }

private:
    PathCell* at(int x, int y);
    int indexOf(const PathCell* cell) const { return static_cast<int>(cell - cells_.data()); }
    void beginMarks();
    void readRoute();

    std::vector<PathCell> cells_;  // column by column: (x, y) at x * height + y
    int width_ = 0;
    int height_ = 0;
    CellList open_;
    CellList closed_;
    std::vector<PathCell*> path_;
    int32_t pathLength_ = 0;
    PathCell* start_ = nullptr;
    PathCell* goal_ = nullptr;
    // Membership of the open and closed lists, kept per cell so a test is one comparison instead
    // of a walk along the list; a cell belongs when its mark equals the current search's mark.
    std::vector<uint32_t> openMark_;
    std::vector<uint32_t> closedMark_;
    uint32_t mark_ = 0;
};
