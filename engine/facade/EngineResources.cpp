// Engine facade: creating, loading, releasing and finding the engine's objects, and the scene
// roots. Types whose classes are not built yet keep neutral answers.
#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"
#include "engine/scene/Image.h"
#include "engine/scene/ResourceOps.h"
#include "engine/scene/Shape.h"
#include "engine/scene/Sprite.h"

namespace {

template <class T>
T* createNamed(Engine& e, const char* typeWord, PtrArray* list, bool isShape) {
    T* node = new T(&e);
    node->setName(typeWord);
    enlist(e, node, list, isShape);
    return node;
}

void detachShape(Shape* from, Shape* shape) {
    if (from && from != shape) from->detachChild(shape);
}

// Everything that could still point at the object lets go of it before it is destroyed.
void forget(Engine& e, Resource* node) {
    forgetLinks(e, node);
    SceneState& s = e.scene_;
    e.allNodes_.remove(node);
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
    detachShape(e.currentRoot_, shape);
    detachShape(e.startupRoot_, shape);
    detachShape(s.emptyShape, shape);
    for (int32_t i = 0; i < s.shapes.count(); ++i) detachShape(s.shapes.get<Shape>(i), shape);
    e.drawList_.remove(shape);
    e.forcedDrawList_.remove(shape);
    if (e.currentRoot_ == shape) e.currentRoot_ = e.startupRoot_;
}

// Only objects the engine made are released, and each once: anything else is left alone.
void release(Engine& e, Resource* node) {
    if (!node || !e.allNodes_.contains(node)) return;
    forget(e, node);
    node->clear();
    delete node;
}

}  // namespace

Shape* Engine::createScene() {
    return nullptr;
}

Shape* Engine::createShape() { return createNamed<Shape>(*this, "shape", nullptr, true); }

Sprite* Engine::createSprite() { return createNamed<Sprite>(*this, "sprite", &scene_.sprites, true); }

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

Emitter* Engine::createEmitter() {
    return nullptr;
}

Image* Engine::createImage() { return createNamed<Image>(*this, "image", &scene_.images, false); }

Window* Engine::createTextButton() {
    return nullptr;
}

Shape* Engine::loadShape(const FixedString& name) {
    return nullptr;
}

Sprite* Engine::loadSprite(const FixedString& name) {
    FixedString n = name;
    Sprite* sprite = new Sprite(this);
    sprite->load(n.toNarrow());
    enlist(*this, sprite, &scene_.sprites, true);
    pumpLoadWindow();
    return sprite;
}

Window* Engine::loadWindow(const FixedString& name) {
    return nullptr;
}

Button* Engine::loadButton(const FixedString& name) {
    return nullptr;
}

Radio* Engine::loadRadio(const FixedString& name) {
    return nullptr;
}

Checkbox* Engine::loadCheckbox(const FixedString& name) {
    return nullptr;
}

Slider* Engine::loadSlider(const FixedString& name) {
    return nullptr;
}

Textbox* Engine::loadTextbox(const FixedString& name) {
    return nullptr;
}

Emitter* Engine::loadEmitter(const FixedString& name) {
    return nullptr;
}

Image* Engine::loadImage(const FixedString& name) {
    FixedString n = name;
    Image* image = new Image(this);
    image->setName(n.toNarrow());
    image->setFileName(n.toNarrow());
    enlist(*this, image, &scene_.images, false);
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

void Engine::releaseWindow(Window* window) {
}

void Engine::releaseButton(Button* button) {
}

void Engine::releaseRadio(Radio* radio) {
}

void Engine::releaseCheckbox(Checkbox* checkbox) {
}

void Engine::releaseSlider(Slider* slider) {
}

void Engine::releaseTextbox(Textbox* textbox) {
}

void Engine::releaseEmitter(Emitter* emitter) {
}

void Engine::releaseImage(Image* image) { release(*this, image); }

void Engine::releaseTextButton(Window* button) {
}

Resource* Engine::findNode(const FixedString& name) {
    FixedString n = name;
    const char* narrow = n.toNarrow();
    for (int32_t i = 0; i < allNodes_.count(); ++i)
        if (namesEqual(allNodes_.get<Resource>(i)->getName(), narrow)) return allNodes_.get<Resource>(i);
    return nullptr;
}

Resource* Engine::getNode(int index) {
    // An index from a script may be anything: outside the list answers none.
    if (index < 0 || index >= allNodes_.count()) return nullptr;
    return allNodes_.get<Resource>(index);
}

int Engine::sceneGetNodeCount() { return allNodes_.count(); }

Shape* Engine::sceneGetRoot() { return currentRoot_; }

void Engine::sceneSetRoot(Shape* root) {
    if (root) currentRoot_ = root;
}

void Engine::sceneRestoreRoot() { currentRoot_ = startupRoot_; }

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
    Shape* root = new Shape(&engine);
    root->setName("root");
    return root;
}

void EngineServices::destroyNodes(Engine& engine) {
    SceneState& s = engine.scene_;
    // Links first, so no destructor meets a child or parent that is already gone.
    auto unlink = [](Shape* shape) {
        if (!shape) return;
        shape->children_.clear();
        shape->parent_ = nullptr;
    };
    unlink(engine.startupRoot_);
    unlink(s.emptyShape);
    for (int32_t i = 0; i < s.shapes.count(); ++i) unlink(s.shapes.get<Shape>(i));
    engine.drawList_.reset();
    engine.forcedDrawList_.clear();

    if (engine.startupRoot_) {
        engine.startupRoot_->clear();
        delete engine.startupRoot_;
    }
    engine.startupRoot_ = nullptr;
    engine.currentRoot_ = nullptr;
    // Taken out of the list one by one, so each is destroyed once even if a destructor looks.
    while (engine.allNodes_.count() > 0) {
        Resource* node = engine.allNodes_.get<Resource>(0);
        engine.allNodes_.removeAt(0);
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
    // A step may release objects: the count is read again each time.
    for (int32_t i = 0; i < allNodes_.count(); ++i) allNodes_.get<Resource>(i)->step();
}
