// The tiles of a level's board: a fixed map's tiles from its cell texts, or walls drawn at random
// until every free cell reaches every other.
#pragma once

#include <memory>
#include <vector>

#include "engine/base/FixedString.h"

class Board;
class Engine;
class LevelRecord;
class Tile;

// A random board that keeps splitting is drawn again at most this often; after that walls are
// taken away, last first, until the board is whole again.
constexpr int kMaxBoardRebuilds = 200;

class TileBoard {
public:
    TileBoard(Engine& engine, Board& board);
    ~TileBoard();
    TileBoard(const TileBoard&) = delete;
    TileBoard& operator=(const TileBoard&) = delete;

    // A cell text names a tile unless it is empty or "null".
    static bool namesTile(const FixedString& text);

    // One tile "tiles/<text>" per cell whose text names one, x outer and y inner.
    void placeMapTiles(const LevelRecord& level);
    // wallCount walls of the sprite "tiles/<tileName>" on random free cells, never on (7, 7).
    // Returns how many boards were drawn (a last, trimmed board counts as one more).
    int placeRandomWalls(int wallCount, const FixedString& tileName);
    // Unloads every tile and empties the board's list.
    void clear();

    const std::vector<std::unique_ptr<Tile>>& getTiles() const { return tiles_; }

private:
    void addTile(const FixedString& sprite, int x, int y);

    Engine& engine_;
    Board& board_;
    std::vector<std::unique_ptr<Tile>> tiles_;
};
