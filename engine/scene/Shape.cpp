// Shape nodes: children and the transform walk.
#include "engine/scene/Shape.h"

#include <cstring>

#include "engine/scene/SceneHost.h"

namespace {

// Clamps to [0, 1]; a NaN fails both tests and is returned unchanged.
float clamp01(float v) { return v > 1.0f ? 1.0f : (v < 0.0f ? 0.0f : v); }

}  // namespace

// The colour plugs are registered in red, green, blue order but point into color_'s blue-first
// layout, so "colorR" reaches color_[2].
Shape::Shape(SceneHost* host) : Resource(host) {
    world_.inDrawList = false;
    addPlug(&posX_, "posX");
    addPlug(&posY_, "posY");
    addPlug(&offsetX_, "offsetX");
    addPlug(&offsetY_, "offsetY");
    addPlug(&scaleX_, "scaleX");
    addPlug(&scaleY_, "scaleY");
    addPlug(&angle_, "angle");
    addPlug(&depth_, "depth");
    addPlug(&visible_, "visible");
    addPlug(&color_[2], "colorR");
    addPlug(&color_[1], "colorG");
    addPlug(&color_[0], "colorB");
    addPlug(&color_[3], "colorA");
}

Shape::~Shape() {
    // Children outlive a destroyed parent only as roots of nothing: never leave them a stale link.
    for (int32_t i = 0; i < children_.count(); ++i) {
        Shape* c = children_.get<Shape>(i);
        if (c->parent_ == this) c->parent_ = nullptr;
    }
}

void Shape::transform(const TransformRecord& parent) {
    world_.inDrawList = false;
    // A shape joins the draw list only when its parent did and it is visible with nonzero alpha;
    // its children still get matrices and colours, but none of them join since they see inDrawList
    // false.
    if (parent.inDrawList && visible_ != 0.0f && color_[3] != 0.0f) {
        world_.inDrawList = true;
        if (host_) host_->drawList().append(this);
    }
    world_.matrix = worldFor(parent.matrix);
    // Colours multiply down the tree per channel: alpha 0.5 under a parent alpha of 0.5 gives
    // 0.25.
    for (int c = 0; c < 4; ++c) world_.color[c] = color_[c] * parent.color[c];
    for (int32_t i = 0; i < children_.count(); ++i) children_.get<Shape>(i)->transform(world_);
}

const Matrix4& Shape::worldFor(const Matrix4& parent) {
    // Offsets are added into the position, so posX 10 with offsetX -2 places the shape at 8; scale
    // takes no part in this matrix.
    const float place[4] = {posX_ + offsetX_, posY_ + offsetY_, depth_, angle_};
    // The local matrix is rebuilt only when a place value's bits change, and a rebuild forces the
    // world product to be redone as well.
    if (!memo_.localKnown || std::memcmp(place, memo_.place, sizeof place) != 0) {
        const Matrix4 r = Matrix4::rotation(place[3], 0.0f, 0.0f, 1.0f);
        memo_.local = Matrix4::multiply(r, Matrix4::translation(place[0], place[1], place[2]));
        std::memcpy(memo_.place, place, sizeof place);
        memo_.localKnown = true;
        memo_.worldKnown = false;
    }
    // The parent is compared bit for bit with the one used last time; the result stays in memo_
    // and transform copies it into world_.
    if (!memo_.worldKnown || std::memcmp(parent.m, memo_.parent.m, sizeof parent.m) != 0) {
        memo_.world = Matrix4::multiply(parent, memo_.local);
        memo_.parent = parent;
        memo_.worldKnown = true;
    }
    return memo_.world;
}

void Shape::addChild(Shape* child) {
    // A shape under its own child would make the walk endless: such a move is refused.
    if (!child || child->isDescendant(this)) return;
    // Leaving the old parent first keeps the child in only one children list; removeChild leaves
    // parent_, which is overwritten next.
    if (child->parent_) child->parent_->removeChild(child);
    child->parent_ = this;
    children_.append(child);
}

void Shape::removeChild(Shape* child) { children_.remove(child); }

void Shape::detachChild(Shape* child) {
    children_.remove(child);
    // The link is cleared only while it still points here, so a child already moved to another
    // parent keeps it.
    if (child && child->parent_ == this) child->parent_ = nullptr;
}

bool Shape::isDescendant(const Shape* node) const {
    // A depth-first search of the whole subtree, so addChild costs time in proportion to the
    // child's descendants.
    if (node == this) return true;
    for (int32_t i = 0; i < children_.count(); ++i)
        if (children_.get<Shape>(i)->isDescendant(node)) return true;
    return false;
}

void Shape::setColor(float r, float g, float b, float a) {
    // Arguments arrive as red, green, blue, alpha and are stored blue first, each clamped to [0,
    // 1].
    color_[0] = clamp01(b);
    color_[1] = clamp01(g);
    color_[2] = clamp01(r);
    color_[3] = clamp01(a);
}
