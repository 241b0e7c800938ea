// Unique names, renaming and plugs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Image.h"
#include "engine/base/Reports.h"
#include "engine/scene/NodeRegistry.h"
#include "engine/scene/SceneHost.h"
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

// The naming rule spelled out the slow way, as a model: try the requested name, then the name with
// 1, 2, ... after it, each time against every name held (the node's own included).
std::string modelUniqueName(const std::vector<std::string>& held, const std::string& own, const std::string& request) {
    auto lower = [](std::string t) {
        for (char& ch : t) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        return t;
    };
    const std::string base = request.substr(0, 63);
    if (lower(base) == lower(own)) return own;
    auto taken = [&](const std::string& candidate) {
        for (const std::string& h : held)
            if (lower(h) == lower(candidate)) return true;
        return false;
    };
    std::string candidate = base;
    for (unsigned counter = 1; taken(candidate); ++counter) {
        const std::string digits = std::to_string(counter);
        candidate = base.substr(0, 63 - digits.size()) + digits;
    }
    return candidate;
}

TEST_F(ResourceNames, RenamesMatchTheOneByOneRule) {
    const std::string long61(61, 'q'), long62(62, 'q');
    struct Case {
        const char* label;
        std::vector<std::string> requests;  // given in turn to nodes 0, 1, 2, ... (wrapping)
        int nodes;
    } cases[] = {
        {"shared name", {"ball", "ball", "Ball", "BALL", "ball"}, 5},
        {"names ending in digits", {"ball1", "ball", "ball", "ball", "ball12", "ball1", "ball1"}, 7},
        {"leading zeros are not counters", {"a01", "a0", "a", "a", "a1", "a", "a"}, 7},
        {"empty names", {"", "", "", "x", ""}, 5},
        {"renaming in place", {"n", "n", "n", "n", "n", "n", "n1", "n2", "n", "m", "n"}, 4},
        {"names near full length",
         {long62, long62, long62 + "1", long61 + "12", long62, long61 + "1", long62, long61, long61, long61}, 10},
        {"full length ending in digits",
         {long61 + "12", long61 + "1", long61 + "1", long61 + "1", long61 + "1", long61 + "1"}, 6},
    };
    for (const Case& c : cases) {
        std::vector<Shape*> shapes;
        std::vector<std::string> model;
        for (int i = 0; i < c.nodes; ++i) {
            shapes.push_back(e.createShape());
            model.push_back(modelUniqueName(model, "", "shape"));
            ASSERT_EQ(std::string(shapes.back()->getName()), model.back()) << c.label;
        }
        for (size_t r = 0; r < c.requests.size(); ++r) {
            const size_t i = r % shapes.size();
            model[i] = modelUniqueName(model, model[i], c.requests[r]);
            e.nodeSetName(shapes[i], c.requests[r].c_str());
            for (size_t k = 0; k < shapes.size(); ++k)
                EXPECT_EQ(std::string(shapes[k]->getName()), model[k]) << c.label << ", request " << r << ", node " << k;
        }
        for (Shape* s : shapes) e.releaseShape(s);
    }
}

// Many nodes sharing one name each get the next counter.
TEST_F(ResourceNames, ThousandsSharingANameGetCountersInTurn) {
    std::vector<Shape*> shapes;
    for (int i = 0; i < 3000; ++i) shapes.push_back(e.createShape());
    EXPECT_STREQ(shapes[0]->getName(), "shape");
    for (int i = 1; i < 3000; ++i) ASSERT_EQ(std::string(shapes[i]->getName()), "shape" + std::to_string(i));
    e.releaseShape(shapes[1500]);
    EXPECT_STREQ(e.createShape()->getName(), "shape1500");
    EXPECT_STREQ(e.createShape()->getName(), "shape3000");
}

// Unique naming's work, counted in names probed: a name shared by thousands costs each new node a
// probe or two, never a walk past every earlier counter; only a name let go sends the next search
// back to the start, which must then find it.
TEST_F(ResourceNames, NamingProbesAFewNamesUnlessANameWasLetGo) {
    NodeRegistry& registry = e.sceneHost().allNodes();
    std::vector<Shape*> shapes;
    struct Step {
        const char* label;
        std::function<Shape*()> act;  // answers the step's last new node
        const char* lastName;
        uint64_t fewest, most;  // names probed by the step
    };
    const Step steps[] = {
        {"three thousand sharing a name",
         [&] {
             for (int i = 0; i < 3000; ++i) shapes.push_back(e.createShape());
             return shapes.back();
         },
         "shape2999", 3000, 2 * 3000},
        {"one more", [&] { return e.createShape(); }, "shape3000", 1, 2},
        {"after a release: the full path to the name let go",
         [&] {
             e.releaseShape(shapes[1500]);
             return shapes[1500] = e.createShape();
         },
         "shape1500", 1501, 1501},
        {"then on past the names still held", [&] { return e.createShape(); }, "shape3001", 1502, 1502},
        {"and lazy again", [&] { return e.createShape(); }, "shape3002", 1, 2},
        // One probe finds "other" free, then three for the name the rename let go.
        {"after a rename: the full path to the name let go",
         [&] {
             e.nodeSetName(shapes[2], "other");
             return e.createShape();
         },
         "shape2", 4, 4},
    };
    for (const Step& s : steps) {
        const uint64_t before = registry.namesProbed();
        Shape* last = s.act();
        const uint64_t probed = registry.namesProbed() - before;
        EXPECT_STREQ(last->getName(), s.lastName) << s.label;
        EXPECT_GE(probed, s.fewest) << s.label;
        EXPECT_LE(probed, s.most) << s.label;
    }
}

// The search for a free counter goes on from where the last one for the name ended; a name let
// go, by a rename or a release, must still be the next one given.
TEST_F(ResourceNames, ANameLetGoByARenameOrAReleaseIsGivenAgain) {
    std::vector<Shape*> shapes;
    for (int i = 0; i < 6; ++i) shapes.push_back(e.createShape());
    e.nodeSetName(shapes[2], "other");
    EXPECT_STREQ(e.createShape()->getName(), "shape2");
    EXPECT_STREQ(e.createShape()->getName(), "shape6");
    e.releaseShape(shapes[4]);
    e.releaseShape(shapes[1]);
    EXPECT_STREQ(e.createShape()->getName(), "shape1");
    EXPECT_STREQ(e.createShape()->getName(), "shape4");
    EXPECT_STREQ(e.createShape()->getName(), "shape7");
    // A rename lets its old name go and takes its new one, which the next search then passes.
    e.nodeSetName(shapes[0], "thing");
    e.nodeSetName(shapes[3], "shape8");
    EXPECT_STREQ(e.createShape()->getName(), "shape");
    EXPECT_STREQ(e.createShape()->getName(), "shape3");
    EXPECT_STREQ(e.createShape()->getName(), "shape9");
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
