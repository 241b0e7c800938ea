// The route preview: which piece each cell gets, the arrowhead, and what is kept between searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "game/FakeEngine.h"
#include "game/GameDoubles.h"
#include "game/board/BoardProjection.h"
#include "game/board/PathArrows.h"

namespace {

// Straight pieces depend only on the axis, in either direction: x steps give SENW and y steps give
// NESW. A corner is named after the two sides it joins, whichever way the route runs through it.
// For example, (1,2)->(2,2)->(2,3) and (2,3)->(2,2)->(1,2) are both NWSW. When the three cells are
// the same, the result is the NE head.
TEST(ArrowPieces, CornersAndStraightsAreNamedAfterTheDirectionsTheyJoin) {
    struct Case {
        const char* name;
        Cell prev, cur, next;
        int expected;
    };
    const Case cases[] = {
        {"x rising", {1, 2}, {2, 2}, {3, 2}, kStraightSENW},
        {"x falling", {3, 2}, {2, 2}, {1, 2}, kStraightSENW},
        {"y rising", {2, 1}, {2, 2}, {2, 3}, kStraightNESW},
        {"y falling", {2, 3}, {2, 2}, {2, 1}, kStraightNESW},
        {"from north-west, on to south-west", {1, 2}, {2, 2}, {2, 3}, kCornerNWSW},
        {"from north-west, on to north-east", {1, 2}, {2, 2}, {2, 1}, kCornerNWNE},
        {"from north-east, on to south-east", {2, 1}, {2, 2}, {3, 2}, kCornerNESE},
        {"from north-east, on to north-west", {2, 1}, {2, 2}, {1, 2}, kCornerNWNE},
        {"from south-east, on to south-west", {3, 2}, {2, 2}, {2, 3}, kCornerSWSE},
        {"from south-west, on to south-east", {2, 3}, {2, 2}, {3, 2}, kCornerSWSE},
        {"from south-west, on to north-west", {2, 3}, {2, 2}, {1, 2}, kCornerNWSW},
        {"from south-east, on to north-east", {3, 2}, {2, 2}, {2, 1}, kCornerNESE},
        {"no turn at all", {2, 2}, {2, 2}, {2, 2}, kArrowHeadNE},
    };
    for (const Case& c : cases) EXPECT_EQ(choosePiece(c.prev, c.cur, c.next), c.expected) << c.name;
}

// The head follows the last step: x+1 is SE, x-1 is NW, y+1 is SW and y-1 is NE. No step at all
// also gives NE.
TEST(ArrowPieces, HeadsPointAlongTheLastStep) {
    struct Case {
        const char* name;
        Cell cur, next;
        int expected;
    };
    const Case cases[] = {
        {"x rising: south-east", {2, 2}, {3, 2}, kArrowHeadSE}, {"x falling: north-west", {2, 2}, {1, 2}, kArrowHeadNW},
        {"y rising: south-west", {2, 2}, {2, 3}, kArrowHeadSW}, {"y falling: north-east", {2, 2}, {2, 1}, kArrowHeadNE},
        {"same cell", {2, 2}, {2, 2}, kArrowHeadNE},
    };
    for (const Case& c : cases) EXPECT_EQ(headDirection(c.cur, c.next), c.expected) << c.name;
}

// The arrowhead size is set before `load`, and every grid cost is set to 10 after it.
class PathArrowsTest : public ::testing::Test {
protected:
    PathArrowsTest() {
        engine.spriteSizes["arrow/arrowheadse"] = {30.0f, 20.0f};
        arrows.load();
        setAllCosts(arrows.getGrid(), 10);
    }
    // `search` only runs the grid search. The arrows change only when `showRoute` is called
    // afterwards.
    bool search(Cell from, Cell to) {
        arrows.getGrid().setStart(from.x, from.y);
        arrows.getGrid().setGoal(to.x, to.y);
        return arrows.getGrid().findPath();
    }
    // Lists one entry per node in use: the frame name of a shown node, or "-" for a hidden one.
    // The route's first cell always shows up as "-".
    std::vector<std::string> shownPieces() {
        std::vector<std::string> out;
        for (int i = 0; i < arrows.getNodesInUse(); ++i) {
            Sprite* s = arrows.getNode(i);
            out.push_back(engine.shapeGetVisible(s) != 0.0f ? engine.framesOf(s) : "-");
        }
        return out;
    }

    FakeEngine engine;
    PathArrows arrows{engine};
};

// Node 80 is the last of 9 x 9 nodes, so the pool is filled by `load`, yet no nodes count as in
// use until a route is shown.
TEST_F(PathArrowsTest, LoadMakesThePoolAndTheTemplates) {
    EXPECT_EQ(engine.nameOf(arrows.getPiece(kArrowHeadNE)), "arrow/arrowheadne");
    EXPECT_EQ(engine.nameOf(arrows.getPiece(kStraightSENW)), "arrow/straightsenw");
    EXPECT_EQ(arrows.getGrid().getWidth(), 9);
    EXPECT_EQ(arrows.getNodesInUse(), 0);
    EXPECT_NE(arrows.getNode(80), nullptr);
}

// A two-cell route shows only the SE head on the goal cell, one depth step in front of the
// placement and with blend function 12. `containsCell` still counts the unshown start cell as part
// of the route.
TEST_F(PathArrowsTest, ATwoCellRouteShowsOnlyTheHead) {
    ASSERT_TRUE(search({4, 4}, {5, 4}));
    arrows.showRoute();
    EXPECT_EQ(shownPieces(), (std::vector<std::string>{"-", "arrow/arrowheadse"}));
    Sprite* head = arrows.getNode(1);
    const SpritePlacement at = placeSprite(engine, {5, 4}, head);
    EXPECT_FLOAT_EQ(engine.shapeGetPosX(head), at.x);
    EXPECT_FLOAT_EQ(engine.shapeGetPosY(head), at.y);
    EXPECT_FLOAT_EQ(engine.shapeGetDepth(head), at.depth + 1.0f);
    EXPECT_EQ(engine.shapeGetBlendFunc(head), 12);
    EXPECT_TRUE(arrows.containsCell({4, 4}));
    EXPECT_TRUE(arrows.containsCell({5, 4}));
    EXPECT_FALSE(arrows.containsCell({6, 4}));
}

TEST_F(PathArrowsTest, AStaircaseRouteIsAllCorners) {
    ASSERT_TRUE(search({0, 0}, {3, 3}));  // (0,0) (1,0) (1,1) (2,1) (2,2) (3,2) (3,3)
    arrows.showRoute();
    // Each turn of the staircase alternates between NWSW and NESE corners, and the last step (y+1)
    // gives the SW head.
    EXPECT_EQ(shownPieces(), (std::vector<std::string>{"-", "arrow/cornernwsw", "arrow/cornernese", "arrow/cornernwsw",
                                                       "arrow/cornernese", "arrow/cornernwsw", "arrow/arrowheadsw"}));
    // `setColor` is applied to every node in use, as the middle node 3 shows.
    arrows.setColor(0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(engine.spriteGetColorG(arrows.getNode(3)), 1.0f);
    EXPECT_FLOAT_EQ(engine.spriteGetColorR(arrows.getNode(3)), 0.0f);
}

// A route going up the y axis from 5 to 1 uses three NESW straights and ends with the NE head.
TEST_F(PathArrowsTest, AStraightRouteShowsStraightPieces) {
    ASSERT_TRUE(search({2, 5}, {2, 1}));
    arrows.showRoute();
    EXPECT_EQ(shownPieces(), (std::vector<std::string>{"-", "arrow/straightnesw", "arrow/straightnesw",
                                                       "arrow/straightnesw", "arrow/arrowheadne"}));
}

// The failed search is not followed by `showRoute`, and the route it kept in the grid still has 3
// cells with the same pieces shown. `hideAll` then empties both the nodes in use and the cell set.
TEST_F(PathArrowsTest, AFailedSearchKeepsTheArrowsAndHideAllClearsThem) {
    ASSERT_TRUE(search({0, 0}, {0, 2}));
    arrows.showRoute();
    arrows.getGrid().setCellCost(8, 8, -1);
    EXPECT_FALSE(search({0, 0}, {8, 8}));
    EXPECT_EQ(arrows.getCellCount(), 3);
    EXPECT_EQ(shownPieces(), (std::vector<std::string>{"-", "arrow/straightnesw", "arrow/arrowheadsw"}));
    arrows.hideAll();
    EXPECT_EQ(arrows.getNodesInUse(), 0);
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) EXPECT_FALSE(arrows.containsCell({x, y}));
    EXPECT_EQ(engine.shapeGetVisible(arrows.getNode(2)), 0.0f);
}

// Showing a one-cell route hides the old arrows but leaves their cells recorded, so (0,2) is still
// reported as part of the route.
TEST_F(PathArrowsTest, AOneCellRouteOnlyHidesTheOldArrows) {
    ASSERT_TRUE(search({0, 0}, {0, 2}));
    arrows.showRoute();
    ASSERT_TRUE(search({4, 4}, {4, 4}));
    arrows.showRoute();
    EXPECT_EQ(engine.shapeGetVisible(arrows.getNode(2)), 0.0f);
    EXPECT_TRUE(arrows.containsCell({0, 2}));
    // The hidden route shown again shows its arrows again.
    ASSERT_TRUE(search({0, 0}, {0, 2}));
    arrows.showRoute();
    // Although the cells still match the recorded route, the hidden pieces are shown again instead
    // of being left hidden.
    EXPECT_EQ(shownPieces(), (std::vector<std::string>{"-", "arrow/straightnesw", "arrow/arrowheadsw"}));
}

// The route shown every rules step is mostly the one laid already: its pieces are left as they
// are; a route of the same length elsewhere is laid anew.
TEST_F(PathArrowsTest, TheSameRouteAgainIsLeftAsLaid) {
    ASSERT_TRUE(search({0, 0}, {0, 2}));
    arrows.showRoute();
    // A mark on a laid piece that laying it again would wipe.
    engine.shapeSetPosX(arrows.getNode(2), -7.0f);
    // The route is unchanged, so the node is not placed again and keeps its -7 mark.
    arrows.showRoute();
    EXPECT_FLOAT_EQ(engine.shapeGetPosX(arrows.getNode(2)), -7.0f);
    // This route has the same length but different cells, so it replaces the recorded cells and
    // places node 2 at (5,2).
    ASSERT_TRUE(search({5, 0}, {5, 2}));
    arrows.showRoute();
    EXPECT_TRUE(arrows.containsCell({5, 1}));
    EXPECT_FALSE(arrows.containsCell({0, 1}));
    const SpritePlacement at = placeSprite(engine, {5, 2}, arrows.getNode(2));
    EXPECT_FLOAT_EQ(engine.shapeGetPosX(arrows.getNode(2)), at.x);
}

}  // namespace
