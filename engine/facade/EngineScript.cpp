// Engine facade: script operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

bool Engine::executeScript(const FixedString& name) {
    return false;
}

bool Engine::executeCommand(const FixedString& line) {
    return false;
}

void Engine::scheduleCommand(const FixedString& command, float delay) {
}

void Engine::addAlias(const FixedString& name, int id) {
}
