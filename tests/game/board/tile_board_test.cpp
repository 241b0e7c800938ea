// Tiles of a fixed map from its cell texts, and random walls that never split the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game/FakeEngine.h"
#include "game/GameDoubles.h"
#include "game/board/Board.h"
#include "game/board/PathGrid.h"
#include "game/board/RandomSource.h"
#include "game/board/Tile.h"
#include "game/board/TileBoard.h"
#include "game/level/LevelEngine.h"
#include "game/level/LevelRecord.h"

namespace {

// Fixture shared by the three test groups below, differing only in the engine type. The members
// are declared in the order they must be built: the board takes the engine and random source, and
// the tile board takes the engine and board. The preview grid is declared before the board, so it
// outlives the board that keeps a pointer to it.
template <class EngineType>
class TileBoardFixture : public ::testing::Test {
protected:
    TileBoardFixture() : board(engine, random), tiles(engine, board) {
        // The preview is sized to the whole board so that every cell can be checked for its cost
        // after tiles are placed.
        preview.setSize(kBoardSize, kBoardSize);
        board.setPreviewGrid(&preview);
    }
    void SetUp() override { setEngine(&engine); }
    // Tiles are cleared while the engine is still installed, and only then is the engine unset.
    void TearDown() override {
        tiles.clear();
        setEngine(nullptr);
    }
    // Linear scan over the placed tiles, matching on both coordinates; answers false when there
    // are no tiles.
    bool hasTileAt(int x, int y) const {
        for (const auto& t : tiles.getTiles())
            if (t->getCell().x == x && t->getCell().y == y) return true;
        return false;
    }
    EngineType engine;
    ScriptedRandom random;
    PathGrid preview;
    Board board;
    TileBoard tiles;
};

// Counts the sprites loaded, so a rebuild that loads its tiles again shows.
class LoadCountingEngine final : public FakeEngine {
public:
    int spriteLoads = 0;
    // Counts every call, then hands the load on to the plain fake, so sprites still come back as
    // usual.
    Sprite* loadSprite(const FixedString& name) override {
        ++spriteLoads;
        return FakeEngine::loadSprite(name);
    }
};

using MapTiles = TileBoardFixture<LevelEngine>;
using RandomWalls = TileBoardFixture<FakeEngine>;
using RandomWallLoads = TileBoardFixture<LoadCountingEngine>;

// The tiles come out in the std::map key order "space_0_0", "space_3_4", "space_8_1". The entry
// whose text is "null" makes no tile, which leaves (3, 4) and then (8, 1).
TEST_F(MapTiles, CellTextsNameTiles) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> spaces;
        std::vector<Cell> expected;
    };
    const Case cases[] = {
        {"no cell texts: no tiles", {}, {}},
        {"named cells only", {{"space_3_4", "rock"}, {"space_0_0", "null"}, {"space_8_1", "bush"}}, {{3, 4}, {8, 1}}},
    };
    for (const Case& c : cases) {
        engine.files["map1"] = c.spaces;
        LevelRecord level(engine, random);
        level.loadLevelConfig(1, false);
        // Each case starts from an empty tile set before the map is placed again.
        tiles.clear();
        tiles.placeMapTiles(level);
        ASSERT_EQ(tiles.getTiles().size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(tiles.getTiles()[i]->getCell(), c.expected[i]) << c.name << " tile " << i;
            EXPECT_NE(tiles.getTiles()[i]->getSprite(), nullptr) << c.name << " tile " << i;
        }
        // Every preview cell is checked: a cell under a tile costs -1 (blocked), and every other
        // cell keeps the plain cost of 10.
        for (int x = 0; x < kBoardSize; ++x)
            for (int y = 0; y < kBoardSize; ++y)
                EXPECT_EQ(preview.cellAt(x, y)->cost(), hasTileAt(x, y) ? -1 : 10) << c.name << " " << x << "," << y;
    }
}

TEST_F(RandomWalls, TheCell77NeverGetsAWall) {
    // The first drawn pair (7, 7) is skipped rather than drawn again, so asking for two walls
    // yields one tile at (1, 1) in a single drawing. The wall name gains the "tiles/" prefix.
    random.values = {7, 7, 1, 1};
    EXPECT_EQ(tiles.placeRandomWalls(2, "rock"), 1);
    ASSERT_EQ(tiles.getTiles().size(), 1u);
    EXPECT_TRUE(hasTileAt(1, 1));
    EXPECT_EQ(engine.nameOf(tiles.getTiles()[0]->getSprite()), "tiles/rock");
}

TEST_F(RandomWalls, ASplitBoardIsDrawnAgain) {
    // First board shuts the corner (0, 0) in; the second is whole.
    random.values = {0, 1, 1, 0, 4, 4, 5, 5};
    EXPECT_EQ(tiles.placeRandomWalls(2, "rock"), 2);
    EXPECT_TRUE(hasTileAt(4, 4));
    EXPECT_TRUE(hasTileAt(5, 5));
    EXPECT_FALSE(hasTileAt(0, 1));
    EXPECT_FALSE(board.hasUnreachableCell());
}

TEST_F(RandomWalls, TooManyWallsEndAfterTheRebuildLimitWithAWholeBoard) {
    // Sixty walls exhaust the rebuild limit, so the count is the limit plus the first drawing. The
    // board still ends whole, and the board and tile board hold the same number of tiles.
    EXPECT_EQ(tiles.placeRandomWalls(60, "rock"), kMaxBoardRebuilds + 1);
    EXPECT_FALSE(board.hasUnreachableCell());
    EXPECT_FALSE(hasTileAt(7, 7));
    EXPECT_EQ(board.getTiles().size(), tiles.getTiles().size());
}

// At the random mode's wall limit a whole board comes within a few drawings; the board's picture
// is loaded once, the other tiles copy it, and drawing again moves the tiles already made.
TEST_F(RandomWallLoads, AtTheWallLimitAWholeBoardComesQuicklyAndRebuildsLoadNothing) {
    // Each seed fills the scripted source with 200000 values from SeededRandom. The test tallies
    // the total drawings, the largest count and how many boards needed more than one drawing.
    constexpr int kSeeds = 60;
    int total = 0;
    int most = 0;
    int rebuilt = 0;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
        SeededRandom source(seed);
        random.values.clear();
        for (int i = 0; i < 200000; ++i) random.values.push_back(source.next());
        engine.spriteLoads = 0;
        const int drawings = tiles.placeRandomWalls(kMaxRandomWalls, "rock");
        total += drawings;
        most = std::max(most, drawings);
        if (drawings > 1) ++rebuilt;
        EXPECT_FALSE(board.hasUnreachableCell()) << "seed " << seed;
        EXPECT_LE(static_cast<int>(tiles.getTiles().size()), kMaxRandomWalls) << "seed " << seed;
        // The tile count may fall up to two short of the limit, but never goes above it.
        EXPECT_GE(static_cast<int>(tiles.getTiles().size()), kMaxRandomWalls - 2) << "seed " << seed;
        EXPECT_EQ(board.getTiles().size(), tiles.getTiles().size()) << "seed " << seed;
        // Exactly one sprite load per board, however many drawings it took. Every tile's frames
        // still name "tiles/rock".
        EXPECT_EQ(engine.spriteLoads, 1) << "seed " << seed << ", " << drawings << " drawings";
        for (const auto& tile : tiles.getTiles()) EXPECT_EQ(engine.framesOf(tile->getSprite()), "tiles/rock") << "seed " << seed;
    }
    EXPECT_GT(rebuilt, 0) << "some boards are drawn again";
    // On average at most five drawings per board over the sixty seeds, and never more than forty
    // for any single seed.
    EXPECT_LE(total, 5 * kSeeds) << "drawings per board on average";
    EXPECT_LE(most, 40);
}

}  // namespace
