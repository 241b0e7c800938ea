// The flood fill behind the board's unreachable-cell check.
#include "game/board/Reachability.h"

#include "game/board/PathGrid.h"

// A grid that is not board-sized always gives false. A flood fill from the lowest chosen index
// then counts the chosen cells it reaches. For example, with three chosen cells and one of them
// walled off, the fill reaches 2, and 2 ≠ 3 gives true.
bool hasUnreachablePair(const PathGrid& grid, const CellMask& chosen) {
    if (grid.getWidth() != kBoardSize || grid.getHeight() != kBoardSize) return false;
    int chosenCount = 0;
    int first = -1;
    bool blockedChosen = false;
    for (int i = 0; i < kBoardCells; ++i) {
        if (!chosen[static_cast<size_t>(i)]) continue;
        ++chosenCount;
        if (first < 0) first = i;
        // Index i maps to x = i / 9 and y = i % 9, the inverse of x * 9 + y.
        if (grid.cellAt(i / kBoardSize, i % kBoardSize)->cost() < 0) blockedChosen = true;
    }
    if (chosenCount < 2) return false;
    if (blockedChosen) return true;
    // Cells are marked seen when pushed, so each cell enters the stack at most once, and the stack
    // can never exceed kBoardCells.
    std::array<bool, kBoardCells> seen = {};
    std::array<const PathCell*, kBoardCells> stack;
    int top = 0;
    stack[static_cast<size_t>(top++)] = grid.cellAt(first / kBoardSize, first % kBoardSize);
    seen[static_cast<size_t>(first)] = true;
    int reachedChosen = 0;
    while (top > 0) {
        const PathCell* c = stack[static_cast<size_t>(--top)];
        // Counting on pop means the first chosen cell is counted as well.
        if (chosen[static_cast<size_t>(c->x() * kBoardSize + c->y())]) ++reachedChosen;
        for (int k = 0; k < c->linkCount(); ++k) {
            const PathCell* n = c->link(k);
            const size_t ni = static_cast<size_t>(n->x() * kBoardSize + n->y());
            if (seen[ni] || n->cost() < 0) continue;
            seen[ni] = true;
            stack[static_cast<size_t>(top++)] = n;
        }
    }
    return reachedChosen != chosenCount;
}
