// The engine's music device: the MIDI synthesiser on the audio device's mixer, the current song,
// and the fallback worker thread that stands in for a song when no synthesiser plays it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/Win32.h"

class Music;

namespace platform {
class Mixer;
class MidiSynth;
}

class MusicDevice {
public:
    MusicDevice();
    ~MusicDevice();
    MusicDevice(const MusicDevice&) = delete;
    MusicDevice& operator=(const MusicDevice&) = delete;

    // False without a mixer (no audio device). A synthesiser that cannot start leaves songs to
    // the fallback worker; the device still counts as created.
    bool create(platform::Mixer* mixer);
    // Lets go of the mixer before the audio device closes it.
    void detachMixer();
    void destroy();
    bool hasSynth() const { return synth_ != nullptr; }
    // Lets the synthesiser load its library and bank in the background (once; later calls cost a
    // check). Until then it loads nothing unless a song is played.
    void beginSynthLoading();

    // Level in hundredths of a decibel for a music volume: trunc((v - 1) x 3000), below -2900
    // silent (-10000).
    static int32_t levelFor(float volume);
    void applyLevel(int32_t level);
    int32_t level() const { return level_; }

    Music* current() const { return current_.load(); }
    void setCurrent(Music* music) { current_.store(music); }

    // Starts the song's bytes on the synthesiser, where it becomes current. False when the
    // synthesiser refuses the song (its reason in `why`): the song is then marked refused, and
    // nothing is current or playing. A synthesiser found unable to start is dropped then.
    bool playOnSynth(Music& music, std::string* why);
    // Stops any earlier worker, then starts one for the song: after `seconds` (never when
    // negative) it posts the end of the song to `window`, then waits for the stop.
    void playOnWorker(Music& music, double seconds, HWND window);
    // Stops the song (synthesiser or worker, the worker joined); current := none.
    void stop(Music& music);
    // True once for each song the synthesiser played to its end.
    bool takeEndNotice();
    // A song about to be destroyed: no worker and no current pointer keep it.
    void forget(Music& music);

private:
    void retireWorker();

    platform::Mixer* mixer_ = nullptr;
    std::unique_ptr<platform::MidiSynth> synth_;
    std::atomic<Music*> current_{nullptr};
    std::thread worker_;
    Music* workerMusic_ = nullptr;
    int32_t level_ = 0;
};
