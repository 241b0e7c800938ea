// Board queries, food placement, path costs and board sounds.
#include "game/board/Board.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/scene/Sprite.h"
#include "game/board/BoardProjection.h"
#include "game/board/BonusItem.h"
#include "game/board/FoodItem.h"
#include "game/board/PathGrid.h"
#include "game/board/RandomSource.h"
#include "game/board/Reachability.h"
#include "game/creatures/Creature.h"

namespace {
// How many random cells randomCell tries before it gives up.
constexpr int kCellDraws = 81;
// Path cost of a cell that holds nothing.
constexpr int kPlainCost = 10;
}

// Euclidean distance truncated to an int. Example: (0,0) to (3,4) gives 5, and (0,0) to (1,1)
// gives 1.41, truncated to 1.
int Board::cellDistance(Cell a, Cell b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

// Finds the nearest untiled cell centre. out always gets it, but the result is true only within
// about 39.8 pixels. If every cell is tiled, out is (0,0) and the result is false, since best
// stays 1000.
bool Board::cellAtPoint(ScreenPoint point, Cell& out) const {
    const float radius = std::sqrt(18.0f * 18.0f + 35.5f * 35.5f);
    float best = 1000.0f;
    Cell candidate{0, 0};
    // Asked every rules step for the mouse: the tiles are looked up once, not once a cell.
    const std::array<bool, kBoardCells> tiled = tileMask();
    for (int x = 0; x < kBoardSize; ++x) {
        for (int y = 0; y < kBoardSize; ++y) {
            if (tiled[static_cast<size_t>(x * kBoardSize + y)]) continue;
            const float d = pointDistance(point, cellScreenPoint({x, y}));
            if (d < best) {
                best = d;
                candidate = {x, y};
            }
        }
    }
    out = candidate;
    return best <= radius;
}

// A bonus whose picture shows under the point wins over geometry. Otherwise the nearest untiled
// cell is returned even when it lies beyond cellAtPoint's radius.
Cell Board::cellUnderPointer(ScreenPoint point) const {
    const BonusItem* front = nullptr;
    for (const BonusItem* bonus : bonuses_) {
        if (!bonus->pictureShowsAt(point)) continue;
        // The scene draws the lower depths last, over the others.
        if (!front || engine_.shapeGetDepth(bonus->getSprite()) < engine_.shapeGetDepth(front->getSprite())) front = bonus;
    }
    if (front) return front->getCell();
    Cell cell;
    cellAtPoint(point, cell);
    return cell;
}

namespace {
bool onBoard(Cell cell) { return cell.x >= 0 && cell.x < kBoardSize && cell.y >= 0 && cell.y < kBoardSize; }
// Cells are stored column by column: (x, y) sits at x * kBoardSize + y.
size_t cellIndex(Cell cell) { return static_cast<size_t>(cell.x * kBoardSize + cell.y); }
}  // namespace

// Tiles off the board are ignored rather than indexed.
std::array<bool, kBoardCells> Board::tileMask() const {
    std::array<bool, kBoardCells> mask{};
    for (const Entity* tile : tiles_)
        if (onBoard(tile->getCell())) mask[cellIndex(tile->getCell())] = true;
    return mask;
}

// Tiles count whether shown or not; food and bonuses count only while visible.
bool Board::tileAt(Cell cell) const {
    return std::any_of(tiles_.begin(), tiles_.end(), [cell](const Entity* t) { return t->getCell() == cell; });
}

bool Board::foodAt(Cell cell) const {
    return std::any_of(food_.begin(), food_.end(),
                       [cell](const FoodItem* f) { return f->isVisible() && f->getCell() == cell; });
}

bool Board::bonusAt(Cell cell) const {
    return std::any_of(bonuses_.begin(), bonuses_.end(),
                       [cell](const BonusItem* b) { return b->isVisible() && b->getCell() == cell; });
}

// The player and the chomper block their cell whatever their visibility.
bool Board::isOccupied(Cell cell) const {
    if (tileAt(cell) || foodAt(cell) || bonusAt(cell)) return true;
    if (player_ && player_->getCell() == cell) return true;
    return chomper_ && chomper_->getCell() == cell;
}

// Up to 81 independent draws, each taking two numbers from random_. The same cell may be drawn
// twice. On failure out is left untouched.
bool Board::randomCell(Cell& out, bool (Board::*accept)(Cell) const) {
    for (int draw = 0; draw < kCellDraws; ++draw) {
        const int x = random_.next() % kBoardSize;
        const int y = random_.next() % kBoardSize;
        if ((this->*accept)({x, y})) {
            out = {x, y};
            return true;
        }
    }
    return false;
}

bool Board::randomFreeCell(Cell& out) { return randomCell(out, &Board::isFree); }

bool Board::randomOpenCell(Cell& out) { return randomCell(out, &Board::hasNoTile); }

// A free cell is refused while starHidden_ marks it.
bool Board::mayHoldStar(Cell cell) const { return isFree(cell) && !starHidden_[cellIndex(cell)]; }

bool Board::randomStarCell(Cell& out) { return randomCell(out, &Board::mayHoldStar); }

// Moves the preview grid's start and goal; the search uses the costs from the last
// refreshPathCosts.
bool Board::pathExists(Cell from, Cell to) {
    if (!previewGrid_) return false;
    previewGrid_->setStart(from.x, from.y);
    previewGrid_->setGoal(to.x, to.y);
    return previewGrid_->findPath();
}

// Every untiled cell is a candidate endpoint, whatever it holds.
bool Board::hasUnreachableCell() const {
    if (!previewGrid_) return false;
    CellMask chosen = {};
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) chosen[static_cast<size_t>(x * kBoardSize + y)] = !tileAt({x, y});
    return hasUnreachablePair(*previewGrid_, chosen);
}

// The path search runs only for food closer than the best so far, so farther food costs no search.
// Ties keep the earlier item. With no reachable food, out stays at from and the result is false.
bool Board::nearestFood(Cell from, Cell& out) {
    int best = 1000;
    bool found = false;
    out = from;
    for (FoodItem* food : food_) {
        if (!food->canBeEaten()) continue;
        const int d = cellDistance(from, food->getCell());
        if (d < best && pathExists(from, food->getCell())) {
            best = d;
            out = food->getCell();
            found = true;
        }
    }
    return found;
}

// Example: four allowed kinds and a distance of 6 give 6 / 12.73 * 4 = 1.88, so index 1 is used. A
// distance of 13 gives 4.08, clamped to the last kind. With no allowed list, count is 0 and kind 0
// is returned.
int Board::chooseFoodKind(Cell from, Cell to) const {
    int allowed[kMaxFoodKinds];
    int count = 0;
    const int kinds = foodTypes_ ? std::min(foodTypes_->getFoodTypeCount(), kMaxFoodKinds) : kMaxFoodKinds;
    for (int k = 0; k < kinds && foodAllowed_; ++k)
        if ((*foodAllowed_)[static_cast<size_t>(k)]) allowed[count++] = k;
    if (count == 0) return 0;
    // sqrt(162) is the board's diagonal: far cells get the later kinds.
    const double share = cellDistance(from, to) / std::sqrt(162.0) * count;
    const int index = std::max(0, static_cast<int>(share));
    return index >= count ? allowed[count - 1] : allowed[index];
}

// Reuses the first hidden food item. Nothing happens when all are shown or no free cell is drawn.
// Without a player the distance is 0, so the first allowed kind is used.
void Board::spawnFood() {
    auto hidden = std::find_if(food_.begin(), food_.end(), [](const FoodItem* f) { return !f->isVisible(); });
    if (hidden == food_.end()) return;
    Cell cell;
    if (!randomFreeCell(cell)) return;
    const Cell from = player_ ? player_->getCell() : cell;
    (*hidden)->setKind(chooseFoodKind(from, cell));
    (*hidden)->setCell(cell);
    (*hidden)->show();
}

std::array<int, kBoardCells> Board::boardCosts() const {
    std::array<int, kBoardCells> costs;
    costs.fill(kPlainCost);
    // Later entries win, as on the grid: tiles, then food, then bonuses.
    auto put = [&](Cell cell, int cost) {
        if (onBoard(cell)) costs[cellIndex(cell)] = cost;
    };
    for (const Entity* tile : tiles_) put(tile->getCell(), tile->getPathCost());
    for (const FoodItem* food : food_)
        if (food->isVisible()) put(food->getCell(), food->getPathCost());
    // A visible bonus costs 0 and overrides any tile or food cost at its cell.
    for (const BonusItem* bonus : bonuses_)
        if (bonus->isVisible()) put(bonus->getCell(), 0);
    return costs;
}

// -1 marks a frozen creature's cell. The chomper's cell is marked only while the chomper is
// visible.
void Board::writeCosts(PathGrid& grid, const std::array<int, kBoardCells>& costs, bool blockFrozenChomper,
                       bool blockFrozenPlayer) const {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) grid.setCellCost(x, y, costs[cellIndex({x, y})]);
    if (blockFrozenChomper && chomper_ && chomper_->isVisible() && chomper_->isFrozen())
        grid.setCellCost(chomper_->getCell().x, chomper_->getCell().y, -1);
    if (blockFrozenPlayer && player_ && player_->isFrozen())
        grid.setCellCost(player_->getCell().x, player_->getCell().y, -1);
}

// The preview and player grids block a frozen chomper; the chomper's grid blocks a frozen player.
void Board::refreshPathCosts() {
    // Refreshed every rules step: the board is read once for the three grids.
    const std::array<int, kBoardCells> costs = boardCosts();
    if (previewGrid_) writeCosts(*previewGrid_, costs, true, false);
    if (player_) writeCosts(player_->getGrid(), costs, true, false);
    if (chomper_) writeCosts(chomper_->getGrid(), costs, false, true);
}

// Volume falls with the player's distance from cell (8,8). At (8,8), 1.1 is clamped to 1.0. At the
// corner distance, span, it is 1.1 - 1/3, about 0.77.
void Board::playBoardSound(Sound* sound) {
    const Cell from = player_ ? player_->getCell() : Cell{0, 0};
    const float d = pointDistance(cellScreenPoint(from), cellScreenPoint({8, 8}));
    const float span = pointDistance(cellScreenPoint({0, 0}), cellScreenPoint({8, 8}));
    engine_.soundSetVolume(sound, std::min(1.0f, 1.1f - d / (3.0f * span)));
    playSoundRandomPitch(sound);
}

// A fresh random frequency on each play makes repeats of one sound differ in pitch.
void Board::playSoundRandomPitch(Sound* sound) {
    engine_.soundSetFrequency(sound, random_.randomFloat(0.8f, 1.2f));
    engine_.soundPlay(sound);
}
