// The create, load and release operations of anims, fonts, text nodes and instances, and the
// links that a release must break so that nothing points at a destroyed object.
#include "engine/scene/ResourceOps.h"

#include "engine/anim/Anim.h"
#include "engine/Engine.h"
#include "engine/text/Font.h"
#include "engine/scene/Instance.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextNode.h"

void enlist(Engine& e, Resource* node, PtrArray* list, bool isShape) {
    if (list) list->append(node);
    e.allNodes_.append(node);
    if (isShape) {
        Shape* shape = static_cast<Shape*>(node);
        e.scene_.shapes.append(shape);
        if (e.currentRoot_) e.currentRoot_->addChild(shape);
    }
}

void releaseResource(Engine& e, Resource* node, PtrArray& list) {
    if (!node || !e.allNodes_.contains(node)) return;
    e.allNodes_.remove(node);
    list.remove(node);
    forgetLinks(e, node);
    node->clear();
    delete node;
}

namespace {

void forgetFontLinks(Font* font, Resource* node) {
    if (!font) return;
    if (node->getType() == kTypeSprite) font->dropSheet(static_cast<Sprite*>(node));
}

}  // namespace

void forgetLinks(Engine& e, Resource* node) {
    if (!node) return;
    if (e.input_.cursor == node) e.input_.cursor = nullptr;
    for (AnimEvent& ev : e.animEvents_)
        if (ev.node == node || ev.anim == node) ev = AnimEvent{nullptr, nullptr, ev.playIndex, ev.finished};
    const int type = node->getType();
    const bool isShape = type != kTypeFont && type != kTypeAnim && type != kTypeImage && type != kTypeSound &&
                         type != kTypeMusic && type != kTypeConfigStore;
    for (int32_t i = 0; i < e.allNodes_.count(); ++i) {
        Resource* other = e.allNodes_.get<Resource>(i);
        if (other == node) continue;
        switch (other->getType()) {
        case kTypeAnim:
            static_cast<Anim*>(other)->stopNode(node);
            break;
        case kTypeInstance:
            if (isShape) static_cast<Instance*>(other)->removeShape(static_cast<Shape*>(node));
            break;
        case kTypeText: {
            Text* text = static_cast<Text*>(other);
            if (type == kTypeFont) text->dropFont(static_cast<Font*>(node));
            // A text's own font is in no list: its sheet is looked after here.
            forgetFontLinks(text->font(), node);
            break;
        }
        case kTypeFont:
            forgetFontLinks(static_cast<Font*>(other), node);
            break;
        default:
            break;
        }
    }
}

Font* Engine::createFont() { return nullptr; }

Anim* Engine::createAnim() { return nullptr; }

Text* Engine::createText() {
    Text* text = new Text(this);
    text->setName("text");
    enlist(*this, text, &scene_.texts, true);
    return text;
}

Instance* Engine::createInstance() {
    Instance* instance = new Instance(this);
    instance->setName("instance");
    enlist(*this, instance, nullptr, true);
    return instance;
}

Font* Engine::loadFont(const FixedString& name) {
    FixedString n = name;
    Font* font = new Font(this);
    font->load(n.toNarrow());
    enlist(*this, font, &scene_.fonts, false);
    pumpLoadWindow();
    return font;
}

Anim* Engine::loadAnim(const FixedString& name) {
    FixedString n = name;
    Anim* anim = new Anim(this);
    anim->load(n.toNarrow());
    enlist(*this, anim, &scene_.anims, false);
    pumpLoadWindow();
    return anim;
}

Text* Engine::loadText(const FixedString& name) {
    FixedString n = name;
    Text* text = new Text(this);
    text->load(n.toNarrow());
    enlist(*this, text, &scene_.texts, true);
    pumpLoadWindow();
    return text;
}

void Engine::releaseFont(Font* font) { releaseResource(*this, font, scene_.fonts); }

void Engine::releaseAnim(Anim* anim) { releaseResource(*this, anim, scene_.anims); }

// Text nodes and instances are shapes: the shape release detaches them and breaks their links.
void Engine::releaseText(Text* text) { releaseShape(text); }

void Engine::releaseInstance(Instance* instance) { releaseShape(instance); }
