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

private:
    // The world matrix is a pure function of the parent's matrix and the shape's own place and
    // angle; most shapes hold still from frame to frame, so the last walk's inputs and results
    // are kept and, when the inputs are bit for bit the same, the results are reused (the same
    // bits the products would give). world_ itself is not trusted as the result: an instance's
    // walk writes it and puts it back.
    struct WalkMemo {
        float place[4] = {};  // x, y, depth, angle as the walk read them
        Matrix4 local{};
        Matrix4 parent{};
        Matrix4 world{};
        bool localKnown = false;
        bool worldKnown = false;
    };
    const Matrix4& worldFor(const Matrix4& parent);
    WalkMemo memo_;
};
