// The scene node: position, offset, angle, depth, visibility, colour, blend and children. The
// transform walk composes world matrices and colours and fills the engine's draw list.
#pragma once

#include <cstdint>

#include "engine/base/Matrix.h"
#include "engine/base/PtrArray.h"
#include "engine/scene/Resource.h"

class Shape : public Resource {
public:
    explicit Shape(SceneHost* host);
    ~Shape() override;

    int getType() override { return kTypeShape; }
    // Draws from the world matrix and colour of the last walk; nothing for a bare shape.
    virtual void draw() {}
    virtual void transform(const TransformRecord& parent);

    void addChild(Shape* child);
    // Removes every entry of the child; its parent field is left as it was.
    void removeChild(Shape* child);
    // Forgets a child that is being destroyed, and the parent link when it points there.
    void detachChild(Shape* child);
    int childCount() const { return children_.count(); }
    Shape* child(int i) const { return children_.get<Shape>(i); }
    // True when node is this shape or lies anywhere below it.
    bool isDescendant(const Shape* node) const;

    void setColor(float r, float g, float b, float a);

    const TransformRecord& world() const { return world_; }
    float worldDepth() const { return world_.matrix.m[14]; }

    PtrArray children_{16};
    Shape* parent_ = nullptr;
    TransformRecord world_;
    int blend_ = 1;
    float posX_ = 0.0f;
    float posY_ = 0.0f;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float angle_ = 0.0f;
    float depth_ = 0.0f;
    float visible_ = 1.0f;
    // blue, green, red, alpha
    float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t flag_ = 0;
};
