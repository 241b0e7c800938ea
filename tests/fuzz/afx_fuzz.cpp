// The ".afx" reader on arbitrary bytes: the motion word gives one of the two flag sets, and an
// emitter stepped far ahead at the rate read always finishes its step.
#include <cstddef>
#include <cstdint>

#include "engine/emitter/Emitter.h"
#include "engine/emitter/EmitterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EmitterFile file;
    parseEmitterFile(data, size, file);
    if (file.flags != 4 && file.flags != 16) __builtin_trap();
    Emitter emitter(nullptr);
    emitter.setRate(file.rate, 0.0);
    emitter.stepAt(1.0e9);
    emitter.stepAt(2.0e9);
    return 0;
}
