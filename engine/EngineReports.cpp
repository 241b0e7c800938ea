// Engine facade: reports operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"
#include "engine/EngineServices.h"

void Engine::printStats() {
}

void Engine::showLoadWindow() {
}

void Engine::hideLoadWindow() {
}

void Engine::setLoadText(const FixedString& text) {
}

void Engine::setLoadProgress(float progress) {
}
void EngineServices::createLoadWindow(Engine& engine) {}

void EngineServices::destroyLoadWindow(Engine& engine) {}
