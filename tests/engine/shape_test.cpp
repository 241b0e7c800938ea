// Shape tree, the transform walk and the draw list, releasing and re-rooting.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Shape.h"
#include "engine/facade/EngineState.h"
#include "engine/scene/Sprite.h"
#include "scene_support.h"

namespace {

// Builds small shape trees through the engine facade, runs the transform walk and checks the world
// records it leaves: positions, depths, turned matrices and colours multiplied down the tree.
// Other cases move children between parents, reparent, release shapes and roots, force shapes into
// the draw list, and run stepNodes over the node list while steps add or remove nodes. walk()
// clears the draw list before each concatenate, as the change that moves and returns the top also
// does by hand, so each walk starts from an empty list.
class ShapeTree : public SceneTest {
protected:
    void walk() {
        e.state().drawList_.reset();
        e.concatenate();
    }
};

TEST_F(ShapeTree, WorldPositionsFollowPositionOffsetAndParents) {
    Shape* a = e.createShape();
    // Position 100 plus offset -10 gives a world X of 90; Y has no offset, so it stays 50.
    e.shapeSetPosX(a, 100);
    e.shapeSetPosY(a, 50);
    e.shapeSetOffsetX(a, -10);
    walk();
    EXPECT_FLOAT_EQ(e.shapeGetWorldX(a), 90.0f);
    EXPECT_FLOAT_EQ(e.shapeGetWorldY(a), 50.0f);

    Shape* parent = e.createShape();
    Shape* child = e.createShape();
    e.shapeAddChild(parent, child);
    e.shapeSetPosX(parent, 100);
    // A 90 degree turn gives cos 0 and sin 1, which land in m[1] and m[4] below. The child's X of
    // 10 is added straight to the parent's 100, giving 110 and Y 0.
    e.shapeSetAngle(parent, 90);
    e.shapeSetDepth(parent, 3);
    e.shapeSetPosX(child, 10);
    e.shapeSetDepth(child, 4);
    walk();
    // The parent's turn turns the child's picture, not its offset from the parent.
    EXPECT_NEAR(e.shapeGetWorldX(child), 110.0f, 1e-4f);
    EXPECT_NEAR(e.shapeGetWorldY(child), 0.0f, 1e-4f);
    EXPECT_NEAR(child->world().matrix.m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(child->world().matrix.m[4], -1.0f, 1e-6f);
    // Depths add down the tree: 3 + 4 = 7.
    EXPECT_FLOAT_EQ(child->worldDepth(), 7.0f);
}

// A walk after a change gives the very bits a walk of a tree built afresh in the changed state
// gives: nothing of an earlier walk is kept that the change should have moved.
TEST_F(ShapeTree, AWalkAfterAChangeMatchesAFreshTreeBitForBit) {
    // `other` starts without children; one change moves `mid` from `top` to it.
    struct Tree {
        Shape* top;
        Shape* other;
        Shape* mid;
        Shape* leaf;
    };
    // Fractional positions and angles that are not right angles make the matrices inexact, so a
    // value left over from an earlier walk would show up as a differing bit.
    auto build = [&] {
        Tree t{e.createShape(), e.createShape(), e.createShape(), e.createShape()};
        e.shapeSetPosX(t.top, 100.5f);
        e.shapeSetPosY(t.top, 50.25f);
        e.shapeSetAngle(t.top, 30.0f);
        e.shapeSetPosX(t.other, -7.0f);
        e.shapeSetAngle(t.other, 12.0f);
        e.shapeSetPosX(t.mid, 10.0f);
        e.shapeSetDepth(t.mid, 2.0f);
        e.shapeSetPosX(t.leaf, 3.0f);
        e.shapeSetPosY(t.leaf, 4.0f);
        e.shapeSetAngle(t.leaf, -45.0f);
        e.shapeAddChild(t.top, t.mid);
        e.shapeAddChild(t.mid, t.leaf);
        return t;
    };
    struct Change {
        std::string name;
        std::function<void(Engine&, const Tree&)> apply;
    };
    const std::vector<Change> changes = {
        {"the top moves", [](Engine& en, const Tree& t) { en.shapeSetPosX(t.top, 101.0f); }},
        {"the top turns", [](Engine& en, const Tree& t) { en.shapeSetAngle(t.top, 31.0f); }},
        {"the middle's offset", [](Engine& en, const Tree& t) { en.shapeSetOffsetY(t.mid, -2.5f); }},
        {"the middle's depth", [](Engine& en, const Tree& t) { en.shapeSetDepth(t.mid, 5.0f); }},
        {"the leaf turns back", [](Engine& en, const Tree& t) { en.shapeSetAngle(t.leaf, 0.0f); }},
        {"the middle goes under another", [](Engine& en, const Tree& t) { en.shapeAddChild(t.other, t.mid); }},
        {"the top moves and back", [](Engine& en, const Tree& t) {
             // The top is moved, walked, then put back, so the final state equals the built one
             // and the walk must not keep anything from the pass at X = 1.
             en.shapeSetPosX(t.top, 1.0f);
             en.state().drawList_.reset();
             en.concatenate();
             en.shapeSetPosX(t.top, 100.5f);
         }},
    };
    // Each change builds a tree, walks it, changes it and walks again. The four world records are
    // copied, those shapes are released, and a fresh tree gets the same change with no walk before
    // it. Each of the 16 matrix entries is then compared exactly.
    for (const Change& c : changes) {
        const Tree walked = build();
        walk();
        c.apply(e, walked);
        walk();
        std::vector<TransformRecord> seen;
        for (Shape* s : {walked.top, walked.other, walked.mid, walked.leaf}) seen.push_back(s->world());
        // The first tree is released before the second is built, so the two trees are never walked
        // together.
        for (Shape* s : {walked.top, walked.other, walked.mid, walked.leaf}) e.releaseShape(s);
        const Tree fresh = build();
        c.apply(e, fresh);
        walk();
        const Shape* want[] = {fresh.top, fresh.other, fresh.mid, fresh.leaf};
        // EXPECT_EQ, not a tolerance: the floats must be identical.
        for (size_t n = 0; n < seen.size(); ++n)
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(seen[n].matrix.m[i], want[n]->world().matrix.m[i]) << c.name << ", shape " << n << ", " << i;
        for (Shape* s : {fresh.top, fresh.other, fresh.mid, fresh.leaf}) e.releaseShape(s);
    }
}

TEST_F(ShapeTree, RotatedShapeHasTheTurnedRows) {
    Shape* s = e.createShape();
    e.shapeSetAngle(s, 90);
    e.shapeSetPosX(s, 5);
    e.shapeSetOffsetY(s, 2);
    e.shapeSetDepth(s, 1);
    walk();
    // The rows are turned by 90 degrees as (0,1) and (-1,0). The translation row holds X 5, the Y
    // offset 2 and depth 1.
    const float want[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 2, 1, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(s->world().matrix.m[i], want[i], 1e-5f) << i;
}

TEST_F(ShapeTree, ColoursClampAndMultiplyDownTheTree) {
    Shape* parent = e.createShape();
    Shape* child = e.createShape();
    e.shapeAddChild(parent, child);
    // Channels are clamped into [0,1] when set: 2 becomes 1 and -1 becomes 0.
    e.shapeSetColor(parent, 2, -1, 0.5f, 1);
    EXPECT_EQ(e.shapeGetColorR(parent), 1.0f);
    EXPECT_EQ(e.shapeGetColorG(parent), 0.0f);
    EXPECT_EQ(e.shapeGetColorB(parent), 0.5f);
    EXPECT_EQ(e.shapeGetColorA(parent), 1.0f);
    e.shapeSetColorA(child, 0.5f);
    e.shapeSetColorB(child, 0.5f);
    walk();
    // The world colour starts with blue. The child's blue 0.5 times the parent's 0.5 gives 0.25,
    // red 1 × 1 gives 1, and alpha 0.5 × 1 gives 0.5.
    EXPECT_FLOAT_EQ(child->world().color[0], 0.25f);  // blue
    EXPECT_FLOAT_EQ(child->world().color[2], 1.0f);   // red
    EXPECT_FLOAT_EQ(child->world().color[3], 0.5f);
}

TEST_F(ShapeTree, HiddenOrClearShapesKeepTheirSubtreeOutOfTheDrawList) {
    Shape* hidden = e.createShape();
    Shape* under = e.createShape();
    Shape* clear = e.createShape();
    Shape* shown = e.createShape();
    e.shapeAddChild(hidden, under);
    // A hidden shape keeps its whole subtree out of the list. The `clear` shape, with alpha 0,
    // keeps itself out.
    e.shapeSetVisible(hidden, 0);
    e.shapeSetColorA(clear, 0);
    e.shapeSetPosX(under, 7);
    walk();
    EXPECT_EQ(e.state().drawList_.count(), 2);  // the root and `shown`
    EXPECT_TRUE(e.state().drawList_.contains(shown));
    EXPECT_FALSE(e.state().drawList_.contains(under));
    EXPECT_FALSE(under->world().inDrawList);
    // The shape is left out of drawing, yet the walk still gives it world X 7.
    EXPECT_FLOAT_EQ(e.shapeGetWorldX(under), 7.0f);  // still transformed
}

TEST_F(ShapeTree, ChildrenMoveBetweenParentsAndLookupsNeverAnswerNull) {
    Shape* a = e.createShape();
    Shape* b = e.createShape();
    Shape* c = e.createShape();
    e.shapeAddChild(a, c);
    EXPECT_EQ(e.shapeGetChildCount(a), 1);
    // Adding to a second parent takes the child from the first.
    e.shapeAddChild(b, c);
    EXPECT_EQ(e.shapeGetChildCount(a), 0);
    EXPECT_EQ(e.shapeGetChild(b, 0), c);
    EXPECT_EQ(e.shapeGetChild(b, 5), nullptr);
    e.nodeSetName(c, "Leaf");
    // The lookup ignores case: "Leaf" is found as "LEAF".
    EXPECT_EQ(e.shapeGetChildByName(b, "LEAF"), c);
    // A name that is not found gives a shape with an empty name rather than null. The same shape
    // is given for another parent and name.
    Shape* none = e.shapeGetChildByName(b, "missing");
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none->getName(), "");
    EXPECT_EQ(e.shapeGetChildByName(a, "other"), none);
    // A parent under its own child would make the walk endless: refused.
    e.shapeAddChild(c, b);
    EXPECT_EQ(e.shapeGetChildCount(c), 0);
    EXPECT_TRUE(b->isDescendant(c));
    EXPECT_FALSE(c->isDescendant(b));
}

TEST_F(ShapeTree, ReparentMovesEveryChildButTheTargetInOrder) {
    Shape* a = e.createShape();
    Shape* b = e.createShape();
    Shape* kids[5];
    for (Shape*& k : kids) {
        k = e.createShape();
        e.shapeAddChild(a, k);
    }
    // b becomes a's sixth child, after the five kids.
    e.shapeAddChild(a, b);
    // Every child of a except the target b moves to b, in its old order, so a keeps only b.
    e.sceneReparent(a, b);
    EXPECT_EQ(e.shapeGetChildCount(a), 1);
    ASSERT_EQ(e.shapeGetChildCount(b), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e.shapeGetChild(b, i), kids[i]);
}

TEST_F(ShapeTree, ReleasedShapesLeaveEveryListAndParent) {
    Shape* parent = e.createShape();
    Shape* child = e.createShape();
    Shape* grandchild = e.createShape();
    e.shapeAddChild(parent, child);
    e.shapeAddChild(child, grandchild);
    // Forcing puts the child on the forced list as well as in the draw list, and the release must
    // take it off both.
    e.shapeForceDraw(child, true);
    walk();
    ASSERT_TRUE(e.state().drawList_.contains(child));
    e.releaseShape(child);
    EXPECT_EQ(e.shapeGetChildCount(parent), 0);
    EXPECT_FALSE(e.state().drawList_.contains(child));
    EXPECT_EQ(e.state().forcedDrawList_.count(), 0);
    // The grandchild is detached from its parent, not released, so it is still counted.
    EXPECT_EQ(grandchild->parent_, nullptr);
    EXPECT_EQ(e.sceneGetNodeCount(), 2);
    e.releaseShape(child);  // a second release of the same pointer is ignored
    e.releaseShape(e.state().startupRoot_);  // and the start-up root is not the engine's to release
    // Walking and drawing after the ignored releases must run with the released child gone from
    // every list.
    walk();
    e.drawDrawList();
    EXPECT_EQ(e.sceneGetNodeCount(), 2);
}

TEST_F(ShapeTree, ReleasingTheCurrentRootRestoresTheStartupRoot) {
    Shape* screen = e.createShape();
    e.sceneSetRoot(screen);
    EXPECT_EQ(e.sceneGetRoot(), screen);
    e.releaseShape(screen);
    EXPECT_EQ(e.sceneGetRoot(), e.state().startupRoot_);
}

TEST_F(ShapeTree, ForcedShapesJoinOnceAndInScreenCoordinates) {
    // Made directly rather than by createShape, so it is not under the current root. It is deleted
    // at the end.
    Shape* other = new Shape(&e.sceneHost());  // not under the current root
    Shape* parent = e.createShape();
    Shape* forced = e.createShape();
    e.shapeAddChild(parent, forced);
    e.shapeSetPosX(parent, 50);
    e.shapeSetPosX(forced, 5);
    e.shapeForceDraw(forced, true);
    // Forcing twice still lists the shape once: the forced list counts `forced` and `other`.
    e.shapeForceDraw(forced, true);
    e.shapeForceDraw(other, true);
    walk();
    EXPECT_EQ(e.state().forcedDrawList_.count(), 2);
    int seen = 0;
    // `forced` is both under the root and forced, yet it appears once in the draw list.
    for (int i = 0; i < e.state().drawList_.count(); ++i) seen += e.state().drawList_.at(i) == forced;
    EXPECT_EQ(seen, 1);
    // A forced shape is placed in screen coordinates, so its world X is 5, not the parent's 50
    // plus 5.
    EXPECT_FLOAT_EQ(e.shapeGetWorldX(forced), 5.0f);
    EXPECT_TRUE(e.state().drawList_.contains(other));
    e.shapeForceDraw(other, false);
    e.shapeForceDraw(forced, false);
    EXPECT_EQ(e.state().forcedDrawList_.count(), 0);
    delete other;
}

TEST_F(ShapeTree, StepsReachEveryNode) {
    // Counts step calls. It is appended to allNodes_ by hand, so stepNodes reaches it without
    // createShape.
    struct Counter : Shape {
        using Shape::Shape;
        void step() override { ++steps; }
        int steps = 0;
    };
    auto* c = new Counter(&e.sceneHost());
    e.state().allNodes_.append(c);
    e.stepNodes();
    e.stepNodes();
    EXPECT_EQ(c->steps, 2);
}

// Nodes between the ones that step, nodes made and let go: every node that steps is stepped once
// a pass, one made by a step in the pass it was made, none after it is let go.
TEST_F(ShapeTree, StepsReachEveryNodeWhileTheListChanges) {
    // onStep lets a step add or remove nodes in the middle of a pass.
    struct Counter : Shape {
        using Shape::Shape;
        void step() override {
            ++steps;
            if (onStep) onStep();
        }
        int steps = 0;
        std::function<void()> onStep;
    };
    auto add = [&] {
        auto* c = new Counter(&e.sceneHost());
        e.state().allNodes_.append(c);
        return c;
    };
    // Plain shapes sit between the counters, so stepping must skip past nodes of another kind.
    e.createShape();
    Counter* first = add();
    e.createShape();
    Counter* second = add();
    e.stepNodes();
    e.stepNodes();
    EXPECT_EQ(first->steps, 2);
    EXPECT_EQ(second->steps, 2);

    Counter* made = nullptr;
    // `first` comes before the end of the list, so a node it appends is reached later in the same
    // pass.
    first->onStep = [&] {
        if (!made) made = add();
    };
    e.stepNodes();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->steps, 1) << "made in the pass";
    EXPECT_EQ(second->steps, 3);
    first->onStep = nullptr;

    // Added between passes, it is stepped from the next pass on.
    Counter* late = add();
    e.stepNodes();
    EXPECT_EQ(late->steps, 1) << "listed between passes";
    EXPECT_EQ(made->steps, 2);

    // `second` comes before `late`, so removing `late` here keeps it from being stepped in this
    // pass or any later one.
    second->onStep = [&] {
        e.state().allNodes_.remove(late);
        second->onStep = nullptr;
    };
    e.stepNodes();
    e.stepNodes();
    EXPECT_EQ(late->steps, 1) << "let go";
    // first: 2 + 1 + 1 + 2 = 6. made: 1 + 1 + 2 = 4.
    EXPECT_EQ(first->steps, 6);
    EXPECT_EQ(second->steps, 6);
    EXPECT_EQ(made->steps, 4);
    // `late` is off the list, so the test deletes it.
    delete late;
}

}  // namespace
