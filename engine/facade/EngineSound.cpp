// Engine facade: sounds and the audio device. The device's mixer does the playing; the facade
// checks availability and hands each sound the master volume.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"
#include "engine/base/Reports.h"
#include "engine/facade/EngineObjects.h"
#include "engine/scene/ResourceOps.h"
#include "engine/files/SceneFiles.h"
#include "engine/sound/Sound.h"
#include "engine/sound/WavReader.h"
#include "platform/audio/AudioBackend.h"

namespace {

// Sounds act only while the device is there; without it they are silent, inert objects.
bool soundReady(const Engine& e) { return e.directXAvailable_ && e.soundDevice_.isOpen(); }

}  // namespace

Sound* Engine::createSound() {
    Sound* sound = new Sound(&sceneHost());
    sound->setName("sound");
    enlist(*this, sound, &scene_.sounds, false);
    return sound;
}

Sound* Engine::loadSound(const FixedString& name) {
    FixedString n = name;
    const char* narrow = n.toNarrow();
    Sound* sound = new Sound(&sceneHost());
    if (soundReady(*this)) {
        std::vector<uint8_t> bytes;
        std::string path;
        std::string why;
        if (!readTypedResource(&files_, shortName(), ResourceKind::Sound, narrow, bytes, path)) {
            debugPrint("Unable to open sound %s", path.c_str());
        } else if (auto samples = readWav(bytes.data(), bytes.size(), nullptr, &why)) {
            sound->load(*soundDevice_.mixer(), std::move(samples));
            sound->setVolume(1.0f, soundVolume_);
        } else {
            debugPrint("Sound %s refused: %s", path.c_str(), why.c_str());
        }
    }
    sound->setName(narrow);
    enlist(*this, sound, &scene_.sounds, false);
    pumpLoadWindow();
    return sound;
}

void Engine::releaseSound(Sound* sound) { releaseResource(*this, sound, scene_.sounds); }

void Engine::soundPlayAtPitch(Sound* sound, float pitch) {
    if (sound && soundReady(*this)) sound->play(soundVolume_, pitch);
}

void Engine::soundPlay(Sound* sound) { soundPlayAtPitch(sound, 1.0f); }

void Engine::soundStop(Sound* sound) {
    if (sound && soundReady(*this)) sound->stop();
}

bool Engine::soundIsPlaying(Sound* sound) { return sound && sound->isPlaying(); }

void Engine::soundSetVolume(Sound* sound, float volume) {
    if (sound && soundReady(*this)) sound->setVolume(volume, soundVolume_);
}

float Engine::soundGetVolume(Sound* sound) { return sound ? sound->volume() : 0.0f; }

void Engine::soundSetFrequency(Sound* sound, float frequency) {
    if (sound) sound->setFrequency(frequency);
}

float Engine::soundGetFrequency(Sound* sound) { return sound ? sound->frequency() : 0.0f; }

void Engine::soundSetLooping(Sound* sound, bool looping) {
    if (sound) sound->setLooping(looping);
}

bool Engine::soundGetLooping(Sound* sound) { return sound && sound->looping(); }

void Engine::soundSetMasterVolume(float volume) {
    // NaN counts as silence.
    soundVolume_ = volume > 1.0f ? 1.0f : (volume >= 0.0f ? volume : 0.0f);
}

float Engine::soundGetMasterVolume() { return soundVolume_; }

bool Engine::soundIsAvailable() { return directXAvailable_; }

bool EngineServices::createSoundDevice(Engine& engine) {
    if (!engine.soundDevice_.create(platform::currentAudioBackend())) return false;
    engine.soundSetMasterVolume(engine.soundVolume_);
    return true;
}

void EngineServices::destroySoundDevice(Engine& engine) {
    engine.musicDevice_.detachMixer();
    engine.soundDevice_.destroy();
}
