// A shape that draws a list of other shapes at its own place, as if they were its children,
// without owning them or moving them in the scene.
#pragma once

#include "engine/base/PtrArray.h"
#include "engine/scene/Shape.h"

class Instance : public Shape {
public:
    explicit Instance(SceneHost* host);
    ~Instance() override;

    int getType() override { return kTypeInstance; }
    void clear() override { shapes_.clear(); }
    void draw() override;

    void copyFrom(const Instance& source);
    void addShape(Shape* shape) { shapes_.append(shape); }
    void removeShape(Shape* shape) { shapes_.remove(shape); }
    void clearShapes() { shapes_.clear(); }
    int shapeCount() const { return shapes_.count(); }
    Shape* shapeAt(int i) const { return shapes_.get<Shape>(i); }

private:
    PtrArray shapes_{16};
    // Set while drawing, so an instance listed (directly or not) by itself is not drawn again.
    bool drawing_ = false;
};
