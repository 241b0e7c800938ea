// Engine facade: console operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"

void Engine::consolePrint(const FixedString& line) {
}
void EngineServices::createConsole(Engine& engine) {}

void Engine::drawStatsOverlay() {}
