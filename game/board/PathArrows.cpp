// Laying the route preview's arrow pieces.
#include "game/board/PathArrows.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "game/board/BoardProjection.h"

namespace {
// The names are listed in ArrowPiece order, because load() fills pieces_ by index from this table,
// so the table and the enum must be reordered together.
const char* const kPieceNames[kArrowPieceCount] = {
    "arrow/arrowheadne", "arrow/arrowheadnw", "arrow/arrowheadse", "arrow/arrowheadsw",
    "arrow/cornernese",  "arrow/cornernwne",  "arrow/cornernwsw",  "arrow/cornerswse",
    "arrow/straightnesw", "arrow/straightsenw"};
}

// The straight tests run first: if x steps the same way on both sides the piece is SE-NW, and if y
// does it is NE-SW. The corners are then picked by the side prev lies on, and each corner piece
// covers both directions of travel. For example, prev (2,3), cur (3,3), next (3,4) comes in from
// the north-west and leaves south-west, giving kCornerNWSW. Any triple no test matches, such as
// prev equal to next, falls back to kArrowHeadNE.
int choosePiece(Cell prev, Cell cur, Cell next) {
    if ((prev.x < cur.x && cur.x < next.x) || (prev.x > cur.x && cur.x > next.x)) return kStraightSENW;
    if ((prev.y < cur.y && cur.y < next.y) || (prev.y > cur.y && cur.y > next.y)) return kStraightNESW;
    if (prev.x < cur.x) {
        if (next.y > cur.y) return kCornerNWSW;
        if (next.y < cur.y) return kCornerNWNE;
    }
    if (prev.y < cur.y) {
        if (next.x > cur.x) return kCornerNESE;
        if (next.x < cur.x) return kCornerNWNE;
    }
    if (prev.x > cur.x && next.y > cur.y) return kCornerSWSE;
    if (prev.y > cur.y) {
        if (next.x > cur.x) return kCornerSWSE;
        if (next.x < cur.x) return kCornerNWSW;
    }
    if (prev.x > cur.x && next.y < cur.y) return kCornerNESE;
    return kArrowHeadNE;
}

// x is tested before y, so a diagonal step gets an SE or NW head. A zero step (cur equal to next)
// ends on NE.
int headDirection(Cell cur, Cell next) {
    if (cur.x < next.x) return kArrowHeadSE;
    if (cur.x > next.x) return kArrowHeadNW;
    if (cur.y < next.y) return kArrowHeadSW;
    return kArrowHeadNE;
}

// The pool has one node per board cell, and a route never holds more cells than the grid has, so
// every route fits the pool.
void PathArrows::load() {
    grid_.setSize(kBoardSize, kBoardSize);
    for (int i = 0; i < kArrowPieceCount; ++i) pieces_[static_cast<size_t>(i)] = engine_.loadSprite(FixedString(kPieceNames[i]));
    // The pool is cleared before it is refilled, so calling load again drops the old node pointers
    // without releasing them.
    pool_.clear();
    // Pool nodes start hidden: the start cell's node is never laid and must not show.
    for (int i = 0; i < kBoardCells; ++i) {
        pool_.push_back(engine_.createSprite());
        engine_.shapeSetVisible(pool_.back(), 0.0f);
    }
    inUse_ = 0;
    cells_.clear();
    cells_.reserve(kBoardCells);
}

// The node takes the template's frames, is shown, and is placed on the cell's screen point. Node
// indices equal route indices.
void PathArrows::layPiece(int node, int piece, Cell cell) {
    Sprite* s = pool_[static_cast<size_t>(node)];
    engine_.spriteCopy(pieces_[static_cast<size_t>(piece)], s, false);
    engine_.shapeSetVisible(s, 1.0f);
    moveSpriteToCell(engine_, cell, s, 0.0f, 0.0f, 1.0f);
    engine_.shapeSetBlendFunc(s, 12);
}

void PathArrows::showRoute() {
    // n is capped at the pool size so node indices stay in range.
    const int n = std::min(grid_.getPathLength(), static_cast<int32_t>(pool_.size()));
    // Past the route's end, getPathCell gives the blank cell, which reads as (-1, -1).
    auto route = [this](int i) { return grid_.getPathCell(i).cell(); };
    // The play screen shows the route every rules step, mostly the one already laid: its pieces
    // stay as they are.
    if (n >= 2 && n == inUse_ && static_cast<int>(cells_.size()) == n) {
        int same = 0;
        while (same < n && cells_[static_cast<size_t>(same)] == route(same)) ++same;
        if (same == n) return;
    }
    // Only the nodes of the previous route can be showing, so hiding the first inUse_ nodes clears
    // it.
    for (int i = 0; i < inUse_; ++i) engine_.shapeSetVisible(pool_[static_cast<size_t>(i)], 0.0f);
    // With fewer than two cells there is no step to draw, so nothing stays visible.
    if (n < 2) {
        inUse_ = 0;
        return;
    }
    // inUse_ counts node 0, which stays hidden, so setColor and hideAll also touch it.
    inUse_ = n;
    // For a 4-cell route, nodes 1 and 2 get inner pieces, node 3 gets the head and node 0 is never
    // laid.
    for (int i = 1; i <= n - 2; ++i) layPiece(i, choosePiece(route(i - 1), route(i), route(i + 1)), route(i));
    // The first cell is where the glorper stands: its node stays hidden.
    layPiece(n - 1, headDirection(route(n - 2), route(n - 1)), route(n - 1));
    // Keeping the start cell lets both the early exit and containsCell compare against the whole
    // route.
    cells_.clear();
    for (int i = 0; i < n; ++i) cells_.push_back(route(i));
}

void PathArrows::setColor(float r, float g, float b, float a) {
    for (int i = 0; i < inUse_; ++i) engine_.spriteSetColor(pool_[static_cast<size_t>(i)], r, g, b, a);
}

void PathArrows::hideAll() {
    for (int i = 0; i < inUse_; ++i) engine_.shapeSetVisible(pool_[static_cast<size_t>(i)], 0.0f);
    inUse_ = 0;
    cells_.clear();
}

// The search is linear over at most one entry per pool node. After hideAll or release it always
// gives false.
bool PathArrows::containsCell(Cell cell) const {
    return std::find(cells_.begin(), cells_.end(), cell) != cells_.end();
}

// Both the pool and the templates are released, so load must run again before showRoute. The grid
// keeps its cells.
void PathArrows::release() {
    for (Sprite* s : pool_) engine_.releaseSprite(s);
    for (Sprite*& s : pieces_) {
        engine_.releaseSprite(s);
        s = nullptr;
    }
    pool_.clear();
    cells_.clear();
    inUse_ = 0;
}
