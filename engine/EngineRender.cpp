// Engine facade: render operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"
#include "engine/EngineServices.h"

// The colour is not kept, so each getGlobalColor* getter returns zero afterwards for every
// channel, alpha included.
void Engine::setGlobalColor(float r, float g, float b, float a) {
}

void Engine::setGlobalColorR(float r) {
}

void Engine::setGlobalColorG(float g) {
}

void Engine::setGlobalColorB(float b) {
}

void Engine::setGlobalColorA(float a) {
}

float Engine::getGlobalColorR() {
    return 0;
}

float Engine::getGlobalColorG() {
    return 0;
}

float Engine::getGlobalColorB() {
    return 0;
}

float Engine::getGlobalColorA() {
    return 0;
}

// Accepts any index without a range check and stores nothing.
void Engine::setSpecularRamp(int index, float r, float g, float b) {
}

void Engine::selectRasterRoutines(int set) {
}

// Answers mode zero whatever selectRasterRoutines last received, because that call records
// nothing.
int Engine::getRenderMode() {
    return 0;
}

void Engine::setGradientStart(float r, float g, float b, float a) {
}

void Engine::setGradientEnd(float r, float g, float b, float a) {
}

// The quality is dropped, so getDisplayQuality keeps answering zero.
void Engine::setDisplayQuality(int quality) {
}

int Engine::getDisplayQuality() {
    return 0;
}

// Leaves the destination unchanged for any source, null or not.
void Engine::composite(Image* destination, Image* source) {
}

void Engine::reserved376(int a) {
}
// Registers no routines, so freeRasterRoutines below has nothing of its own to undo.
void EngineServices::registerRasterRoutines(Engine& engine) {}

void EngineServices::freeRasterRoutines(Engine& engine) {}

// Draws nothing into the frame buffer during the frame.
void Engine::drawDrawList() {}
