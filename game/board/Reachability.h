// Whether every pair of chosen cells of a grid has a route between them, answered by one flood
// fill instead of a search per pair.
#pragma once

#include <array>

#include "game/board/Cell.h"

class PathGrid;

// Cells of the board taken into account, indexed x * 9 + y.
using CellMask = std::array<bool, kBoardCells>;

// True when some two chosen cells a != b have no route a -> b on the grid. A route may start on a
// blocked cell but never enters one, so a blocked chosen cell is unreachable from every other;
// among open cells routes run both ways, so the chosen cells must share one open region.
bool hasUnreachablePair(const PathGrid& grid, const CellMask& chosen);
