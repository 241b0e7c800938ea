// The installed audio output and the synthesiser factory.
#include "platform/audio/AudioBackend.h"

namespace platform {
namespace {

struct AudioSlots {
    std::unique_ptr<AudioBackend> backend;
    MidiSynthFactory synthFactory = nullptr;
};

// Built on first call as a function-local static, so the slots exist before any caller at start-up
// uses them.
AudioSlots& slots() {
    static AudioSlots s;
    return s;
}

}  // namespace

// Assigning to the owning pointer destroys any backend installed before.
void setAudioBackend(std::unique_ptr<AudioBackend> backend) { slots().backend = std::move(backend); }

AudioBackend* currentAudioBackend() { return slots().backend.get(); }

void setMidiSynthFactory(MidiSynthFactory factory) { slots().synthFactory = factory; }

std::unique_ptr<MidiSynth> createMidiSynth(uint32_t sampleRate) {
    MidiSynthFactory f = slots().synthFactory;
    // With no factory installed, the answer is null, as for a synthesiser that cannot start.
    return f ? f(sampleRate) : nullptr;
}

}  // namespace platform
