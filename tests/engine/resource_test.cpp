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

TEST_F(ResourceNames, LongNamesStayUniqueAsStored) {
    struct Case {
        const char* label;
        size_t length;
    } cases[] = {{"62", 62}, {"63", 63}, {"64", 64}, {"100", 100}};
    for (const Case& c : cases) {
        const std::string name(c.length, 'n');
        std::vector<Shape*> shapes;
        for (int i = 0; i < 12; ++i) {
            shapes.push_back(e.createShape());
            e.nodeSetName(shapes.back(), name.c_str());
        }
        for (size_t i = 0; i < shapes.size(); ++i) {
            EXPECT_LE(std::string(shapes[i]->getName()).size(), 63u) << c.label;
            for (size_t j = 0; j < i; ++j)
                EXPECT_STRCASENE(shapes[i]->getName(), shapes[j]->getName()) << c.label << " " << i << " " << j;
        }
        // The first keeps the name as far as it is stored; the others give up their last
        // characters to the counter.
        EXPECT_EQ(std::string(shapes[0]->getName()), name.substr(0, 63)) << c.label;
        if (c.length >= 63) EXPECT_EQ(std::string(shapes[11]->getName()), std::string(61, 'n') + "11") << c.label;
        // Setting the same long name again keeps the node's own name.
        const std::string before = shapes[0]->getName();
        e.nodeSetName(shapes[0], name.c_str());
        EXPECT_EQ(std::string(shapes[0]->getName()), before) << c.label;
        for (Shape* s : shapes) e.releaseShape(s);
    }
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
