// Building a level's tiles on the board.
#include "game/board/TileBoard.h"

#include "game/board/Board.h"
#include "game/board/Tile.h"
#include "game/level/LevelRecord.h"

TileBoard::TileBoard(Engine& engine, Board& board) : engine_(engine), board_(board) {}

TileBoard::~TileBoard() { clear(); }

bool TileBoard::namesTile(const FixedString& text) { return !text.empty() && !text.equalsNarrow("null"); }

void TileBoard::clear() {
    board_.clearTiles();
    tiles_.clear();
}

void TileBoard::addTile(const FixedString& sprite, int x, int y) {
    tiles_.push_back(std::make_unique<Tile>(engine_));
    Tile& tile = *tiles_.back();
    tile.load(sprite);
    tile.setCell(x, y);
    board_.addTile(&tile);
}

void TileBoard::placeMapTiles(const LevelRecord& level) {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            FixedString text = level.getSpace(x, y);
            if (!namesTile(text)) continue;
            FixedString sprite;
            sprite.format("tiles/%s", text.toNarrow());
            addTile(sprite, x, y);
        }
    board_.refreshPathCosts();
}

int TileBoard::placeRandomWalls(int wallCount, const FixedString& tileName) {
    FixedString sprite;
    FixedString name = tileName;
    sprite.format("tiles/%s", name.toNarrow());
    clear();
    size_t used = 0;
    for (int attempt = 1; attempt <= kMaxBoardRebuilds; ++attempt) {
        // A drawing that splits the board is drawn again with the tiles already made: only the
        // cells change, so a rebuild costs the draws and one flood fill, never a sprite load.
        board_.clearTiles();
        used = 0;
        for (int i = 0; i < wallCount; ++i) {
            Cell cell;
            if (!board_.randomFreeCell(cell) || (cell.x == 7 && cell.y == 7)) continue;
            if (used == tiles_.size()) {
                // One tile loads the board's picture; the others copy it.
                tiles_.push_back(std::make_unique<Tile>(engine_));
                if (used == 0) tiles_.back()->load(sprite);
                else tiles_.back()->copyOf(tiles_.front()->getSprite());
            }
            Tile& tile = *tiles_[used++];
            tile.setCell(cell);
            board_.addTile(&tile);
        }
        board_.refreshPathCosts();
        if (!board_.hasUnreachableCell()) {
            tiles_.resize(used);
            return attempt;
        }
    }
    tiles_.resize(used);
    // Too many walls for a whole board: thin the last drawing until it is whole.
    while (!tiles_.empty() && board_.hasUnreachableCell()) {
        tiles_.pop_back();
        board_.clearTiles();
        for (auto& tile : tiles_) board_.addTile(tile.get());
        board_.refreshPathCosts();
    }
    return kMaxBoardRebuilds + 1;
}
