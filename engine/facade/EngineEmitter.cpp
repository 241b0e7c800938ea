// Engine facade: emitter operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

void Engine::emitterSetRate(Emitter* emitter, float rate) {
}

float Engine::emitterGetRate(Emitter* emitter) {
    return 0;
}

void Engine::emitterSetActive(Emitter* emitter, bool active) {
}

bool Engine::emitterIsActive(Emitter* emitter) {
    return false;
}

void Engine::emitterEmit(Emitter* emitter, int count) {
}

void Engine::emitterSetTexture(Emitter* emitter, Sprite* texture) {
}

Sprite* Engine::emitterGetTexture(Emitter* emitter) {
    return nullptr;
}

void Engine::emitterSetDirX(Emitter* emitter, float x) {
}

void Engine::emitterSetDirY(Emitter* emitter, float y) {
}

void Engine::emitterSetDirZ(Emitter* emitter, float z) {
}

float Engine::emitterGetDirX(Emitter* emitter) {
    return 0;
}

float Engine::emitterGetDirY(Emitter* emitter) {
    return 0;
}

float Engine::emitterGetDirZ(Emitter* emitter) {
    return 0;
}

void Engine::emitterSetFlags(Emitter* emitter, int flags) {
}

void Engine::emitterClearFlags(Emitter* emitter, int flags) {
}

int Engine::emitterGetFlags(Emitter* emitter) {
    return 0;
}

void Engine::emitterSetSpread(Emitter* emitter, float spread) {
}

float Engine::emitterGetSpread(Emitter* emitter) {
    return 0;
}
