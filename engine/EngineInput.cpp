// Engine facade: input operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"
#include "platform/Window.h"

void Engine::enableInput() {
}

void Engine::disableInput() {
}

bool Engine::isInputEnabled() {
    return false;
}

void Engine::setMouseX(int x) {
}

void Engine::setMouseY(int y) {
}

int Engine::getMouseX() {
    return 0;
}

int Engine::getMouseY() {
    return 0;
}

void Engine::setCursorHotX(int x) {
}

void Engine::setCursorHotY(int y) {
}

int Engine::getCursorX() {
    return 0;
}

int Engine::getCursorY() {
    return 0;
}

void Engine::setCursor(Sprite* sprite) {
}

Sprite* Engine::getCursor() {
    return nullptr;
}

void Engine::showCursor() {
}

void Engine::hideCursor() {
}

void Engine::captureMouse() {
}

void Engine::releaseMouse() {
}

void Engine::setMouseFlag(bool flag) {
}

bool Engine::isLeftButtonDown() {
    return false;
}

bool Engine::isRightButtonDown() {
    return false;
}

void Engine::placeCursor() {}

void Engine::drawCursor() {
    // No cursor sprite yet: the system cursor stands in.
    while (ShowCursor(true) < 1) {
    }
    while (ShowCursor(false) > 1) {
    }
}
