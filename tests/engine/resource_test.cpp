// Unique names, renaming and plugs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Image.h"
#include "engine/base/Reports.h"
#include "engine/scene/Shape.h"
#include "engine/scene/Sprite.h"
#include "scene_support.h"

namespace {

std::vector<std::string> g_lines;
void captureLine(const char* line) { g_lines.push_back(line); }

class ResourceNames : public SceneTest {};

TEST_F(ResourceNames, TakenNamesGetACounterAfterTheRequestedName) {
    Shape* a = e.createShape();
    Shape* b = e.createShape();
    Shape* c = e.createShape();
    EXPECT_STREQ(a->getName(), "shape");
    EXPECT_STREQ(b->getName(), "shape1");
    EXPECT_STREQ(c->getName(), "shape2");
    e.nodeSetName(a, "ball");
    e.nodeSetName(b, "ball");
    e.nodeSetName(c, "BALL");
    EXPECT_STREQ(b->getName(), "ball1");
    EXPECT_STREQ(c->getName(), "BALL2");
    e.nodeSetName(a, "Ball");  // its own name in another case: kept
    EXPECT_STREQ(a->getName(), "ball");
    EXPECT_EQ(e.nodeGetName(b), FixedString("ball1"));
}

TEST_F(ResourceNames, NamesAreCutTo63Characters) {
    Shape* a = e.createShape();
    const std::string longName(100, 'x');
    e.nodeSetName(a, longName.c_str());
    EXPECT_EQ(std::string(a->getName()), std::string(63, 'x'));
}

TEST_F(ResourceNames, LookupsIgnoreCaseAndSkipTheStartupRoot) {
    Shape* a = e.createShape();
    e.nodeSetName(a, "Ball");
    EXPECT_EQ(e.findNode("bALL"), a);
    EXPECT_EQ(e.findNode("root"), nullptr);
    EXPECT_EQ(e.findNode("ROOT"), nullptr);
    EXPECT_EQ(e.getNode(0), a);
    EXPECT_EQ(e.getNode(1), nullptr);
    EXPECT_EQ(e.getNode(-1), nullptr);
    EXPECT_EQ(e.sceneGetNodeCount(), 1);
    EXPECT_EQ(e.nodeGetType(a), kTypeShape);
    EXPECT_EQ(e.nodeGetType(e.createSprite()), kTypeSprite);
    EXPECT_EQ(e.nodeGetType(e.createImage()), kTypeImage);
}

TEST_F(ResourceNames, PlugsAreFoundIgnoringCaseAndMissingOnesShareTheScratch) {
    Sprite* s = e.createSprite();
    *s->findPlug("POSX") = 12.0f;
    *s->findPlug("colorR") = 0.25f;
    *s->findPlug("activeframe") = 2.0f;
    EXPECT_EQ(s->posX_, 12.0f);
    EXPECT_EQ(e.spriteGetColorR(s), 0.25f);
    EXPECT_EQ(s->activeFrame_, 2.0f);
    EXPECT_EQ(s->plugCount(), 15);
    EXPECT_EQ(s->plug(0).reserved, 0u);

    g_lines.clear();
    reports::setDebugSink(captureLine);
    float* missing1 = s->findPlug("nothing");
    float* missing2 = e.createShape()->findPlug("other");
    reports::setDebugSink(nullptr);
    EXPECT_EQ(missing1, missing2);
    *missing1 = 5.0f;
    EXPECT_EQ(*missing2, 5.0f);
    ASSERT_FALSE(g_lines.empty());
    EXPECT_NE(g_lines[0].find("Unable to locate plug nothing in node sprite"), std::string::npos) << g_lines[0];
}

}  // namespace
