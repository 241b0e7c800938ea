// Engine facade: instance operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

void Engine::instanceCopy(Instance* instance, Instance* source) {
}

void Engine::instanceAddShape(Instance* instance, Shape* shape) {
}

void Engine::instanceDelShape(Instance* instance, Shape* shape) {
}

void Engine::instanceClearShapes(Instance* instance) {
}
