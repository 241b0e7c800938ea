// Engine facade: sound operations (neutral answers until their subsystem is in place).
#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"

void Engine::soundPlayAtPitch(Sound* sound, float pitch) {
}

void Engine::soundPlay(Sound* sound) {
}

void Engine::soundStop(Sound* sound) {
}

bool Engine::soundIsPlaying(Sound* sound) {
    return false;
}

void Engine::soundSetVolume(Sound* sound, float volume) {
}

float Engine::soundGetVolume(Sound* sound) {
    return 0;
}

void Engine::soundSetFrequency(Sound* sound, float frequency) {
}

float Engine::soundGetFrequency(Sound* sound) {
    return 0;
}

void Engine::soundSetLooping(Sound* sound, bool looping) {
}

bool Engine::soundGetLooping(Sound* sound) {
    return false;
}

void Engine::soundSetMasterVolume(float volume) {
    soundVolume_ = volume > 1.0f ? 1.0f : (volume < 0.0f ? 0.0f : volume);
}

float Engine::soundGetMasterVolume() { return soundVolume_; }

bool Engine::soundIsAvailable() {
    return false;
}
bool EngineServices::createSoundDevice(Engine& engine) {
    return true;
}

void EngineServices::destroySoundDevice(Engine& engine) {}
