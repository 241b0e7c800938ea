// Engine facade: songs, the music device and its per-frame poll. With a synthesiser the end of a
// song arrives from the poll; without one a worker thread times the song and posts its end.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"
#include "engine/base/Reports.h"
#include "engine/facade/EngineObjects.h"
#include "engine/scene/ResourceOps.h"
#include "engine/files/SceneFiles.h"
#include "engine/music/MidiLength.h"
#include "engine/music/Music.h"
#include "platform/Random.h"

namespace {

bool synthReady(Engine& e) { return e.directXAvailable_ && e.musicDevice_.hasSynth(); }

// The song's playing time for the worker; negative (no end) when the file cannot be read.
double songSeconds(Engine& e, Music& music) {
    std::vector<uint8_t> bytes;
    const std::vector<uint8_t>* data = &music.data();
    if (data->empty()) {
        std::string path;
        if (!readTypedResource(&e.files_, e.shortName(), ResourceKind::Music, music.alias(), bytes, path)) return -1.0;
        data = &bytes;
    }
    double seconds = 0.0;
    return midiLengthSeconds(data->data(), data->size(), &seconds) ? seconds : -1.0;
}

}  // namespace

Music* Engine::createMusic() {
    Music* music = new Music(&sceneHost());
    music->setName("music");
    enlist(*this, music, &scene_.music, false);
    return music;
}

Music* Engine::loadMusic(const FixedString& name) {
    FixedString n = name;
    const char* narrow = n.toNarrow();
    Music* music = new Music(&sceneHost());
    char path[600];
    files_.paths.make(ResourceKind::Music, narrow, path, sizeof path);
    music->setPathAndAlias(path, narrow);
    if (directXAvailable_) {
        std::vector<uint8_t> bytes;
        std::string key;
        if (readTypedResource(&files_, shortName(), ResourceKind::Music, narrow, bytes, key))
            music->setData(std::move(bytes));
        else
            debugPrint("Unable to open music %s", key.c_str());
    }
    music->setName(narrow);
    enlist(*this, music, &scene_.music, false);
    pumpLoadWindow();
    return music;
}

void Engine::releaseMusic(Music* music) {
    if (!music || !allNodes_.contains(music)) return;
    // Nothing may keep playing or pointing at a song that is about to go.
    if (musicDevice_.current() == music) musicStop();
    musicDevice_.forget(*music);
    releaseResource(*this, music, scene_.music);
}

void Engine::musicPlay(Music* music) {
    if (!music) return;
    if (synthReady(*this))
        musicDevice_.playOnSynth(*music);
    else
        musicDevice_.playOnWorker(*music, songSeconds(*this, *music), window_);
    musicSetMasterVolume(musicGetMasterVolume());
}

void Engine::musicStop() {
    if (Music* current = musicDevice_.current()) musicDevice_.stop(*current);
}

void Engine::musicPause() {}

void Engine::musicUnpause() {}

void Engine::musicShuffle() {
    Music* previous = musicDevice_.current();
    musicStop();
    const int32_t count = scene_.music.count();
    if (count == 0) return;
    // With one song there is nothing else to pick: it plays again.
    if (count == 1) {
        musicPlay(scene_.music.get<Music>(0));
        return;
    }
    int32_t r;
    do {
        r = platform::nextRandom() % count;
    } while (scene_.music.get<Music>(r) == previous);
    musicPlay(scene_.music.get<Music>(r));
}

void Engine::musicSetMasterVolume(float volume) {
    musicDevice_.applyLevel(MusicDevice::levelFor(volume));
    musicVolume_ = volume;
}

float Engine::musicGetMasterVolume() { return musicVolume_; }

bool Engine::musicIsAvailable() { return directXAvailable_; }

Music* Engine::musicGetCurrent() { return musicDevice_.current(); }

void Engine::musicSetLooping(Music* music, bool looping) {
    if (music) music->setLooping(looping);
}

bool Engine::musicGetLooping(Music* music) { return music && music->looping(); }

bool EngineServices::createMusicDevice(Engine& engine) {
    if (!engine.musicDevice_.create(engine.soundDevice_.mixer())) return false;
    engine.musicSetMasterVolume(engine.musicVolume_);
    return true;
}

void EngineServices::destroyMusicDevice(Engine& engine) { engine.musicDevice_.destroy(); }

void Engine::pollMusic() {
    if (!musicDevice_.hasSynth()) return;
    while (musicDevice_.takeEndNotice()) {
        Music* current = musicDevice_.current();
        if (!current) continue;
        listener_->onMusicFinished(current);
        // Read again: the listener may have stopped or changed the song.
        Music* after = musicDevice_.current();
        if (after && after->looping()) musicPlay(after);
    }
}
