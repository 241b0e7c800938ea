// The create, load, find and release operations of anims, fonts, text nodes and instances, and
// releases that leave nothing pointing at a destroyed object.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "anim_support.h"
#include "engine/facade/EngineState.h"
#include "engine/anim/Anim.h"
#include "engine/text/Font.h"
#include "engine/scene/Instance.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"
#include "scene_support.h"

namespace {

// Fixture for the tests below: the recording listener's events and onFinished hook are read and
// set here, and frame() runs one scene pass over whatever is still alive.
class ResourceOpsTest : public ListeningSceneTest<RecordingListener> {
protected:
    // One pass of what the loop does with the scene: anims, reports, walk and drawing.
    void frame(float dt) {
        // The delta is stored before advancing, so the anims step by exactly dt; frame(3.0f) later
        // steps them three seconds at once.
        e.state().frameDelta_ = dt;
        e.advanceAnimations();
        // Reporting comes after advancing, so a finish reached in this step is reported in the
        // same pass.
        e.reportAnimEvents();
        // Resetting before the walk leaves only this pass's shapes in the draw list, which the
        // ASSERT after the first frame then checks.
        e.state().drawList_.reset();
        e.transformScene();
        e.drawDrawList();
    }
};

// Each case creates or loads a node, checks its name, type, lookup and list membership, makes a
// second under the same name, releases both, and then expects the base name to be given again.
TEST_F(ResourceOpsTest, CreateFindReleaseAndCreateAgainUnderTheSameName) {
    struct Case {
        const char* name;
        std::function<Resource*()> make;
        std::function<void(Resource*)> release;
        const char* expectedName;
        int type;
        // The scene list the node must join; nullptr for the instance, whose only checked
        // membership is the shapes list.
        PtrArray* list;
    };
    const Case cases[] = {
        {"created text", [&] { return e.createText(); }, [&](Resource* r) { e.releaseText(static_cast<Text*>(r)); },
         "text", kTypeText, &e.state().scene_.texts},
        {"created instance", [&] { return e.createInstance(); },
         [&](Resource* r) { e.releaseInstance(static_cast<Instance*>(r)); }, "instance", kTypeInstance, nullptr},
        {"loaded text", [&] { return e.loadText("title"); }, [&](Resource* r) { e.releaseText(static_cast<Text*>(r)); },
         "title", kTypeText, &e.state().scene_.texts},
        {"loaded font", [&] { return e.loadFont("glyphs"); }, [&](Resource* r) { e.releaseFont(static_cast<Font*>(r)); },
         "glyphs", kTypeFont, &e.state().scene_.fonts},
        {"loaded anim", [&] { return e.loadAnim("move"); }, [&](Resource* r) { e.releaseAnim(static_cast<Anim*>(r)); },
         "move", kTypeAnim, &e.state().scene_.anims},
    };
    for (const Case& c : cases) {
        Resource* first = c.make();
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_STREQ(first->getName(), c.expectedName) << c.name;
        EXPECT_EQ(e.nodeGetType(first), c.type) << c.name;
        std::string upper = c.expectedName;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Looking the name up in upper case checks that findNode ignores case, e.g. "title" is
        // found as "TITLE".
        EXPECT_EQ(e.findNode(upper.c_str()), first) << c.name;
        if (c.list) {
            EXPECT_TRUE(c.list->contains(first)) << c.name;
        }
        // Only texts and instances are shapes here, so only they join the shapes list and start
        // under the scene root.
        const bool isShape = c.type == kTypeText || c.type == kTypeInstance;
        EXPECT_EQ(e.state().scene_.shapes.contains(first), isShape) << c.name;
        if (isShape) {
            EXPECT_EQ(static_cast<Shape*>(first)->parent_, e.sceneGetRoot()) << c.name;
        }
        Resource* second = c.make();
        // The name is taken, so the counter is appended: a second "move" becomes "move1".
        EXPECT_EQ(std::string(second->getName()), std::string(c.expectedName) + "1") << c.name;
        c.release(first);
        c.release(second);
        EXPECT_EQ(e.findNode(c.expectedName), nullptr) << c.name;
        // Both releases leave no node behind, so each case starts from an empty scene.
        EXPECT_EQ(e.sceneGetNodeCount(), 0) << c.name;
        EXPECT_EQ(e.sceneGetRoot()->childCount(), 0) << c.name;
        Resource* again = c.make();
        EXPECT_STREQ(again->getName(), c.expectedName) << c.name;
        c.release(again);
    }
    // Fonts and anims come only from loading: create answers nullptr for both.
    EXPECT_EQ(e.createFont(), nullptr);
    EXPECT_EQ(e.createAnim(), nullptr);
}

// Sprite is a child of parent, and both are in inst; bob plays on sprite and text and move on
// parent. Each release must clear every pointer to what it destroyed, and a full pass runs after
// each one over what remains.
TEST_F(ResourceOpsTest, ReleasesLeaveNoReferenceBehind) {
    Shape* parent = e.createShape();
    Sprite* sprite = e.loadSprite("glyphs");
    e.shapeAddChild(parent, sprite);
    Instance* inst = e.createInstance();
    e.instanceAddShape(inst, sprite);
    e.instanceAddShape(inst, parent);
    Font* font = e.loadFont("glyphs");
    Text* text = e.createText();
    e.textSetFont(text, font);
    e.textSetText(text, u"AB");
    Anim* bob = e.loadAnim("bob");
    Anim* move = e.loadAnim("move");
    e.nodePlayAnim(sprite, bob);
    e.nodePlayAnim(parent, move);
    e.nodePlayAnim(text, bob);
    frame(0.25f);
    ASSERT_TRUE(e.state().drawList_.contains(sprite));

    // Releasing parent detaches its child, drops it from the instance (two shapes to one) and ends
    // move's plays.
    e.releaseShape(parent);
    EXPECT_EQ(sprite->parent_, nullptr);
    EXPECT_EQ(inst->shapeCount(), 1);
    EXPECT_TRUE(move->plays().empty());
    frame(0.25f);

    // After the sprite goes, bob still drives text, so only the sprite's play was removed.
    e.releaseSprite(sprite);
    EXPECT_EQ(inst->shapeCount(), 0);
    EXPECT_FALSE(bob->drives(sprite));
    EXPECT_TRUE(bob->drives(text));
    frame(0.25f);

    e.releaseFont(font);
    EXPECT_EQ(e.textGetFont(text), nullptr);
    e.releaseAnim(bob);
    EXPECT_FALSE(e.nodeIsAnimated(text));
    frame(3.0f);
    e.releaseAnim(move);
    e.releaseText(text);
    e.releaseInstance(inst);
    frame(0.25f);
    EXPECT_EQ(e.sceneGetNodeCount(), 0);
}

// The onFinished lambda captures nothing, so it reaches the engine and the node to release through
// these globals.
Engine* g_engine = nullptr;
Resource* g_victim = nullptr;

TEST_F(ResourceOpsTest, ANodeReleasedDuringAReportGetsNoLaterReport) {
    Shape* first = e.createShape();
    Shape* second = e.createShape();
    Anim* move = e.loadAnim("move");
    e.nodePlayAnim(first, move);
    e.nodePlayAnim(second, move);
    g_engine = &e;
    g_victim = second;
    // The first reported finish releases the victim, so the second shape's finish, due in the same
    // pass, must not be reported.
    listener.onFinished = [](Resource* node) {
        if (node != g_victim) g_engine->releaseShape(static_cast<Shape*>(g_victim));
    };
    frame(1.0f);
    ASSERT_EQ(listener.events.size(), 1u);
    // The first shape is named "shape" and the second "shape1", so the single event belongs to the
    // first.
    EXPECT_EQ(listener.events[0], "F0 shape");
    // A whole shutdown with anims, texts and owned fonts still alive is clean too.
    e.nodePlayAnim(e.loadText("title"), e.loadAnim("bob"));
}

// A text created while inst is root is parented to inst; releasing inst must restore the startup
// root and clear the text's parent, and the startup root must still accept children.
TEST_F(ResourceOpsTest, ReleasingTheCurrentRootRestoresTheStartupRoot) {
    Shape* screen = e.createShape();
    Instance* inst = e.createInstance();
    e.sceneSetRoot(inst);
    EXPECT_EQ(e.sceneGetRoot(), inst);
    Text* t = e.createText();
    EXPECT_EQ(t->parent_, inst);
    e.releaseInstance(inst);
    EXPECT_EQ(e.sceneGetRoot(), e.state().startupRoot_);
    EXPECT_EQ(t->parent_, nullptr);
    e.sceneReparent(e.state().startupRoot_, screen);
    EXPECT_EQ(screen->parent_, e.state().startupRoot_);
}

}  // namespace
