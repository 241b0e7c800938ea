// Engine facade: shape operations and the per-frame transform walk.
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/scene/Shape.h"

// Null shapes (a failed lookup in a script) are ignored and read as 0.
void Engine::shapeSetPosX(Shape* shape, float x) { if (shape) shape->posX_ = x; }
void Engine::shapeSetPosY(Shape* shape, float y) { if (shape) shape->posY_ = y; }
void Engine::shapeSetOffsetX(Shape* shape, float x) { if (shape) shape->offsetX_ = x; }
void Engine::shapeSetOffsetY(Shape* shape, float y) { if (shape) shape->offsetY_ = y; }
void Engine::shapeSetScaleX(Shape* shape, float x) { if (shape) shape->scaleX_ = x; }
void Engine::shapeSetScaleY(Shape* shape, float y) { if (shape) shape->scaleY_ = y; }
void Engine::shapeSetAngle(Shape* shape, float degrees) { if (shape) shape->angle_ = degrees; }
void Engine::shapeSetVisible(Shape* shape, float visible) { if (shape) shape->visible_ = visible; }
void Engine::shapeSetDepth(Shape* shape, float depth) { if (shape) shape->depth_ = depth; }
float Engine::shapeGetPosX(Shape* shape) { return shape ? shape->posX_ : 0.0f; }
float Engine::shapeGetPosY(Shape* shape) { return shape ? shape->posY_ : 0.0f; }
float Engine::shapeGetOffsetX(Shape* shape) { return shape ? shape->offsetX_ : 0.0f; }
float Engine::shapeGetOffsetY(Shape* shape) { return shape ? shape->offsetY_ : 0.0f; }
// Unlike the getters around it, this reads elements 12 and 13 of the world record's matrix rather
// than the fields the setters write, so a new posX_ shows here only once that matrix is written
// again.
float Engine::shapeGetWorldX(Shape* shape) { return shape ? shape->world_.matrix.m[12] : 0.0f; }
float Engine::shapeGetWorldY(Shape* shape) { return shape ? shape->world_.matrix.m[13] : 0.0f; }
float Engine::shapeGetScaleX(Shape* shape) { return shape ? shape->scaleX_ : 0.0f; }
float Engine::shapeGetScaleY(Shape* shape) { return shape ? shape->scaleY_ : 0.0f; }
float Engine::shapeGetAngle(Shape* shape) { return shape ? shape->angle_ : 0.0f; }
float Engine::shapeGetVisible(Shape* shape) { return shape ? shape->visible_ : 0.0f; }
float Engine::shapeGetDepth(Shape* shape) { return shape ? shape->depth_ : 0.0f; }

void Engine::shapeAddChild(Shape* shape, Shape* child) {
    if (shape && child) shape->addChild(child);
}

void Engine::shapeRemoveChild(Shape* shape, Shape* child) {
    if (shape && child) shape->removeChild(child);
}

Shape* Engine::shapeGetChild(Shape* shape, int index) {
    // A script index outside 0 to childCount() - 1 answers null, and so does a null shape.
    if (!shape || index < 0 || index >= shape->childCount()) return nullptr;
    return shape->child(index);
}

Shape* Engine::shapeGetChildByName(Shape* shape, const FixedString& name) {
    if (shape) {
        FixedString n = name;
        const char* narrow = n.toNarrow();
        for (int i = 0; i < shape->childCount(); ++i)
            if (namesEqual(shape->child(i)->getName(), narrow)) return shape->child(i);
    }
    // A miss (or a null shape) answers one shared empty shape, made on the first miss, so a script
    // can go on without null checks. Every miss gets the same object, so what is set on it is seen
    // by later misses.
    if (!state_->scene_.emptyShape) state_->scene_.emptyShape = new Shape(&sceneHost());
    return state_->scene_.emptyShape;
}

int Engine::shapeGetChildCount(Shape* shape) { return shape ? shape->childCount() : 0; }

void Engine::shapeSetBlendFunc(Shape* shape, int blend) { if (shape) shape->blend_ = blend; }
int Engine::shapeGetBlendFunc(Shape* shape) { return shape ? shape->blend_ : 0; }

void Engine::shapeSetColor(Shape* shape, float r, float g, float b, float a) {
    if (shape) shape->setColor(r, g, b, a);
}

namespace {

float clamp01(float v) { return v > 1.0f ? 1.0f : (v < 0.0f ? 0.0f : v); }

}  // namespace

// The colour is held with blue at index 0 and red at index 2. Each channel setter clamps to 0..1,
// so 1.5 is stored as 1.0 and -0.2 as 0.0.
void Engine::shapeSetColorR(Shape* shape, float r) { if (shape) shape->color_[2] = clamp01(r); }
void Engine::shapeSetColorG(Shape* shape, float g) { if (shape) shape->color_[1] = clamp01(g); }
void Engine::shapeSetColorB(Shape* shape, float b) { if (shape) shape->color_[0] = clamp01(b); }
void Engine::shapeSetColorA(Shape* shape, float a) { if (shape) shape->color_[3] = clamp01(a); }
float Engine::shapeGetColorR(Shape* shape) { return shape ? shape->color_[2] : 0.0f; }
float Engine::shapeGetColorG(Shape* shape) { return shape ? shape->color_[1] : 0.0f; }
float Engine::shapeGetColorB(Shape* shape) { return shape ? shape->color_[0] : 0.0f; }
float Engine::shapeGetColorA(Shape* shape) { return shape ? shape->color_[3] : 0.0f; }

void Engine::shapeSetReserved(Shape* shape, int a, int b) {}

void Engine::shapeRefresh(Shape* shape) {
    // Draws at once, apart from the per-frame walk in transformScene.
    if (shape) shape->draw();
}

void Engine::shapeForceDraw(Shape* shape, bool force) {
    if (!shape) return;
    if (force) {
        // The contains test keeps the forced list free of duplicates, so a shape forced twice is
        // still walked once per frame.
        if (!state_->forcedDrawList_.contains(shape)) state_->forcedDrawList_.append(shape);
    } else {
        state_->forcedDrawList_.remove(shape);
    }
}

void Engine::shapeSetFlag(Shape* shape, int flag) {
    // Only the low 8 bits are kept: a flag of 300 is stored as 44.
    if (shape) shape->flag_ = static_cast<uint8_t>(flag);
}

void Engine::transformScene() {
    // The same default record is the parent for the current root and for each forced shape, so a
    // forced shape is placed as if it had no parent.
    const TransformRecord root;
    // With no current root, only the forced shapes reach the draw list.
    if (state_->currentRoot_) state_->currentRoot_->transform(root);
    for (int32_t i = 0; i < state_->forcedDrawList_.count(); ++i) {
        Shape* shape = state_->forcedDrawList_.get<Shape>(i);
        // Only a visibility of exactly 0 skips a forced shape.
        if (shape->visible_ == 0.0f) continue;
        // Entries from this index on are the ones this shape's walk added.
        const int32_t before = state_->drawList_.count();
        shape->transform(root);
        // A forced shape that also lies under the current root entered the list in the walk:
        // it and its subtree are drawn once.
        for (int32_t j = state_->drawList_.count() - 1; j >= before; --j) {
            // The scan runs backwards so that removeAt(j) shifts only entries already checked.
            // With before = 5 and new entries at 5, 6 and 7, removing 6 moves 7 down into a place
            // already passed.
            const void* p = state_->drawList_.at(j);
            for (int32_t k = 0; k < before; ++k)
                if (state_->drawList_.at(k) == p) {
                    state_->drawList_.removeAt(j);
                    break;
                }
        }
        // The forced shape is added if its own walk did not list it, so it is drawn once either
        // way.
        if (!state_->drawList_.contains(shape)) state_->drawList_.append(shape);
    }
}
