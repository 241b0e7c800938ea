// The route preview: arrow pieces laid along the last route of the arrow set's own grid, a
// straight or corner piece on every inner cell and an arrowhead on the last.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "game/board/Cell.h"
#include "game/board/PathGrid.h"

class Engine;
class Sprite;

// Template pieces, by index. Screen directions: x + 1 is south-east, x - 1 north-west, y + 1
// south-west, y - 1 north-east.
enum ArrowPiece {
    kArrowHeadNE = 0,
    kArrowHeadNW = 1,
    kArrowHeadSE = 2,
    kArrowHeadSW = 3,
    kCornerNESE = 4,
    kCornerNWNE = 5,
    kCornerNWSW = 6,
    kCornerSWSE = 7,
    kStraightNESW = 8,
    kStraightSENW = 9,
    kArrowPieceCount = 10
};

// The piece for cell cur on a route prev -> cur -> next.
int choosePiece(Cell prev, Cell cur, Cell next);
// The arrowhead for the last step cur -> next.
int headDirection(Cell cur, Cell next);

class PathArrows {
public:
    explicit PathArrows(Engine& engine) : engine_(engine) {}
    PathArrows(const PathArrows&) = delete;
    PathArrows& operator=(const PathArrows&) = delete;

    // Sizes the grid 9 x 9, loads the ten pieces and makes the pool of 81 nodes.
    void load();
    PathGrid& getGrid() { return grid_; }
    // Lays the arrows along the grid's last route (call after a successful search).
    void showRoute();
    void setColor(float r, float g, float b, float a);
    void hideAll();
    bool containsCell(Cell cell) const;
    void release();

    int getNodesInUse() const { return inUse_; }
    int getCellCount() const { return static_cast<int>(cells_.size()); }
    Sprite* getNode(int i) const { return pool_[static_cast<size_t>(i)]; }
    Sprite* getPiece(int i) const { return pieces_[static_cast<size_t>(i)]; }

private:
    void layPiece(int node, int piece, Cell cell);

    Engine& engine_;
    std::vector<Sprite*> pool_;
    int inUse_ = 0;
    std::vector<Cell> cells_;  // the route last shown, start included
    std::array<Sprite*, kArrowPieceCount> pieces_ = {};
    PathGrid grid_;
};
