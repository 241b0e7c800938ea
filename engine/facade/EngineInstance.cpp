// Engine facade: instance operations. The listed shapes are never owned.
#include "engine/Engine.h"
#include "engine/scene/Instance.h"

// Copies only when both instances are given; a null on either side changes nothing.
void Engine::instanceCopy(Instance* source, Instance* destination) {
    if (source && destination) destination->copyFrom(*source);
}

void Engine::instanceAddShape(Instance* instance, Shape* shape) {
    if (instance && shape) instance->addShape(shape);
}

// Unlike instanceAddShape, only the instance is checked here: a null shape is still passed on to
// removeShape.
void Engine::instanceDelShape(Instance* instance, Shape* shape) {
    if (instance) instance->removeShape(shape);
}

void Engine::instanceClearShapes(Instance* instance) {
    if (instance) instance->clearShapes();
}
