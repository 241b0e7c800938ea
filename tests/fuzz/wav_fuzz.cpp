// The WAV reader on arbitrary bytes, then the samples it gave played through a mixer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sound/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto pcm = readWav(data, size, nullptr, &why);
    if (!pcm) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    if (pcm->channels() != 1 && pcm->channels() != 2) __builtin_trap();
    platform::Mixer mixer(44100);
    platform::Voice* v = mixer.createVoice(pcm);
    mixer.setFrequency(v, pcm->rate());
    mixer.play(v, (size & 1) != 0);
    std::vector<int16_t> out(2 * 256);
    mixer.mix(out.data(), 256);
    return 0;
}
