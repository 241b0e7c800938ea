// Engine facade: node operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"

// Every node reports type zero, whatever the handle, null included.
int Engine::nodeGetType(Resource* node) {
    return 0;
}

// The name is dropped, so nodeGetName returns a default-constructed FixedString.
void Engine::nodeSetName(Resource* node, const FixedString& name) {
}

FixedString Engine::nodeGetName(Resource* node) {
    return FixedString();
}

// The three play calls return zero and start nothing, so nodeIsAnimated below stays false after
// any of them.
int Engine::nodePlayAnimAt(Resource* node, Anim* anim, float rate) {
    return 0;
}

int Engine::nodePlayAnim(Resource* node, Anim* anim) {
    return 0;
}

int Engine::nodePlayAnimAlt(Resource* node, Anim* anim, float rate) {
    return 0;
}

void Engine::nodeStopAnim(Resource* node) {
}

void Engine::nodeStopAnimAlt(Resource* node, Anim* anim) {
}

bool Engine::nodeIsAnimated(Resource* node) {
    return false;
}
