// FluidSynth as the game's MIDI synthesiser, with the source of its function table open to tests.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/fluid/FluidApi.h"

namespace platform {

// A synthesiser at `sampleRate` whose library is bound from `source` on the thread that loads the
// instrument bank, so neither holds up the game's start; null at once when the bank's file is
// missing or is no SoundFont.
std::unique_ptr<MidiSynth> createFluidSynthFrom(uint32_t sampleRate, FluidApiSource source);

}  // namespace platform
