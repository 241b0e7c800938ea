// Engine facade: the create, load and release operations of anims, fonts, text nodes and
// instances, and joining new objects to the engine's lists.
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"

#include "engine/anim/Anim.h"
#include "engine/facade/EngineObjects.h"
#include "engine/scene/Instance.h"
#include "engine/scene/ResourceOps.h"
#include "engine/text/Font.h"
#include "engine/text/TextNode.h"

// In this file isShape is true only for text nodes and instances, and the cast to Shape rests on
// that. The all-nodes list filled here is the one releaseResource checks before it deletes
// anything.
void enlist(Engine& e, Resource* node, PtrArray* list, bool isShape) {
    if (list) list->append(node);
    e.state().allNodes_.append(node);
    if (isShape) {
        Shape* shape = static_cast<Shape*>(node);
        e.state().scene_.shapes.append(shape);
        // With no current root, the shape is listed but left without a parent.
        if (e.state().currentRoot_) e.state().currentRoot_->addChild(shape);
    }
}

// Membership in the all-nodes list guards the rest, so a null or a second release of the same node
// does nothing. The node leaves both lists and its links before it is cleared and deleted, so
// neither list still holds it once it is freed.
void releaseResource(Engine& e, Resource* node, PtrArray& list) {
    if (!node || !e.state().allNodes_.contains(node)) return;
    e.state().allNodes_.remove(node);
    list.remove(node);
    forgetLinks(e.sceneHost(), node);
    node->clear();
    delete node;
}

// Makes no font, enlists nothing and returns null; createAnim does the same for anims.
Font* Engine::createFont() { return nullptr; }

Anim* Engine::createAnim() { return nullptr; }

Text* Engine::createText() {
    Text* text = new Text(&sceneHost());
    text->setName("text");
    enlist(*this, text, &state_->scene_.texts, true);
    return text;
}

// No list of its own is given, so an instance is reached only through the all-nodes and shape
// lists.
Instance* Engine::createInstance() {
    Instance* instance = new Instance(&sceneHost());
    instance->setName("instance");
    enlist(*this, instance, nullptr, true);
    return instance;
}

// Whatever load makes of the name, the font is enlisted. Each load ends by pumping the loading
// window, which also repaints its panel.
Font* Engine::loadFont(const FixedString& name) {
    FixedString n = name;
    Font* font = new Font(&sceneHost());
    font->load(n.toNarrow());
    enlist(*this, font, &state_->scene_.fonts, false);
    pumpLoadWindow();
    return font;
}

Anim* Engine::loadAnim(const FixedString& name) {
    FixedString n = name;
    Anim* anim = new Anim(&sceneHost());
    anim->load(n.toNarrow());
    enlist(*this, anim, &state_->scene_.anims, false);
    pumpLoadWindow();
    return anim;
}

Text* Engine::loadText(const FixedString& name) {
    FixedString n = name;
    Text* text = new Text(&sceneHost());
    text->load(n.toNarrow());
    enlist(*this, text, &state_->scene_.texts, true);
    pumpLoadWindow();
    return text;
}

void Engine::releaseFont(Font* font) { releaseResource(*this, font, state_->scene_.fonts); }

void Engine::releaseAnim(Anim* anim) { releaseResource(*this, anim, state_->scene_.anims); }

// Text nodes and instances are shapes: the shape release detaches them and breaks their links.
void Engine::releaseText(Text* text) { releaseShape(text); }

void Engine::releaseInstance(Instance* instance) { releaseShape(instance); }
