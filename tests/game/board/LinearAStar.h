// A word-for-word model of the board's A* search over plain lists (linear membership tests,
// earliest-added wins among equal f), used to check the grid's search route for route and to
// time it beside the grid. Also the pairwise form of the unreachable-cell check.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "game/board/Cell.h"

namespace reference {

using Costs = std::array<int, kBoardCells>;  // indexed x * 9 + y

inline int index(Cell c) { return c.x * kBoardSize + c.y; }

inline int estimate(Cell a, Cell b) {
    const double dx = std::fabs(static_cast<double>(b.x - a.x));
    const double dy = std::fabs(static_cast<double>(b.y - a.y));
    return static_cast<int>(std::sqrt(dx * dx + dy * dy) * 10.0);
}

// Empty when the search fails.
inline std::vector<Cell> findPath(const Costs& cost, Cell start, Cell goal) {
    std::array<int, kBoardCells> g{}, h{};
    std::array<Cell, kBoardCells> parent{};
    std::vector<Cell> open{start}, closed;
    g[index(start)] = 0;
    h[index(start)] = estimate(start, goal);
    auto contains = [](const std::vector<Cell>& list, Cell c) {
        return std::find(list.begin(), list.end(), c) != list.end();
    };
    for (;;) {
        size_t best = 0;
        for (size_t i = 1; i < open.size(); ++i)
            if (g[index(open[i])] + h[index(open[i])] < g[index(open[best])] + h[index(open[best])]) best = i;
        const Cell current = open[best];
        open.erase(open.begin() + static_cast<long>(best));
        if (current == goal) break;
        closed.push_back(current);
        const Cell around[4] = {{current.x - 1, current.y}, {current.x, current.y - 1},
                                {current.x + 1, current.y}, {current.x, current.y + 1}};
        for (Cell n : around) {
            if (n.x < 0 || n.y < 0 || n.x >= kBoardSize || n.y >= kBoardSize) continue;
            if (cost[index(n)] < 0 || contains(closed, n)) continue;
            if (contains(open, n)) {
                if (g[index(current)] + 1 < g[index(n)]) {
                    parent[index(n)] = current;
                    g[index(n)] = g[index(current)] + 1;
                }
            } else {
                open.push_back(n);
                parent[index(n)] = current;
                h[index(n)] = estimate(n, goal) + cost[index(n)];
                g[index(n)] = g[index(current)] + 1;
            }
        }
        if (open.empty()) return {};
    }
    std::vector<Cell> route;
    for (Cell c = goal; !(c == start); c = parent[index(c)]) route.push_back(c);
    route.push_back(start);
    std::reverse(route.begin(), route.end());
    return route;
}

// Every pair of chosen cells searched in turn, the first failure answering true.
inline bool hasUnreachablePairBySearch(const Costs& cost, const std::array<bool, kBoardCells>& chosen) {
    for (int a = 0; a < kBoardCells; ++a) {
        if (!chosen[static_cast<size_t>(a)]) continue;
        for (int b = 0; b < kBoardCells; ++b) {
            if (!chosen[static_cast<size_t>(b)]) continue;
            if (findPath(cost, {a / kBoardSize, a % kBoardSize}, {b / kBoardSize, b % kBoardSize}).empty()) return true;
        }
    }
    return false;
}

}  // namespace reference
