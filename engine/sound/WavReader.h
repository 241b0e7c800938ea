// WAV files: a RIFF chunk walker that finds the WAVE form's "fmt " and "data" chunks and turns
// 8- or 16-bit PCM, mono or stereo, into 16-bit samples for the mixer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Mixer.h"

// The format chunk's fields, in file order.
struct WavFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Reads a whole WAV file. Answers null with the reason in `why` when the file is not a RIFF WAVE
// of uncompressed 8- or 16-bit PCM with one or two channels (a plain format tag 1, or the
// extensible header 0xFFFE whose sub-format is PCM); `format` is filled when found, with the
// tag as the file gives it.
std::shared_ptr<const platform::PcmSamples> readWav(const uint8_t* data, size_t size, WavFormat* format,
                                                    std::string* why);
