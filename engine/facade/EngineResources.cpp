// Engine facade: creating, loading, releasing and finding the engine's objects, and the scene
// roots. Types whose classes are not built yet keep neutral answers.
#include "engine/Engine.h"
#include "engine/console/CommandInterpreter.h"
#include "engine/facade/EngineState.h"
#include "engine/emitter/Emitter.h"
#include "engine/facade/EngineServices.h"
#include "engine/scene/Image.h"
#include "engine/facade/EngineObjects.h"
#include "engine/scene/ResourceOps.h"
#include "engine/scene/Shape.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Checkbox.h"
#include "engine/widgets/Radio.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Textbox.h"

namespace {

template <class T>
T* createNamed(Engine& e, const char* typeWord, PtrArray* list, bool isShape) {
    T* node = new T(&e.sceneHost());
    node->setName(typeWord);
    enlist(e, node, list, isShape);
    return node;
}

void detachShape(Shape* from, Shape* shape) {
    if (from && from != shape) from->detachChild(shape);
}

// Everything that could still point at the object lets go of it before it is destroyed.
void forget(Engine& e, Resource* node) {
    forgetLinks(e.sceneHost(), node);
    SceneState& s = e.state().scene_;
    e.state().allNodes_.remove(node);
    for (PtrArray* list : {&s.shapes, &s.images, &s.sprites, &s.fonts, &s.texts, &s.anims, &s.sounds, &s.music,
                           &s.configs, &s.emitters, &s.widgets, &s.buttons, &s.radios, &s.checkboxes, &s.sliders,
                           &s.textboxes})
        list->remove(node);
    const int type = node->getType();
    if (type == kTypeImage) {
        for (int32_t i = 0; i < s.sprites.count(); ++i) s.sprites.get<Sprite>(i)->removeFrame(static_cast<Image*>(node));
        return;
    }
    if (type == kTypeFont || type == kTypeAnim || type == kTypeSound || type == kTypeMusic ||
        type == kTypeConfigStore)
        return;
    Shape* shape = static_cast<Shape*>(node);
    detachShape(e.state().currentRoot_, shape);
    detachShape(e.state().startupRoot_, shape);
    detachShape(s.emptyShape, shape);
    for (int32_t i = 0; i < s.shapes.count(); ++i) detachShape(s.shapes.get<Shape>(i), shape);
    e.state().drawList_.remove(shape);
    e.state().forcedDrawList_.remove(shape);
    if (e.state().currentRoot_ == shape) e.state().currentRoot_ = e.state().startupRoot_;
}

// Only objects the engine made are released, and each once: anything else is left alone.
void release(Engine& e, Resource* node) {
    if (!node || !e.state().allNodes_.contains(node)) return;
    forget(e, node);
    node->clear();
    delete node;
}

// A widget read from "/ui/<name>.aui" as the kind of the load that asked for it.
template <class T>
T* loadWidget(Engine& e, const FixedString& name, PtrArray& list) {
    FixedString n = name;
    T* widget = new T(&e.sceneHost());
    widget->load(n.toNarrow());
    enlist(e, widget, &list, true);
    e.state().scene_.widgets.append(widget);
    e.pumpLoadWindow();
    return widget;
}

void releaseWidget(Engine& e, Window* widget) { release(e, widget); }

}  // namespace

Shape* Engine::createScene() {
    return nullptr;
}

Shape* Engine::createShape() { return createNamed<Shape>(*this, "shape", nullptr, true); }

Sprite* Engine::createSprite() { return createNamed<Sprite>(*this, "sprite", &state_->scene_.sprites, true); }

Window* Engine::createWindow() {
    return nullptr;
}

Button* Engine::createButton() {
    return nullptr;
}

Radio* Engine::createRadio() {
    return nullptr;
}

Checkbox* Engine::createCheckbox() {
    return nullptr;
}

Slider* Engine::createSlider() {
    return nullptr;
}

Textbox* Engine::createTextbox() {
    return nullptr;
}

Emitter* Engine::createEmitter() { return createNamed<Emitter>(*this, "emitter", &state_->scene_.emitters, true); }

Image* Engine::createImage() { return createNamed<Image>(*this, "image", &state_->scene_.images, false); }

Window* Engine::createTextButton() {
    return nullptr;
}

Shape* Engine::loadShape(const FixedString& name) {
    return nullptr;
}

Sprite* Engine::loadSprite(const FixedString& name) {
    FixedString n = name;
    Sprite* sprite = new Sprite(&sceneHost());
    sprite->load(n.toNarrow());
    enlist(*this, sprite, &state_->scene_.sprites, true);
    pumpLoadWindow();
    return sprite;
}

Window* Engine::loadWindow(const FixedString& name) {
    return nullptr;
}

Button* Engine::loadButton(const FixedString& name) { return loadWidget<Button>(*this, name, state_->scene_.buttons); }

Radio* Engine::loadRadio(const FixedString& name) { return loadWidget<Radio>(*this, name, state_->scene_.radios); }

Checkbox* Engine::loadCheckbox(const FixedString& name) { return loadWidget<Checkbox>(*this, name, state_->scene_.checkboxes); }

Slider* Engine::loadSlider(const FixedString& name) { return loadWidget<Slider>(*this, name, state_->scene_.sliders); }

Textbox* Engine::loadTextbox(const FixedString& name) { return loadWidget<Textbox>(*this, name, state_->scene_.textboxes); }

Emitter* Engine::loadEmitter(const FixedString& name) {
    FixedString n = name;
    Emitter* emitter = new Emitter(&sceneHost());
    emitter->load(n.toNarrow());
    enlist(*this, emitter, &state_->scene_.emitters, true);
    pumpLoadWindow();
    return emitter;
}

Image* Engine::loadImage(const FixedString& name) {
    FixedString n = name;
    Image* image = new Image(&sceneHost());
    image->setName(n.toNarrow());
    image->setFileName(n.toNarrow());
    enlist(*this, image, &state_->scene_.images, false);
    pumpLoadWindow();
    return image;
}

Sprite* Engine::loadCursor(const FixedString& name) {
    Sprite* sprite = loadSprite(name);
    setCursor(sprite);
    shapeSetVisible(sprite, 0.0f);
    return sprite;
}

Window* Engine::loadTextButton(const FixedString& name) {
    return nullptr;
}

void Engine::releaseScene(Shape* scene) {
}

void Engine::releaseShape(Shape* shape) { release(*this, shape); }

void Engine::releaseSprite(Sprite* sprite) { release(*this, sprite); }

void Engine::releaseWindow(Window* window) { releaseWidget(*this, window); }

void Engine::releaseButton(Button* button) { releaseWidget(*this, button); }

void Engine::releaseRadio(Radio* radio) { releaseWidget(*this, radio); }

void Engine::releaseCheckbox(Checkbox* checkbox) { releaseWidget(*this, checkbox); }

void Engine::releaseSlider(Slider* slider) { releaseWidget(*this, slider); }

void Engine::releaseTextbox(Textbox* textbox) { releaseWidget(*this, textbox); }

void Engine::releaseEmitter(Emitter* emitter) { release(*this, emitter); }

void Engine::releaseImage(Image* image) { release(*this, image); }

void Engine::releaseTextButton(Window* button) {
}

Resource* Engine::findNode(const FixedString& name) {
    FixedString n = name;
    const char* narrow = n.toNarrow();
    for (int32_t i = 0; i < state_->allNodes_.count(); ++i)
        if (namesEqual(state_->allNodes_.get<Resource>(i)->getName(), narrow)) return state_->allNodes_.get<Resource>(i);
    return nullptr;
}

Resource* Engine::getNode(int index) {
    // An index from a script may be anything: outside the list answers none.
    if (index < 0 || index >= state_->allNodes_.count()) return nullptr;
    return state_->allNodes_.get<Resource>(index);
}

int Engine::sceneGetNodeCount() { return state_->allNodes_.count(); }

Shape* Engine::sceneGetRoot() { return state_->currentRoot_; }

void Engine::sceneSetRoot(Shape* root) {
    if (root) state_->currentRoot_ = root;
}

void Engine::sceneRestoreRoot() { state_->currentRoot_ = state_->startupRoot_; }

void Engine::sceneReparent(Shape* from, Shape* to) {
    if (!from || !to || from == to) return;
    PtrArray moving(16);
    for (int32_t i = 0; i < from->childCount(); ++i) moving.append(from->child(i));
    for (int32_t i = 0; i < moving.count(); ++i) {
        Shape* child = moving.get<Shape>(i);
        // `to` itself stays, and so does a child that holds `to` (the move would make a loop).
        if (child == to || child->isDescendant(to)) continue;
        from->removeChild(child);
        child->parent_ = nullptr;
        to->addChild(child);
    }
}

Shape* EngineServices::createRootShape(Engine& engine) {
    Shape* root = new Shape(&engine.sceneHost());
    root->setName("root");
    return root;
}

void EngineServices::destroyNodes(Engine& engine) {
    SceneState& s = engine.state().scene_;
    // Links first, so no destructor meets a child or parent that is already gone.
    auto unlink = [](Shape* shape) {
        if (!shape) return;
        shape->children_.clear();
        shape->parent_ = nullptr;
    };
    unlink(engine.state().startupRoot_);
    unlink(s.emptyShape);
    for (int32_t i = 0; i < s.shapes.count(); ++i) unlink(s.shapes.get<Shape>(i));
    engine.state().drawList_.reset();
    engine.state().forcedDrawList_.clear();

    if (engine.state().startupRoot_) {
        engine.state().startupRoot_->clear();
        delete engine.state().startupRoot_;
    }
    engine.state().startupRoot_ = nullptr;
    engine.state().currentRoot_ = nullptr;
    // Taken out of the list one by one, so each is destroyed once even if a destructor looks.
    while (engine.state().allNodes_.count() > 0) {
        Resource* node = engine.state().allNodes_.get<Resource>(0);
        engine.state().allNodes_.removeAt(0);
        engine.commands().forgetNode(node);
        node->clear();
        delete node;
    }
    for (PtrArray* list : {&s.shapes, &s.images, &s.sprites, &s.fonts, &s.texts, &s.anims, &s.sounds, &s.music,
                           &s.configs, &s.emitters, &s.widgets, &s.buttons, &s.radios, &s.checkboxes, &s.sliders,
                           &s.textboxes})
        list->clear();
    delete s.emptyShape;
    s.emptyShape = nullptr;
}

void Engine::stepNodes() {
    NodeRegistry& nodes = state_->allNodes_;
    std::vector<int32_t>& stepping = state_->stepping_;
    // Most nodes do nothing in a step, and the list seldom changes between steps: while it holds
    // still, only the positions of nodes not yet known to idle are visited, in the list's order.
    if (state_->steppingAt_ != nodes.changes()) {
        stepping.clear();
        for (int32_t i = 0; i < nodes.count(); ++i)
            if (!nodes.get<Resource>(i)->stepIsIdle()) stepping.push_back(i);
        state_->steppingAt_ = nodes.changes();
    }
    const uint64_t before = nodes.changes();
    bool learned = false;
    for (size_t k = 0; k < stepping.size(); ++k) {
        const int32_t i = stepping[k];
        Resource* node = nodes.get<Resource>(i);
        node->step();
        if (nodes.changes() != before) {
            // The step made or released objects (perhaps this one): the rest of the pass goes by
            // position in the changed list, its count read again each time, as a pass over every
            // node does. The positions are read afresh next time.
            for (int32_t j = i + 1; j < nodes.count(); ++j) nodes.get<Resource>(j)->step();
            return;
        }
        learned = learned || node->stepIsIdle();
    }
    if (learned) state_->steppingAt_ = ~uint64_t{0};
}
