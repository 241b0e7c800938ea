// Instances: listed shapes drawn at the instance's place without leaving their own.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Instance.h"
#include "engine/facade/EngineState.h"
#include "engine/scene/Sprite.h"
#include "scene_support.h"

namespace {

// A shape that records the world position it is drawn at.
class Probe : public Shape {
public:
    explicit Probe(SceneHost* host) : Shape(host) {}
    // Elements 12 and 13 are the translation row's x and y, so each entry is the place this draw
    // call was made at.
    void draw() override { drawnAt.push_back({world_.matrix.m[12], world_.matrix.m[13]}); }
    struct At {
        float x, y;
    };
    std::vector<At> drawnAt;
};

class InstanceTest : public SceneTest {
protected:
    // The probe's own place is x 10, made into its world matrix by the transform call, so any
    // other drawn place shows an instance moved it.
    void SetUp() override {
        SceneTest::SetUp();
        probe = new Probe(&e.sceneHost());
        probe->posX_ = 10.0f;
        probe->transform(TransformRecord{});
    }
    void TearDown() override {
        // The probe comes from new rather than an engine create call, so the test deletes it
        // itself.
        delete probe;
        SceneTest::TearDown();
    }
    Probe* probe = nullptr;
};

// The probe is listed twice, so it draws twice, each time at 110: the instance's 100 plus the
// probe's own 10.
TEST_F(InstanceTest, ListedShapesDrawAtTheInstancesPlace) {
    Instance* inst = e.createInstance();
    EXPECT_STREQ(inst->getName(), "instance");
    EXPECT_EQ(e.nodeGetType(inst), kTypeInstance);
    EXPECT_EQ(inst->parent_, e.sceneGetRoot());
    e.shapeSetPosX(inst, 100.0f);
    inst->transform(TransformRecord{});
    e.instanceAddShape(inst, probe);
    e.instanceAddShape(inst, probe);
    // Taken before the draw, so the last check shows that drawing an instance adds nothing to the
    // frame's draw list.
    const int32_t listed = e.state().drawList_.count();
    inst->draw();
    ASSERT_EQ(probe->drawnAt.size(), 2u);
    for (const Probe::At& at : probe->drawnAt) {
        EXPECT_FLOAT_EQ(at.x, 110.0f);
        EXPECT_FLOAT_EQ(at.y, 0.0f);
    }
    // Its own place is back for the rest of the frame, and the frame's draw list is untouched.
    EXPECT_FLOAT_EQ(probe->world().matrix.m[12], 10.0f);
    EXPECT_EQ(e.state().drawList_.count(), listed);
}

// Copying keeps order and duplicates; deleting the probe from b removes both of its entries and
// leaves only s.
TEST_F(InstanceTest, ListOperations) {
    Instance* a = e.createInstance();
    Instance* b = e.createInstance();
    EXPECT_STREQ(b->getName(), "instance1");
    Shape* s = e.createShape();
    e.instanceAddShape(a, probe);
    e.instanceAddShape(a, s);
    e.instanceAddShape(a, probe);
    e.instanceCopy(a, b);
    ASSERT_EQ(b->shapeCount(), 3);
    EXPECT_EQ(b->shapeAt(1), s);
    e.instanceDelShape(b, probe);
    ASSERT_EQ(b->shapeCount(), 1);
    EXPECT_EQ(b->shapeAt(0), s);
    e.instanceClearShapes(a);
    EXPECT_EQ(a->shapeCount(), 0);
    EXPECT_EQ(e.findNode("shape"), s);  // the shapes stay alive
    a->draw();
    EXPECT_TRUE(probe->drawnAt.empty());
}

// a lists itself, and a and b list each other, yet the probe below them is drawn once when a
// draws.
TEST_F(InstanceTest, AnInstanceListingItselfDrawsOnce) {
    Instance* a = e.createInstance();
    Instance* b = e.createInstance();
    e.instanceAddShape(a, a);
    e.instanceAddShape(a, b);
    e.instanceAddShape(b, a);
    e.instanceAddShape(b, probe);
    a->transform(TransformRecord{});
    a->draw();
    EXPECT_EQ(probe->drawnAt.size(), 1u);
}

// Releasing the sprite drops it from the instance's list, leaving only the probe; releasing the
// instance then leaves no nodes in the scene.
TEST_F(InstanceTest, AReleasedShapeLeavesEveryInstance) {
    Instance* a = e.createInstance();
    Sprite* s = e.createSprite();
    e.instanceAddShape(a, s);
    e.instanceAddShape(a, probe);
    e.releaseSprite(s);
    ASSERT_EQ(a->shapeCount(), 1);
    EXPECT_EQ(a->shapeAt(0), probe);
    a->transform(TransformRecord{});
    a->draw();
    EXPECT_EQ(probe->drawnAt.size(), 1u);
    e.releaseInstance(a);
    EXPECT_EQ(e.sceneGetNodeCount(), 0);
}

}  // namespace
