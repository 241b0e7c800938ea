// The board's questions and answers: where cells are, what stands on them, free cells, routes,
// which food goes where, the path costs of the three grids and sounds placed by the player.
// The play screen owns the items and creatures and hands them in; the board only looks at them.
#pragma once

#include <array>
#include <vector>

#include "game/board/Cell.h"
#include "game/board/FoodType.h"

class BonusItem;
class Creature;
class Engine;
class Entity;
class FoodItem;
class PathGrid;
class RandomSource;
class Sound;

class Board {
public:
    Board(Engine& engine, RandomSource& random) : engine_(engine), random_(random) {}
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // --- what the board looks at ---
    void setPlayer(Creature* player) { player_ = player; }
    void setChomper(Creature* chomper) { chomper_ = chomper; }
    void setPreviewGrid(PathGrid* grid) { previewGrid_ = grid; }
    void setFoodTypes(const FoodTypeTable* types) { foodTypes_ = types; }
    void setFoodAllowance(const FoodAllowance* allowed) { foodAllowed_ = allowed; }
    void addTile(Entity* tile) { tiles_.push_back(tile); }
    void clearTiles() { tiles_.clear(); }
    void addFoodItem(FoodItem* food) { food_.push_back(food); }
    void addBonusItem(BonusItem* bonus) { bonuses_.push_back(bonus); }
    const std::vector<Entity*>& getTiles() const { return tiles_; }
    const std::vector<FoodItem*>& getFoodItems() const { return food_; }
    const std::vector<BonusItem*>& getBonusItems() const { return bonuses_; }

    // --- queries ---
    // trunc of the straight-line distance between two cells.
    static int cellDistance(Cell a, Cell b);
    // The nearest cell without a tile to a screen point (always filled; (0, 0) when every cell
    // holds a tile); true when the point lies within a tile's half diagonal of it.
    bool cellAtPoint(ScreenPoint point, Cell& out) const;
    // The cell a click at a screen point aims at. A bonus floats above its cell, its picture over
    // the cells behind: a point on its picture picks the bonus's own cell (the picture drawn in
    // front where two meet); elsewhere cellAtPoint's cell.
    Cell cellUnderPointer(ScreenPoint point) const;
    bool tileAt(Cell cell) const;
    bool foodAt(Cell cell) const;
    bool bonusAt(Cell cell) const;
    bool hasItemAt(Cell cell) const { return foodAt(cell) || bonusAt(cell); }
    // Tile, visible food or bonus, the player's or the chomper's cell.
    bool isOccupied(Cell cell) const;
    bool isFree(Cell cell) const { return !isOccupied(cell); }
    // Up to 81 random draws; false (out untouched) when none was free.
    bool randomFreeCell(Cell& out);
    // The same, accepting any cell without a tile.
    bool randomOpenCell(Cell& out);
    // Cells where the goal star would stand partly under the screen's meters, by x * 9 + y.
    void setStarHidden(const std::array<bool, kBoardCells>& hidden) { starHidden_ = hidden; }
    // A free cell where the goal star shows whole; as randomFreeCell otherwise.
    bool randomStarCell(Cell& out);
    bool mayHoldStar(Cell cell) const;
    // A search on the preview's grid.
    bool pathExists(Cell from, Cell to);
    // Some pair of cells without tiles has no route between them (on the preview's grid).
    bool hasUnreachableCell() const;
    // The nearest edible food with a route from `from`; false (out = from) when there is none.
    bool nearestFood(Cell from, Cell& out);
    // Far cells get later kinds; kind 0 when the level allows none.
    int chooseFoodKind(Cell from, Cell to) const;
    // One hidden food item shown on a free cell.
    void spawnFood();
    // Rewrites the costs of the preview's, the player's and the chomper's grids.
    void refreshPathCosts();
    // Louder the nearer the player stands to the bottom corner, at a random pitch.
    void playBoardSound(Sound* sound);
    void playSoundRandomPitch(Sound* sound);

private:
    bool randomCell(Cell& out, bool (Board::*accept)(Cell) const);
    bool hasNoTile(Cell cell) const { return !tileAt(cell); }
    // The cells' costs as tiles, food and bonuses set them, by x * 9 + y; the creatures' grids add
    // their blocks.
    std::array<int, kBoardCells> boardCosts() const;
    // Which cells hold a tile, by x * 9 + y.
    std::array<bool, kBoardCells> tileMask() const;
    void writeCosts(PathGrid& grid, const std::array<int, kBoardCells>& costs, bool blockFrozenChomper,
                    bool blockFrozenPlayer) const;

    Engine& engine_;
    RandomSource& random_;
    Creature* player_ = nullptr;
    Creature* chomper_ = nullptr;
    PathGrid* previewGrid_ = nullptr;
    const FoodTypeTable* foodTypes_ = nullptr;
    const FoodAllowance* foodAllowed_ = nullptr;
    std::vector<Entity*> tiles_;
    std::vector<FoodItem*> food_;
    std::vector<BonusItem*> bonuses_;
    std::array<bool, kBoardCells> starHidden_{};
};
