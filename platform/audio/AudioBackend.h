// The seam between the engine's audio device and a concrete audio output (an SDL audio device, or
// the headless clock that pulls the mixer), and the slot of the MIDI synthesiser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Mixer.h"

namespace platform {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Starts pulling `mixer` as 16-bit stereo at its output rate; false when no device answers.
    // The mixer must outlive the matching close().
    virtual bool open(Mixer& mixer) = 0;
    virtual void close() = 0;

    // The device's requests for frames since open, and those the mix made ahead could not fill
    // whole (the device then played silence for the rest).
    struct DeviceCounts {
        uint64_t requests = 0;
        uint64_t late = 0;
        // Spells the output wrote far ahead while only the stream sounded, and the rewrites of
        // what the server had not yet read that ended them.
        uint64_t deepSpells = 0;
        uint64_t rewrites = 0;
    };
    virtual DeviceCounts deviceCounts() const { return {}; }
    // For a process about to end without closing the device: says how the device fared where a
    // close would have said it.
    virtual void reportBeforeExit() const {}
};

// Installs the running audio output (null clears it). Without one, no audio device opens.
void setAudioBackend(std::unique_ptr<AudioBackend> backend);
AudioBackend* currentAudioBackend();

// A General MIDI synthesiser that renders one song at a time into the mix.
class MidiSynth : public MixerStream {
public:
    // Starts the Standard MIDI File in `data` (copied) from its beginning, replacing any song;
    // false when the synthesiser cannot load the file (its reason in `why` when given), and then
    // no song plays.
    virtual bool play(const uint8_t* data, size_t size, std::string* why) = 0;
    // Silences the song at once.
    virtual void stop() = 0;
    // True once for each song that has played its last event; called on the main thread.
    virtual bool takeEndNotice() = 0;
    // True once the synthesiser has found it cannot run at all (its library, its synthesiser or
    // its instrument bank did not load); it then refuses every song. A synthesiser may start in
    // the background, so this is known for sure only after a play().
    virtual bool startFailed() const = 0;
    // Starts loading what the synthesiser needs (its library and instrument bank) in the
    // background, once; until then nothing is loaded, and a play() starts it and waits.
    // The game asks once its first frame is shown, so the load never competes with start-up.
    virtual void beginLoading() {}
    // On the rendering side, right after a render: true when a song played its last event in it,
    // so a synthesiser rendered ahead can tell the end when that frame is heard.
    virtual bool endedInLastRender() const { return false; }
};

// Makes a synthesiser for the given output rate, or null when none can start (no synthesiser
// installed, no instrument bank).
using MidiSynthFactory = std::unique_ptr<MidiSynth> (*)(uint32_t sampleRate);
void setMidiSynthFactory(MidiSynthFactory factory);
std::unique_ptr<MidiSynth> createMidiSynth(uint32_t sampleRate);

}  // namespace platform
