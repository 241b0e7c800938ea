// Engine facade: music operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"

void Engine::musicPlay(Music* music) {
}

void Engine::musicStop() {
}

void Engine::musicPause() {
}

void Engine::musicUnpause() {
}

void Engine::musicShuffle() {
}

void Engine::musicSetMasterVolume(float volume) { musicVolume_ = volume; }

float Engine::musicGetMasterVolume() { return musicVolume_; }

bool Engine::musicIsAvailable() {
    return false;
}

Music* Engine::musicGetCurrent() {
    return nullptr;
}

void Engine::musicSetLooping(Music* music, bool looping) {
}

bool Engine::musicGetLooping(Music* music) {
    return false;
}
bool EngineServices::createMusicDevice(Engine& engine) {
    return true;
}

void EngineServices::destroyMusicDevice(Engine& engine) {}

void Engine::pollMusic() {}
