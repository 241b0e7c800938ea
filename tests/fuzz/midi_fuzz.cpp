// The MIDI length reader on arbitrary bytes: it must refuse or measure without leaving the data.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/music/MidiLength.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    double seconds = -1.0;
    const bool ok = midiLengthSeconds(data, size, &seconds);
    if (!ok && seconds != 0.0) __builtin_trap();
    if (ok && !(seconds >= 0.0 && std::isfinite(seconds))) __builtin_trap();
    return 0;
}
