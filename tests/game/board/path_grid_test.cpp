// The grid's A* search: exact routes and tie-breaks, failures that keep the old route, the blank
// cell past the route's end, and agreement with the plain-list model on random boards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameDoubles.h"
#include "game/board/PathGrid.h"
#include "game/board/RandomSource.h"
#include "game/board/LinearAStar.h"

namespace {

// Copies the grid's current route, one cell per index up to `getPathLength`.
std::vector<Cell> routeOf(const PathGrid& grid) {
    std::vector<Cell> out;
    for (int i = 0; i < grid.getPathLength(); ++i) out.push_back(grid.getPathCell(i).cell());
    return out;
}

// Routes are compared as "(x,y)..." strings so that a failure prints both routes in a readable
// form.
std::string text(const std::vector<Cell>& route) {
    std::string s;
    for (Cell c : route) s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
    return s;
}

// The size is set before the costs, so that every cell of the board exists when its cost is
// written.
void fill(PathGrid& grid, int cost) {
    grid.setSize(kBoardSize, kBoardSize);
    setAllCosts(grid, cost);
}

// Every cell gets `plainCost`, then `costs` overrides single cells: -1 blocks a cell and 0 marks a
// food cell.
struct RouteCase {
    const char* name;
    int plainCost;
    std::vector<std::pair<Cell, int>> costs;
    Cell start;
    Cell goal;
    std::vector<Cell> expected;
};

// Each expected route is exact, not just of the same length. On an open board a diagonal route
// alternates an x step with a y step, starting with x, for zero and plain costs alike. A zero-cost
// cell pulls the route through it, a blocked start does not stop the search, and start equal to
// goal gives a one-cell route.
TEST(PathGrid, RoutesFollowTheSearchOrderExactly) {
    const std::vector<RouteCase> cases = {
        {"corner to corner, costs 0", 0, {}, {0, 0}, {8, 8},
         {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 5}, {6, 5},
          {6, 6}, {7, 6}, {7, 7}, {8, 7}, {8, 8}}},
        {"corner to corner, plain costs", 10, {}, {0, 0}, {8, 8},
         {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 5}, {6, 5},
          {6, 6}, {7, 6}, {7, 7}, {8, 7}, {8, 8}}},
        {"other diagonal", 10, {}, {0, 8}, {8, 0},
         {{0, 8}, {0, 7}, {1, 7}, {1, 6}, {2, 6}, {2, 5}, {3, 5}, {3, 4}, {4, 4}, {4, 3}, {5, 3}, {5, 2},
          {6, 2}, {6, 1}, {7, 1}, {7, 0}, {8, 0}}},
        {"straight line", 10, {}, {0, 0}, {6, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}},
        // (3,4) and (5,4) tie on f; the left link is added first and wins.
        {"tie goes to the earlier-added cell", 10, {{{4, 5}, -1}}, {4, 4}, {4, 6},
         {{4, 4}, {3, 4}, {3, 5}, {3, 6}, {4, 6}}},
        {"food cell draws the route", 10, {{{0, 1}, 0}}, {0, 0}, {2, 2}, {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}}},
        {"blocked middle", 10, {{{1, 1}, -1}}, {0, 0}, {2, 2}, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
        {"around a wall", 10,
         {{{4, 0}, -1}, {{4, 1}, -1}, {{4, 2}, -1}, {{4, 3}, -1}, {{4, 4}, -1}, {{4, 5}, -1}, {{4, 6}, -1}, {{4, 7}, -1}},
         {0, 0}, {8, 0},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}, {4, 8},
          {5, 8}, {5, 7}, {5, 6}, {5, 5}, {5, 4}, {5, 3}, {5, 2}, {6, 2}, {6, 1}, {7, 1}, {7, 0}, {8, 0}}},
        {"start equals goal", 10, {}, {3, 3}, {3, 3}, {{3, 3}}},
        {"blocked start still leaves", 10, {{{0, 0}, -1}}, {0, 0}, {0, 2}, {{0, 0}, {0, 1}, {0, 2}}},
    };
    // Each case builds a new grid, so no route is carried over from an earlier case.
    for (const RouteCase& c : cases) {
        PathGrid grid;
        fill(grid, c.plainCost);
        // The overrides come after `fill`, so they replace the plain cost.
        for (const auto& [cell, cost] : c.costs) grid.setCellCost(cell.x, cell.y, cost);
        grid.setStart(c.start.x, c.start.y);
        grid.setGoal(c.goal.x, c.goal.y);
        ASSERT_TRUE(grid.findPath()) << c.name;
        EXPECT_EQ(text(routeOf(grid)), text(c.expected)) << c.name;
        EXPECT_EQ(grid.getPathLength(), static_cast<int>(c.expected.size())) << c.name;
    }
}

// From (0,0) to (8,8) the route has 8 + 8 + 1 = 17 cells. Each cell touches the one before it
// along a side, and with every cost 0 the g value of step i is exactly i.
TEST(PathGrid, EveryStepOfARouteIsOneSideStep) {
    PathGrid grid;
    fill(grid, 0);
    grid.setStart(0, 0);
    grid.setGoal(8, 8);
    ASSERT_TRUE(grid.findPath());
    ASSERT_EQ(grid.getPathLength(), 17);
    for (int i = 1; i < grid.getPathLength(); ++i) {
        const int dx = std::abs(grid.getPathCell(i).x() - grid.getPathCell(i - 1).x());
        const int dy = std::abs(grid.getPathCell(i).y() - grid.getPathCell(i - 1).y());
        EXPECT_EQ(dx + dy, 1) << "step " << i;
        EXPECT_EQ(grid.getPathCell(i).g(), i) << "step " << i;
    }
}

// A route is found first, then the goal is blocked or walled in. The blocked case blocks the goal
// itself; the walled-off case blocks (7,8) and (8,7), the only neighbours of (8,8). Either way the
// failed search must leave the earlier three-cell route in place.
TEST(PathGrid, FailedSearchesKeepThePreviousRoute) {
    struct Case {
        const char* name;
        std::vector<Cell> blocked;
        Cell goal;
    };
    const std::vector<Case> cases = {
        {"blocked goal", {{5, 5}}, {5, 5}},
        {"walled-off goal", {{7, 8}, {8, 7}}, {8, 8}},
    };
    for (const Case& c : cases) {
        PathGrid grid;
        fill(grid, 10);
        grid.setStart(0, 0);
        grid.setGoal(2, 0);
        ASSERT_TRUE(grid.findPath()) << c.name;
        for (Cell b : c.blocked) grid.setCellCost(b.x, b.y, -1);
        grid.setGoal(c.goal.x, c.goal.y);
        EXPECT_FALSE(grid.findPath()) << c.name;
        EXPECT_EQ(text(routeOf(grid)), "(0,0)(1,0)(2,0)") << c.name;
    }
}

// Any index outside the two-cell route, negative or past the end, returns a cell at (-1,-1).
// Indices 2 and 5 return the same object, so there is a single blank cell shared by all of them.
TEST(PathGrid, PastTheRouteIsTheBlankCell) {
    PathGrid grid;
    fill(grid, 10);
    grid.setStart(1, 1);
    grid.setGoal(1, 2);
    ASSERT_TRUE(grid.findPath());
    for (int i : {2, 3, 81, -1}) {
        EXPECT_EQ(grid.getPathCell(i).x(), -1) << i;
        EXPECT_EQ(grid.getPathCell(i).y(), -1) << i;
    }
    EXPECT_EQ(&grid.getPathCell(2), &grid.getPathCell(5));
}

// Starts, goals and costs outside the 9 x 9 board are ignored, so the earlier start (2,2) and goal
// (4,2) still apply.
TEST(PathGrid, OutsideCoordinatesAreIgnored) {
    PathGrid grid;
    fill(grid, 10);
    grid.setStart(2, 2);
    grid.setGoal(4, 2);
    grid.setStart(9, 0);
    grid.setGoal(-1, 3);
    grid.setCellCost(9, 9, -1);
    ASSERT_TRUE(grid.findPath());
    EXPECT_EQ(text(routeOf(grid)), "(2,2)(3,2)(4,2)");
}

// A search needs both a start and a goal. With only a start it fails and the route stays empty.
TEST(PathGrid, NoStartOrGoalChosenIsNoRoute) {
    PathGrid grid;
    fill(grid, 10);
    EXPECT_FALSE(grid.findPath());
    grid.setStart(0, 0);
    EXPECT_FALSE(grid.findPath());
    EXPECT_EQ(grid.getPathLength(), 0);
}

// Links are added in the order left, up, right, down. This is the order behind the tie-break
// above, where the left cell wins. Corner cells have two links and edge cells have three.
TEST(PathGrid, LinksRunLeftUpRightDown) {
    PathGrid grid;
    grid.setSize(kBoardSize, kBoardSize);
    const PathCell* c = grid.cellAt(4, 4);
    ASSERT_EQ(c->linkCount(), 4);
    EXPECT_EQ(c->link(0)->cell(), (Cell{3, 4}));
    EXPECT_EQ(c->link(1)->cell(), (Cell{4, 3}));
    EXPECT_EQ(c->link(2)->cell(), (Cell{5, 4}));
    EXPECT_EQ(c->link(3)->cell(), (Cell{4, 5}));
    EXPECT_EQ(grid.cellAt(0, 0)->linkCount(), 2);
    EXPECT_EQ(grid.cellAt(0, 4)->linkCount(), 3);
}

// The estimate is about ten times the straight-line distance. For example, (1,1) is 10 * sqrt(2) ≈
// 14.1 → 14, (8,8) is 10 * sqrt(128) ≈ 113.1 → 113, and a (2,1) offset is 10 * sqrt(5) ≈ 22.4 →
// 22.
TEST(PathGrid, EstimatesCountTenPerCell) {
    EXPECT_EQ(estimateCost({0, 0}, {1, 0}), 10);
    EXPECT_EQ(estimateCost({0, 0}, {1, 1}), 14);
    EXPECT_EQ(estimateCost({2, 2}, {0, 2}), 20);
    EXPECT_EQ(estimateCost({0, 0}, {8, 8}), 113);
    EXPECT_EQ(estimateCost({3, 1}, {1, 2}), 22);
}

// A size of 0 x 0 leaves no cells: `cellAt` returns null and any search fails.
TEST(PathGrid, SizeZeroEmptiesTheGrid) {
    PathGrid grid;
    fill(grid, 10);
    grid.setSize(0, 0);
    EXPECT_EQ(grid.cellAt(0, 0), nullptr);
    EXPECT_FALSE(grid.findPath());
}

// The grid's per-cell membership marks stand in for the plain lists' walks: on random boards and
// random costs (blocked, food, plain, and odd costs) every route, failure and kept route agrees.
TEST(PathGrid, SameRoutesAsThePlainListSearch) {
    // The fixed seed makes each trial repeatable, so the trial number printed on a failure is
    // enough to reproduce it.
    SeededRandom random(12345);
    // The same grid is reused for every trial, so the route kept after a failure comes from an
    // earlier trial.
    PathGrid grid;
    grid.setSize(kBoardSize, kBoardSize);
    std::vector<Cell> kept;
    int failures = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        reference::Costs costs{};
        // Between 0 and 44 percent of the cells are blocked in each trial.
        const int blockedPercent = random.next() % 45;
        for (int x = 0; x < kBoardSize; ++x) {
            for (int y = 0; y < kBoardSize; ++y) {
                const int r = random.next() % 100;
                // The roll r decides each cell: below the blocked share it is blocked (-1).
                // Otherwise it costs 0 when r is a multiple of 7, a random 0 to 29 when r is a
                // multiple of 11, and 10 for anything else.
                int cost = r < blockedPercent ? -1 : (r % 7 == 0 ? 0 : (r % 11 == 0 ? random.next() % 30 : 10));
                // The reference model's cost list is indexed x * 9 + y.
                costs[static_cast<size_t>(x * kBoardSize + y)] = cost;
                grid.setCellCost(x, y, cost);
            }
        }
        const Cell start{random.next() % 9, random.next() % 9};
        const Cell goal{random.next() % 9, random.next() % 9};
        grid.setStart(start.x, start.y);
        grid.setGoal(goal.x, goal.y);
        const std::vector<Cell> expected = reference::findPath(costs, start, goal);
        const bool found = grid.findPath();
        ASSERT_EQ(found, !expected.empty()) << "trial " << trial;
        // `kept` is updated only when a search succeeds, so on a failure the grid must still hold
        // the route from the last successful trial. Before any success, `kept` is empty.
        if (found) kept = expected;
        else ++failures;
        ASSERT_EQ(text(routeOf(grid)), text(kept)) << "trial " << trial;
    }
    // Requiring more than 100 failures makes sure the kept-route case is actually tested many
    // times.
    EXPECT_GT(failures, 100);
}

}  // namespace
