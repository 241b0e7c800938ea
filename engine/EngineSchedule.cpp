// Engine facade: schedule operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

void Engine::postWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
}

void Engine::postMessage(int id, int param, float delay) {
}

void Engine::cancelScheduled(int id) {
}

void Engine::clearScheduled() {
}

void Engine::runScheduled() {
}

bool Engine::isScheduled(int id) {
    return false;
}

void Engine::sendMessage(int id, int param) {
}

void Engine::deliverDueRecords(double now) {}

void Engine::shiftScheduled(double seconds) {}
