// Instances: shared shapes drawn again under another transform.
#include "engine/scene/Instance.h"

#include <vector>

Instance::Instance(SceneHost* host) : Shape(host) {}

Instance::~Instance() = default;

void Instance::copyFrom(const Instance& source) {
    if (&source == this) return;
    shapes_.clear();
    for (int32_t i = 0; i < source.shapes_.count(); ++i) shapes_.append(source.shapes_.at(i));
}

namespace {

void saveRecords(Shape* shape, std::vector<TransformRecord>& out) {
    out.push_back(shape->world_);
    for (int32_t i = 0; i < shape->childCount(); ++i) saveRecords(shape->child(i), out);
}

void restoreRecords(Shape* shape, const std::vector<TransformRecord>& saved, size_t& next) {
    shape->world_ = saved[next++];
    for (int32_t i = 0; i < shape->childCount(); ++i) restoreRecords(shape->child(i), saved, next);
}

}  // namespace

void Instance::draw() {
    if (drawing_) return;
    drawing_ = true;
    // The walk below must neither join the frame's draw list (which is being drawn) nor leave
    // the shape or its subtree at the instance's place for the rest of the frame.
    TransformRecord parent = world_;
    parent.inDrawList = false;
    std::vector<TransformRecord> saved;
    for (int32_t i = 0; i < shapes_.count(); ++i) {
        Shape* shape = shapes_.get<Shape>(i);
        saved.clear();
        saveRecords(shape, saved);
        shape->transform(parent);
        shape->draw();
        size_t next = 0;
        restoreRecords(shape, saved, next);
    }
    drawing_ = false;
}
