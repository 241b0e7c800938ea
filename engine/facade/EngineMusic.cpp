// Engine facade: songs, the music device and its per-frame poll. With a synthesiser the end of a
// song arrives from the poll; without one a worker thread times the song and posts its end.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/facade/EngineServices.h"
#include "engine/base/Reports.h"
#include "engine/facade/EngineObjects.h"
#include "engine/scene/ResourceOps.h"
#include "engine/files/SceneFiles.h"
#include "engine/music/MidiLength.h"
#include "engine/music/Music.h"
#include "platform/Random.h"

namespace {

bool synthReady(Engine& e) { return e.state().directXAvailable_ && e.state().musicDevice_.hasSynth(); }

// The song's playing time for the worker; negative (no end) when the file cannot be read.
double songSeconds(Engine& e, Music& music) {
    std::vector<uint8_t> bytes;
    const std::vector<uint8_t>* data = &music.data();
    if (data->empty()) {
        std::string path;
        if (!readTypedResource(&e.state().files_, e.shortName(), ResourceKind::Music, music.alias(), bytes, path)) return -1.0;
        data = &bytes;
    }
    double seconds = 0.0;
    return midiLengthSeconds(data->data(), data->size(), &seconds) ? seconds : -1.0;
}

}  // namespace

Music* Engine::createMusic() {
    Music* music = new Music(&sceneHost());
    music->setName("music");
    enlist(*this, music, &state_->scene_.music, false);
    return music;
}

Music* Engine::loadMusic(const FixedString& name) {
    FixedString n = name;
    const char* narrow = n.toNarrow();
    Music* music = new Music(&sceneHost());
    char path[600];
    state_->files_.paths.make(ResourceKind::Music, narrow, path, sizeof path);
    music->setPathAndAlias(path, narrow);
    if (state_->directXAvailable_) {
        std::vector<uint8_t> bytes;
        std::string key;
        if (readTypedResource(&state_->files_, shortName(), ResourceKind::Music, narrow, bytes, key))
            music->setData(std::move(bytes));
        else if (!resourceReadsCancelled())  // a read cut short by a stop signal is no missing file
            debugPrint("Unable to open music %s", key.c_str());
    }
    music->setName(narrow);
    enlist(*this, music, &state_->scene_.music, false);
    pumpLoadWindow();
    return music;
}

void Engine::releaseMusic(Music* music) {
    if (!music || !state_->allNodes_.contains(music)) return;
    // Nothing may keep playing or pointing at a song that is about to go.
    if (state_->musicDevice_.current() == music) musicStop();
    state_->musicDevice_.forget(*music);
    releaseResource(*this, music, state_->scene_.music);
}

void Engine::musicPlay(Music* music) {
    if (!music) return;
    bool onSynth = false;
    if (synthReady(*this) && !music->synthRefused()) {
        std::string why;
        onSynth = state_->musicDevice_.playOnSynth(*music, &why);
        // Said once: the song is marked, and its later plays go to the engine's clock at once.
        if (!onSynth)
            debugPrint("Music %s cannot be synthesised (%s); it is timed without sound", music->getName(), why.c_str());
    }
    if (!onSynth) state_->musicDevice_.playOnWorker(*music, songSeconds(*this, *music), state_->window_);
    musicSetMasterVolume(musicGetMasterVolume());
}

void Engine::finishSong(Music* current) {
    state_->listener_->onMusicFinished(current);
    // Read again: the listener may have stopped or changed the song. With an audio device a song
    // timed by the engine's clock stands for one the device plays, so it loops as they do.
    Music* after = state_->musicDevice_.current();
    if (state_->directXAvailable_ && after && after->looping()) musicPlay(after);
}

void Engine::musicStop() {
    if (Music* current = state_->musicDevice_.current()) state_->musicDevice_.stop(*current);
}

void Engine::musicPause() {}

void Engine::musicUnpause() {}

void Engine::musicShuffle() {
    Music* previous = state_->musicDevice_.current();
    musicStop();
    const int32_t count = state_->scene_.music.count();
    if (count == 0) return;
    // With one song there is nothing else to pick: it plays again.
    if (count == 1) {
        musicPlay(state_->scene_.music.get<Music>(0));
        return;
    }
    int32_t r;
    do {
        r = platform::nextRandom() % count;
    } while (state_->scene_.music.get<Music>(r) == previous);
    musicPlay(state_->scene_.music.get<Music>(r));
}

void Engine::musicSetMasterVolume(float volume) {
    state_->musicDevice_.applyLevel(MusicDevice::levelFor(volume));
    state_->musicVolume_ = volume;
}

float Engine::musicGetMasterVolume() { return state_->musicVolume_; }

bool Engine::musicIsAvailable() { return state_->directXAvailable_; }

Music* Engine::musicGetCurrent() { return state_->musicDevice_.current(); }

void Engine::musicSetLooping(Music* music, bool looping) {
    if (music) music->setLooping(looping);
}

bool Engine::musicGetLooping(Music* music) { return music && music->looping(); }

bool EngineServices::createMusicDevice(Engine& engine) {
    if (!engine.state().musicDevice_.create(engine.state().soundDevice_.mixer())) return false;
    engine.musicSetMasterVolume(engine.state().musicVolume_);
    return true;
}

void EngineServices::destroyMusicDevice(Engine& engine) { engine.state().musicDevice_.destroy(); }

void Engine::pollMusic() {
    if (!state_->musicDevice_.hasSynth()) return;
    while (state_->musicDevice_.takeEndNotice()) {
        Music* current = state_->musicDevice_.current();
        if (current) finishSong(current);
    }
}
