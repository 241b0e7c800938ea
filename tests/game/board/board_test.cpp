// Board queries: projection, the cell under a point, free cells, food kinds and spawning, path
// costs of the three grids, board sound loudness, nearest food and the unreachable-cell check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "game/FakeEngine.h"
#include "game/GameDoubles.h"
#include "game/board/Board.h"
#include "game/board/BoardProjection.h"
#include "game/board/BonusItem.h"
#include "game/board/Entity.h"
#include "game/board/FoodItem.h"
#include "game/board/FoodType.h"
#include "game/board/LinearAStar.h"
#include "game/board/PathGrid.h"
#include "game/creatures/Chomper.h"
#include "game/creatures/Glorper.h"

namespace {

// A fixture that wires one board to a FakeEngine, a scripted random source and host, a 9 x 9
// preview grid, a player, a chomper, a food type table and an allowance. The board keeps the
// addresses of the fixture's members, so a test that changes `allowed` or `preview` in place
// changes what the board reads, as the chooseFoodKind and reach tests rely on.
class BoardTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so engine, random and host already exist when board,
    // types, player and chomper take them. Declaring those three after the board would hand over
    // unbuilt objects.
    BoardTest() : board(engine, random), types(engine), player(engine, host), chomper(engine, host, random) {
        // The preview is sized before the board gets it, so every later setCellCost and cellAt in
        // the tests lands inside the grid.
        preview.setSize(kBoardSize, kBoardSize);
        board.setPreviewGrid(&preview);
        board.setPlayer(&player);
        board.setChomper(&chomper);
        board.setFoodTypes(&types);
        board.setFoodAllowance(&allowed);
        // Keep the creatures off the cells a test uses unless it moves them.
        player.setCell(8, 8);
        chomper.setCell(8, 7);
    }

    // The default cost -1 makes a wall; tests pass 2 for a tile under water, which the reach and
    // path-cost cases treat as crossable. The fixture owns each tile, so the pointer the board
    // holds stays valid until `tiles` is cleared, which the reach tests pair with
    // board.clearTiles().
    Entity& addTile(Cell cell, int cost = -1) {
        tiles.push_back(std::make_unique<Entity>(engine));
        tiles.back()->setCell(cell);
        tiles.back()->setPathCost(cost);
        board.addTile(tiles.back().get());
        return *tiles.back();
    }
    // Writes the variables loadFoodTypes reads: three kinds give food0..food2 = kind0..kind2 and
    // points 10, 20, 30. Tests call it before addFood so that create() can succeed.
    void addFoodTypes(int count) {
        engine.vars["foodCount"] = std::to_string(count);
        for (int i = 0; i < count; ++i) {
            engine.vars["food" + std::to_string(i)] = "kind" + std::to_string(i);
            engine.vars["points" + std::to_string(i)] = std::to_string(10 * (i + 1));
        }
        types.loadFoodTypes();
    }
    // For a shown item, finishAnim ends its appearing anim so the item counts as landed.
    // NearestFood then restarts food_fall on one item to make it unfit to eat.
    FoodItem& addFood(Cell cell, bool shown) {
        food.push_back(std::make_unique<FoodItem>(engine, random, types));
        FoodItem& f = *food.back();
        EXPECT_TRUE(f.create());
        f.setCell(cell);
        if (shown) {
            f.show();
            engine.finishAnim(f.getSprite());
        } else {
            f.hide();
        }
        board.addFoodItem(&f);
        return f;
    }
    // A hidden bonus neither occupies its cell nor counts as an item, and its path cost stays 10,
    // as the occupancy and path-cost cases show.
    BonusItem& addBonus(Cell cell, bool shown) {
        bonuses.push_back(std::make_unique<BonusItem>(engine, random));
        BonusItem& b = *bonuses.back();
        b.load(FixedString("bonus_speed"));
        b.setCell(cell);
        if (shown) b.show();
        board.addBonusItem(&b);
        return b;
    }
    // Rewrites the whole preview as 10 everywhere plus each tile's own cost, leaving out items and
    // creatures. This replaces whatever refreshPathCosts wrote earlier, and tiles added after a
    // refresh only block a search once it runs.
    void refreshPreviewFromTiles() {
        for (int x = 0; x < kBoardSize; ++x)
            for (int y = 0; y < kBoardSize; ++y) preview.setCellCost(x, y, 10);
        for (auto& t : tiles) preview.setCellCost(t->getCell().x, t->getCell().y, t->getPathCost());
    }

    FakeEngine engine;
    ScriptedRandom random;
    ScriptedHost host;
    Board board;
    FoodTypeTable types;
    // Indexed by food kind, all false at the start. ChooseFoodKind sets kinds up to 15 to check
    // that kinds past the loaded table are ignored.
    FoodAllowance allowed = {};
    PathGrid preview;
    MaleGlorper player;
    Chomper chomper;
    std::vector<std::unique_ptr<Entity>> tiles;
    std::vector<std::unique_ptr<FoodItem>> food;
    std::vector<std::unique_ptr<BonusItem>> bonuses;
};

// The five cases fit a projection in which each x step moves 35.5 right and 18.1 down, and each y
// step 35.5 left and 18.0 down. For example (1, 2) gives 322 + 35.5 - 71 = 286.5 and 105 + 18.1 +
// 36 = 159.1.
TEST(BoardProjection, CellsStandWhereTheProjectionPutsThem) {
    struct Case {
        Cell cell;
        float x, y;
    };
    const Case cases[] = {{{0, 0}, 322.0f, 105.0f}, {{8, 0}, 606.0f, 249.8f}, {{8, 8}, 322.0f, 393.8f},
                          {{0, 8}, 38.0f, 249.0f},  {{1, 2}, 286.5f, 159.1f}};
    for (const Case& c : cases) {
        const ScreenPoint p = cellScreenPoint(c.cell);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.cell.x << "," << c.cell.y;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.cell.x << "," << c.cell.y;
    }
}

// For a 40 x 57 sprite at (8, 0), x is the cell point less half the width (606 - 20), y is 40
// above it, and the depth is -18. (4, 4) stands lower on screen than (4, 3) and gets the smaller
// depth, so it draws in front.
TEST(BoardProjection, SpritesStandOnTheirFootAndNearerCellsDrawInFront) {
    FakeEngine engine;
    engine.spriteSizes["glorper"] = {40.0f, 57.0f};
    Sprite* s = engine.loadSprite(FixedString("glorper"));
    const SpritePlacement at = placeSprite(engine, {8, 0}, s);
    EXPECT_FLOAT_EQ(at.x, 606.0f - 20.0f);
    EXPECT_FLOAT_EQ(at.y, 249.8f - 40.0f);
    EXPECT_FLOAT_EQ(at.depth, -18.0f);
    EXPECT_LT(placeSprite(engine, {4, 4}, s).depth, placeSprite(engine, {4, 3}, s).depth);
}

// A point 39.7 left of (0, 8) is still inside its cell and one 40 left is not. Outside the board
// `out` still gets the nearest cell. Only past 1000 from every cell does it fall back to (0, 0).
TEST_F(BoardTest, CellAtPointFindsTheNearestCellWithoutATile) {
    struct Case {
        const char* name;
        ScreenPoint point;
        Cell expected;
        bool inside;
    };
    const Case cases[] = {
        {"top corner", {322.0f, 105.0f}, {0, 0}, true},
        {"bottom corner", {322.0f, 393.8f}, {8, 8}, true},
        {"just inside the half diagonal", {38.0f - 39.7f, 249.0f}, {0, 8}, true},
        {"just outside still fills the cell", {38.0f - 40.0f, 249.0f}, {0, 8}, false},
        {"far away", {-500.0f, -500.0f}, {0, 8}, false},
        {"beyond 1000 from every cell", {-2000.0f, -2000.0f}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        // (-5, -5) is a cell no case expects, so each case proves that `out` is written even when
        // the answer is false.
        Cell out{-5, -5};
        EXPECT_EQ(board.cellAtPoint(c.point, out), c.inside) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST_F(BoardTest, CellAtPointSkipsTilesAndInvertsTheProjection) {
    // On an empty board each cell's own projected point maps back to exactly that cell.
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            Cell out;
            ASSERT_TRUE(board.cellAtPoint(cellScreenPoint({x, y}), out));
            EXPECT_EQ(out, (Cell{x, y}));
        }
    }
    addTile({0, 0});
    Cell out;
    // With a tile on the top corner its point falls to (1, 1), 36.1 below it.
    EXPECT_TRUE(board.cellAtPoint({322.0f, 105.0f}, out));
    EXPECT_EQ(out, (Cell{1, 1}));
}

// With a tile on every cell there is no candidate, so the answer is false and `out` is set to (0,
// 0) rather than left at (4, 4).
TEST_F(BoardTest, CellAtPointOnAFullBoardFillsTheFirstCell) {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) addTile({x, y});
    Cell out{4, 4};
    EXPECT_FALSE(board.cellAtPoint({322.0f, 105.0f}, out));
    EXPECT_EQ(out, (Cell{0, 0}));
}

// Tiles, shown food and shown bonuses occupy their cells; hidden items do not. The player at (8,
// 8) and the chomper at (8, 7) occupy cells without being items. isFree is checked as the exact
// negation of isOccupied.
TEST_F(BoardTest, OccupiedCellsAndItems) {
    addFoodTypes(2);
    addTile({1, 1});
    addFood({2, 2}, true);
    addFood({3, 3}, false);
    addBonus({4, 4}, true);
    addBonus({5, 5}, false);
    struct Case {
        Cell cell;
        bool occupied, item;
    };
    const Case cases[] = {{{1, 1}, true, false}, {{2, 2}, true, true},  {{3, 3}, false, false}, {{4, 4}, true, true},
                          {{5, 5}, false, false}, {{8, 8}, true, false}, {{8, 7}, true, false},  {{0, 0}, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(board.isOccupied(c.cell), c.occupied) << c.cell.x << "," << c.cell.y;
        EXPECT_EQ(board.isFree(c.cell), !c.occupied) << c.cell.x << "," << c.cell.y;
        EXPECT_EQ(board.hasItemAt(c.cell), c.item) << c.cell.x << "," << c.cell.y;
    }
}

TEST_F(BoardTest, RandomFreeCellDrawsXThenYAndSkipsOccupiedCells) {
    addTile({3, 4});
    random.values = {3, 4, 14, 15};  // (3, 4) holds a tile; (14 % 9, 15 % 9) = (5, 6) is free
    Cell out;
    ASSERT_TRUE(board.randomFreeCell(out));
    EXPECT_EQ(out, (Cell{5, 6}));
    // Two draws per attempt, x then y, and two attempts before the free cell.
    EXPECT_EQ(random.draws, 4);
}

// Once the queue is empty, the fallback sequence answers. After 81 attempts of two draws each, 162
// in all, the board gives up and leaves `out` as it was.
TEST_F(BoardTest, RandomFreeCellGivesUpAfter81DrawsOnAFullBoard) {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) addTile({x, y});
    Cell out{-3, -3};
    EXPECT_FALSE(board.randomFreeCell(out));
    EXPECT_EQ(random.draws, 81 * 2);
    EXPECT_EQ(out, (Cell{-3, -3}));
    EXPECT_FALSE(board.randomOpenCell(out));
}

// (8, 8) holds the player, which randomFreeCell would refuse; randomOpenCell only needs a cell
// without a tile or item.
TEST_F(BoardTest, RandomOpenCellAcceptsCreatureCells) {
    random.values = {8, 8};
    Cell out;
    ASSERT_TRUE(board.randomOpenCell(out));
    EXPECT_EQ(out, (Cell{8, 8}));
}

// Distances from (0, 0) truncate: (4, 4) is sqrt 32 = 5.66, so 5, and (8, 8) is 11. Kinds 12 and
// 15 lie past the 8 loaded kinds and are never chosen.
TEST_F(BoardTest, ChooseFoodKindGivesFarCellsTheLaterKinds) {
    addFoodTypes(8);
    struct Case {
        const char* name;
        std::vector<int> allowedKinds;
        Cell to;
        int expected;
    };
    const std::vector<Case> cases = {
        {"own cell: first allowed", {2, 5, 7}, {0, 0}, 2},
        {"distance 4: first third", {2, 5, 7}, {0, 4}, 2},
        {"distance 5: second third", {2, 5, 7}, {0, 5}, 5},
        {"distance 5 diagonally", {2, 5, 7}, {4, 4}, 5},
        {"far corner: last", {2, 5, 7}, {8, 8}, 7},
        {"one allowed kind", {3}, {8, 8}, 3},
        {"one allowed kind, near", {3}, {0, 1}, 3},
        {"no allowed kind: kind 0", {}, {5, 5}, 0},
        {"kinds past the table are not offered", {6, 7, 12, 15}, {8, 8}, 7},
    };
    for (const Case& c : cases) {
        // Cleared per case because the board reads the fixture's allowance directly.
        allowed = {};
        for (int k : c.allowedKinds) allowed[static_cast<size_t>(k)] = true;
        EXPECT_EQ(board.chooseFoodKind({0, 0}, c.to), c.expected) << c.name;
    }
}

// The first draw lands on shown food at (1, 1), the second on (8, 8), which is free once the
// player moves to (0, 0). Only the first hidden item is shown. From the player at (0, 0), (8, 8)
// is the farthest cell, so it gets the last of the four kinds, 3.
TEST_F(BoardTest, SpawnFoodShowsTheFirstHiddenItemOnAFreeCell) {
    addFoodTypes(4);
    allowed = {true, true, true, true};
    player.setCell(0, 0);
    FoodItem& first = addFood({1, 1}, true);
    FoodItem& second = addFood({0, 0}, false);
    FoodItem& third = addFood({0, 0}, false);
    random.values = {1, 1, 8, 8};  // (1, 1) holds food; (8, 8) is free
    board.spawnFood();
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
    EXPECT_FALSE(third.isVisible());
    EXPECT_EQ(second.getCell(), (Cell{8, 8}));
    EXPECT_EQ(second.getKind(), 3);
    EXPECT_EQ(engine.animOn(second.getSprite()), "food_fall");
}

// A full board offers no free cell, so the hidden item stays hidden. Once it is shown there is no
// hidden item left, and spawning leaves it at (0, 0).
TEST_F(BoardTest, SpawnFoodDoesNothingWithoutAFreeCellOrAHiddenItem) {
    addFoodTypes(1);
    allowed[0] = true;
    FoodItem& item = addFood({0, 0}, false);
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) addTile({x, y});
    board.spawnFood();
    EXPECT_FALSE(item.isVisible());
    item.show();
    board.spawnFood();
    EXPECT_EQ(item.getCell(), (Cell{0, 0}));
}

// The grid costs show that a frozen player blocks only the chomper's grid, while a frozen chomper
// blocks the preview and the player's grid but not its own. Shown food keeps the cost it was given
// (0) and hidden food reads 10; a shown bonus reads 0 without being given a cost.
TEST_F(BoardTest, PathCostsFollowTilesItemsAndFrozenCreatures) {
    addFoodTypes(1);
    addTile({1, 0});
    addTile({2, 0}, 2);  // a tile under water walls
    FoodItem& f = addFood({3, 0}, true);
    f.setPathCost(0);
    addFood({4, 0}, false).setPathCost(0);
    addBonus({5, 0}, true);
    addBonus({6, 0}, false);
    player.setCell(0, 5);
    chomper.setCell(0, 6);
    player.setFrozen(true);
    chomper.setFrozen(true);
    board.refreshPathCosts();
    struct Case {
        Cell cell;
        int preview, player, chomper;
    };
    const Case cases[] = {{{0, 0}, 10, 10, 10}, {{1, 0}, -1, -1, -1}, {{2, 0}, 2, 2, 2},   {{3, 0}, 0, 0, 0},
                          {{4, 0}, 10, 10, 10}, {{5, 0}, 0, 0, 0},    {{6, 0}, 10, 10, 10}, {{0, 5}, 10, 10, -1},
                          {{0, 6}, -1, -1, 10}};
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.cell.x) + "," + std::to_string(c.cell.y);
        EXPECT_EQ(preview.cellAt(c.cell.x, c.cell.y)->cost(), c.preview) << at;
        EXPECT_EQ(player.getGrid().cellAt(c.cell.x, c.cell.y)->cost(), c.player) << at;
        EXPECT_EQ(chomper.getGrid().cellAt(c.cell.x, c.cell.y)->cost(), c.chomper) << at;
    }
    // A hidden frozen chomper does not block.
    chomper.hide();
    board.refreshPathCosts();
    EXPECT_EQ(preview.cellAt(0, 6)->cost(), 10);
}

TEST_F(BoardTest, BoardSoundsAreLouderNearTheBottomCorner) {
    Sound* sound = engine.loadSound(FixedString("yummy"));
    struct Case {
        const char* name;
        Cell player;
        float volume;
    };
    const Case cases[] = {
        {"bottom corner: 1.1 capped", {8, 8}, 1.0f},
        {"top corner", {0, 0}, 1.1f - 1.0f / 3.0f},
        {"middle", {4, 4}, 1.1f - 0.5f / 3.0f},
    };
    for (const Case& c : cases) {
        engine.calls.clear();
        player.setCell(c.player);
        random.values = {100};  // 100 % 400 + 800 -> 0.9
        board.playBoardSound(sound);
        ASSERT_EQ(engine.calls.size(), 3u) << c.name;
        // The number after "sound volume " comes from numberText's %g, which keeps six significant
        // digits, so it is compared within 1e-4.
        EXPECT_NEAR(std::stof(engine.calls[0].substr(std::string("sound volume ").size())), c.volume, 1e-4) << c.name;
        EXPECT_EQ(engine.calls[1], "sound frequency 0.9") << c.name;
        EXPECT_EQ(engine.calls[2], "sound play yummy") << c.name;
    }
}

// (0, 1) is nearest but still falling and is skipped. (2, 1) wins over (1, 2) at the same
// distance. The walls added later box (0, 0) in with (1, 0) and (0, 1), and box (2, 1) in on its
// own, so nothing is reachable and `out` is left at the starting cell.
TEST_F(BoardTest, NearestFoodTakesTheClosestReachableEdibleItem) {
    addFoodTypes(1);
    board.refreshPathCosts();
    FoodItem& far = addFood({6, 6}, true);
    FoodItem& falling = addFood({0, 1}, true);
    engine.nodePlayAnim(falling.getSprite(), engine.loadAnim(FixedString("food_fall")));
    FoodItem& near = addFood({2, 1}, true);
    FoodItem& sameDistance = addFood({1, 2}, true);
    Cell out;
    ASSERT_TRUE(board.nearestFood({0, 0}, out));
    EXPECT_EQ(out, near.getCell());
    // Walled in, the nearest is out of reach; the far one is too.
    addTile({3, 1});
    addTile({2, 0});
    addTile({2, 2});
    addTile({1, 1});
    addTile({0, 2});
    addTile({1, 3});
    addTile({2, 3});
    refreshPreviewFromTiles();
    EXPECT_FALSE(board.nearestFood({0, 0}, out));
    EXPECT_EQ(out, (Cell{0, 0}));
    (void)far;
    (void)sameDistance;
}

// Walls become tiles at wallCost. blockedOpenCells are set to -1 in the preview without a tile, so
// they still count as cells that must be reachable.
struct ReachCase {
    const char* name;
    std::vector<Cell> walls;
    int wallCost;
    std::vector<Cell> blockedOpenCells;
    bool expected;
};

TEST_F(BoardTest, UnreachableCellsAreFound) {
    std::vector<Cell> column;
    for (int y = 0; y < kBoardSize; ++y) column.push_back({4, y});
    const std::vector<ReachCase> cases = {
        {"empty board", {}, -1, {}, false},
        {"a column of walls cuts the board", column, -1, {}, true},
        {"walls under water can be crossed", column, 2, {}, false},
        {"a boxed-in corner", {{1, 0}, {0, 1}}, -1, {}, true},
        {"a blocked cell without a tile", {}, -1, {{5, 5}}, true},
        {"a scattered layout", {{1, 1}, {3, 3}, {5, 1}, {7, 7}, {2, 6}}, -1, {}, false},
    };
    for (const ReachCase& c : cases) {
        tiles.clear();
        board.clearTiles();
        for (Cell w : c.walls) addTile(w, c.wallCost);
        refreshPreviewFromTiles();
        for (Cell b : c.blockedOpenCells) preview.setCellCost(b.x, b.y, -1);
        EXPECT_EQ(board.hasUnreachableCell(), c.expected) << c.name;
    }
}

// The flood fill answers what a search between every pair of cells without tiles answers.
TEST_F(BoardTest, UnreachableCheckAgreesWithSearchingEveryPair) {
    // A fixed seed means every run checks the same 120 layouts. Up to 29 walls, one in eight of
    // them crossable at cost 2, and on one board in ten a cell blocked without a tile.
    SeededRandom layouts(99);
    int splitBoards = 0;
    for (int trial = 0; trial < 120; ++trial) {
        tiles.clear();
        board.clearTiles();
        reference::Costs costs{};
        std::array<bool, kBoardCells> chosen{};
        const int walls = layouts.next() % 30;
        for (int i = 0; i < kBoardCells; ++i) costs[static_cast<size_t>(i)] = 10;
        for (int w = 0; w < walls; ++w) {
            const Cell c{layouts.next() % 9, layouts.next() % 9};
            const int cost = layouts.next() % 8 == 0 ? 2 : -1;
            addTile(c, cost);
            costs[static_cast<size_t>(reference::index(c))] = cost;
        }
        if (layouts.next() % 10 == 0) {
            const Cell c{layouts.next() % 9, layouts.next() % 9};
            costs[static_cast<size_t>(reference::index(c))] = -1;
        }
        for (int x = 0; x < kBoardSize; ++x) {
            for (int y = 0; y < kBoardSize; ++y) {
                // The preview gets the very costs the reference search uses. Only cells without a
                // tile are chosen as cells that must reach each other.
                preview.setCellCost(x, y, costs[static_cast<size_t>(reference::index({x, y}))]);
                chosen[static_cast<size_t>(reference::index({x, y}))] = !board.tileAt({x, y});
            }
        }
        const bool expected = reference::hasUnreachablePairBySearch(costs, chosen);
        ASSERT_EQ(board.hasUnreachableCell(), expected) << "trial " << trial;
        if (expected) ++splitBoards;
    }
    // Both bounds make sure the seeded layouts give split and whole boards alike, so agreement is
    // tested in both directions.
    EXPECT_GT(splitBoards, 12);
    EXPECT_LT(splitBoards, 108);
}

// The straight-line distance, cut down to a whole number: (0, 0) to (8, 8) is sqrt 128 = 11.31,
// giving 11, and (2, 2) to (1, 1) is 1.41, giving 1.
TEST_F(BoardTest, CellDistanceTruncates) {
    EXPECT_EQ(Board::cellDistance({0, 0}, {8, 8}), 11);
    EXPECT_EQ(Board::cellDistance({0, 0}, {3, 4}), 5);
    EXPECT_EQ(Board::cellDistance({2, 2}, {1, 1}), 1);
    EXPECT_EQ(Board::cellDistance({5, 5}, {5, 5}), 0);
}

}  // namespace
