// Engine facade: anim operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

void Engine::animSetLooping(Anim* anim, bool looping) {
}

bool Engine::animGetLooping(Anim* anim) {
    return false;
}

void Engine::animSetScale(Anim* anim, float scale) {
}

float Engine::animGetScale(Anim* anim) {
    return 0;
}

void Engine::animStopAll() {
}

void Engine::advanceAnimations() {}

void Engine::reportAnimEvents() {}
