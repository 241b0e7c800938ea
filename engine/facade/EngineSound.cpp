// Engine facade: sounds and the audio device. The device's mixer does the playing; the facade
// checks availability and hands each sound the master volume.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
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
bool soundReady(const Engine& e) { return e.state().directXAvailable_ && e.state().soundDevice_.isOpen(); }

}  // namespace

// Makes a sound with no samples loaded, named "sound", and enlists it in the scene's sound list
// just as a loaded sound is enlisted.
Sound* Engine::createSound() {
    Sound* sound = new Sound(&sceneHost());
    sound->setName("sound");
    enlist(*this, sound, &state_->scene_.sounds, false);
    return sound;
}

// Always returns a new, enlisted sound named after the narrow form of the given name. Without a
// device, on a failed read or on a refused WAV it simply holds no samples. The loading window is
// pumped after every call, whether or not the load succeeded.
Sound* Engine::loadSound(const FixedString& name) {
    FixedString n = name;
    const char* narrow = n.toNarrow();
    Sound* sound = new Sound(&sceneHost());
    if (soundReady(*this)) {
        std::vector<uint8_t> bytes;
        std::string path;
        std::string why;
        // The path is filled by the read and used in both failure messages below.
        if (!readTypedResource(&state_->files_, shortName(), ResourceKind::Sound, narrow, bytes, path)) {
            // A read cut short by a stop signal is no missing file.
            if (!resourceReadsCancelled()) debugPrint("Unable to open sound %s", path.c_str());
        } else if (auto samples = readWav(bytes.data(), bytes.size(), nullptr, &why)) {
            // The samples go to the open device's mixer; this is reached only when soundReady held
            // above.
            sound->load(*state_->soundDevice_.mixer(), std::move(samples));
            // Its own volume starts at 1, set together with the current master volume.
            sound->setVolume(1.0f, state_->soundVolume_);
        } else {
            debugPrint("Sound %s refused: %s", path.c_str(), why.c_str());
        }
    }
    sound->setName(narrow);
    enlist(*this, sound, &state_->scene_.sounds, false);
    pumpLoadWindow();
    return sound;
}

void Engine::releaseSound(Sound* sound) { releaseResource(*this, sound, state_->scene_.sounds); }

// This is silently skipped for a null sound or when the device is not ready. Each play takes the
// master volume as it is at that moment.
void Engine::soundPlayAtPitch(Sound* sound, float pitch) {
    if (sound && soundReady(*this)) sound->play(state_->soundVolume_, pitch);
}

void Engine::soundPlay(Sound* sound) { soundPlayAtPitch(sound, 1.0f); }

void Engine::soundStop(Sound* sound) {
    if (sound && soundReady(*this)) sound->stop();
}

// This checks no device: a sound that was never loaded is expected to report false from its own
// state.
bool Engine::soundIsPlaying(Sound* sound) { return sound && sound->isPlaying(); }

// This is guarded like play, so a volume set while no device is ready is dropped, and
// soundGetVolume keeps returning the earlier value.
void Engine::soundSetVolume(Sound* sound, float volume) {
    if (sound && soundReady(*this)) sound->setVolume(volume, state_->soundVolume_);
}

float Engine::soundGetVolume(Sound* sound) { return sound ? sound->volume() : 0.0f; }

// Frequency and looping are stored even with no device; only a null sound is skipped.
void Engine::soundSetFrequency(Sound* sound, float frequency) {
    if (sound) sound->setFrequency(frequency);
}

float Engine::soundGetFrequency(Sound* sound) { return sound ? sound->frequency() : 0.0f; }

void Engine::soundSetLooping(Sound* sound, bool looping) {
    if (sound) sound->setLooping(looping);
}

bool Engine::soundGetLooping(Sound* sound) { return sound && sound->looping(); }

// Clamps to 0..1; for example 1.5 becomes 1, -0.2 becomes 0 and 0.4 is kept. Only the field
// changes: sounds already playing pick up the new value at their next play or setVolume.
void Engine::soundSetMasterVolume(float volume) {
    // NaN counts as silence.
    state_->soundVolume_ = volume > 1.0f ? 1.0f : (volume >= 0.0f ? volume : 0.0f);
}

float Engine::soundGetMasterVolume() { return state_->soundVolume_; }

// This reports only the availability flag, not whether the device is open, unlike the check that
// guards play, stop and setVolume.
bool Engine::soundIsAvailable() { return state_->directXAvailable_; }

// On a failed create it returns false and leaves the master volume untouched. On success the
// stored volume is passed back through the setter, so it is clamped to 0..1.
bool EngineServices::createSoundDevice(Engine& engine) {
    if (!engine.state().soundDevice_.create(platform::currentAudioBackend())) return false;
    engine.soundSetMasterVolume(engine.state().soundVolume_);
    return true;
}

// The music device detaches from the mixer before the sound device that owns the mixer is
// destroyed.
void EngineServices::destroySoundDevice(Engine& engine) {
    engine.state().musicDevice_.detachMixer();
    engine.state().soundDevice_.destroy();
}
