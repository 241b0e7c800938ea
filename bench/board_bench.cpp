// Board path finding speed: one A* search on the grid beside the same search over plain lists,
// and the unreachable-cell check as a search per pair of cells beside the one flood fill.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/board/PathGrid.h"
#include "game/board/RandomSource.h"
#include "game/board/Reachability.h"
#include "tests/game/board/LinearAStar.h"

namespace {

// A play board: plain cells cost 10, a few walls, a few food cells cost 0; every open cell
// reaches every other (the check's slowest case: no early failure).
struct Layout {
    reference::Costs costs{};
    CellMask open{};
    Layout() {
        for (int i = 0; i < kBoardCells; ++i) costs[static_cast<size_t>(i)] = 10;
        for (Cell c : {Cell{1, 1}, Cell{3, 3}, Cell{5, 1}, Cell{7, 7}, Cell{2, 6}, Cell{6, 4}, Cell{4, 0}, Cell{0, 5}})
            costs[static_cast<size_t>(reference::index(c))] = -1;
        for (Cell c : {Cell{2, 2}, Cell{8, 1}, Cell{4, 7}}) costs[static_cast<size_t>(reference::index(c))] = 0;
        for (int i = 0; i < kBoardCells; ++i) open[static_cast<size_t>(i)] = costs[static_cast<size_t>(i)] >= 0;
    }
    void applyTo(PathGrid& grid) const {
        grid.setSize(kBoardSize, kBoardSize);
        for (int x = 0; x < kBoardSize; ++x)
            for (int y = 0; y < kBoardSize; ++y) grid.setCellCost(x, y, costs[static_cast<size_t>(reference::index({x, y}))]);
    }
};

std::vector<std::pair<Cell, Cell>> searchPairs(const Layout& layout) {
    SeededRandom random(2024);
    std::vector<std::pair<Cell, Cell>> pairs;
    while (pairs.size() < 256) {
        const Cell a{random.next() % 9, random.next() % 9};
        const Cell b{random.next() % 9, random.next() % 9};
        if (layout.open[static_cast<size_t>(reference::index(a))] && layout.open[static_cast<size_t>(reference::index(b))])
            pairs.emplace_back(a, b);
    }
    return pairs;
}

void BM_GridSearch(benchmark::State& state) {
    const Layout layout;
    PathGrid grid;
    layout.applyTo(grid);
    const auto pairs = searchPairs(layout);
    size_t i = 0;
    for (auto _ : state) {
        const auto& [a, b] = pairs[i++ % pairs.size()];
        grid.setStart(a.x, a.y);
        grid.setGoal(b.x, b.y);
        benchmark::DoNotOptimize(grid.findPath());
    }
}
BENCHMARK(BM_GridSearch);

void BM_PlainListSearch(benchmark::State& state) {
    const Layout layout;
    const auto pairs = searchPairs(layout);
    size_t i = 0;
    for (auto _ : state) {
        const auto& [a, b] = pairs[i++ % pairs.size()];
        benchmark::DoNotOptimize(reference::findPath(layout.costs, a, b));
    }
}
BENCHMARK(BM_PlainListSearch);

// The check as a search per pair of open cells, on the grid's search.
void BM_UnreachableByGridSearches(benchmark::State& state) {
    const Layout layout;
    PathGrid grid;
    layout.applyTo(grid);
    for (auto _ : state) {
        bool unreachable = false;
        for (int a = 0; a < kBoardCells && !unreachable; ++a) {
            if (!layout.open[static_cast<size_t>(a)]) continue;
            for (int b = 0; b < kBoardCells && !unreachable; ++b) {
                if (!layout.open[static_cast<size_t>(b)]) continue;
                grid.setStart(a / kBoardSize, a % kBoardSize);
                grid.setGoal(b / kBoardSize, b % kBoardSize);
                unreachable = !grid.findPath();
            }
        }
        benchmark::DoNotOptimize(unreachable);
    }
}
BENCHMARK(BM_UnreachableByGridSearches)->Unit(benchmark::kMillisecond);

void BM_UnreachableByPlainListSearches(benchmark::State& state) {
    const Layout layout;
    for (auto _ : state) benchmark::DoNotOptimize(reference::hasUnreachablePairBySearch(layout.costs, layout.open));
}
BENCHMARK(BM_UnreachableByPlainListSearches)->Unit(benchmark::kMillisecond);

void BM_UnreachableByFloodFill(benchmark::State& state) {
    const Layout layout;
    PathGrid grid;
    layout.applyTo(grid);
    for (auto _ : state) benchmark::DoNotOptimize(hasUnreachablePair(grid, layout.open));
}
BENCHMARK(BM_UnreachableByFloodFill);

}  // namespace

BENCHMARK_MAIN();
