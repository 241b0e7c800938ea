// Engine facade: emitter operations, forwarded to the emitter with the engine's time.
#include "engine/Engine.h"
#include "engine/base/Reports.h"
#include "engine/emitter/Emitter.h"
#include "engine/facade/EngineState.h"

void Engine::emitterSetRate(Emitter* emitter, float rate) {
    // Every call here ignores a null emitter, and every getter answers 0, false or null for one. A
    // new rate also takes the engine's current time.
    if (emitter) emitter->setRate(rate, state_->engineTime_);
}

float Engine::emitterGetRate(Emitter* emitter) { return emitter ? emitter->rate() : 0.0f; }

void Engine::emitterSetActive(Emitter* emitter, bool active) {
    if (emitter) emitter->setActive(active);
}

bool Engine::emitterIsActive(Emitter* emitter) { return emitter && emitter->active(); }

void Engine::emitterEmit(Emitter* emitter, int count) {
    // A false answer from emit is reported as the count being more than kMaxParticles; the request
    // is not cut down to fit.
    if (emitter && !emitter->emit(count, state_->engineTime_))
        debugPrint("emitterEmit: %d particles are more than an emitter holds (%d); none are emitted.", count,
                      Emitter::kMaxParticles);
}

void Engine::emitterSetTexture(Emitter* emitter, Sprite* texture) {
    if (emitter) emitter->setTexture(texture);
}

Sprite* Engine::emitterGetTexture(Emitter* emitter) { return emitter ? emitter->texture() : nullptr; }

void Engine::emitterSetDirX(Emitter* emitter, float x) {
    // Axis index 0 is x, 1 is y and 2 is z, here and in the getters.
    if (emitter) emitter->setDirection(0, x);
}

void Engine::emitterSetDirY(Emitter* emitter, float y) {
    if (emitter) emitter->setDirection(1, y);
}

void Engine::emitterSetDirZ(Emitter* emitter, float z) {
    if (emitter) emitter->setDirection(2, z);
}

float Engine::emitterGetDirX(Emitter* emitter) { return emitter ? emitter->direction(0) : 0.0f; }

float Engine::emitterGetDirY(Emitter* emitter) { return emitter ? emitter->direction(1) : 0.0f; }

float Engine::emitterGetDirZ(Emitter* emitter) { return emitter ? emitter->direction(2) : 0.0f; }

void Engine::emitterSetFlags(Emitter* emitter, int flags) {
    // The int is reinterpreted as 32 bits, so -1 sets all of them. emitterGetFlags casts back, so
    // a value with the top bit set reads as negative.
    if (emitter) emitter->setFlags(static_cast<uint32_t>(flags));
}

void Engine::emitterClearFlags(Emitter* emitter, int flags) {
    if (emitter) emitter->clearFlags(static_cast<uint32_t>(flags));
}

int Engine::emitterGetFlags(Emitter* emitter) { return emitter ? static_cast<int>(emitter->flags()) : 0; }

void Engine::emitterSetSpread(Emitter* emitter, float spread) {
    if (emitter) emitter->setSpread(spread);
}

float Engine::emitterGetSpread(Emitter* emitter) { return emitter ? emitter->spread() : 0.0f; }
