// The engine's audio device: the mixer and the audio output that pulls it. Sounds and the music
// synthesiser play into its mixer.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/Mixer.h"

namespace platform {
class AudioBackend;
}

class SoundDevice {
public:
    static constexpr uint32_t kOutputRate = 44100;

    SoundDevice() = default;
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Opens `output` on a new mixer; false (and closed) when there is no output or it refuses.
    bool create(platform::AudioBackend* output);
    void destroy();
    // For a process that ends without destroy(): the output says how it fared.
    void reportBeforeExit() const;
    bool isOpen() const { return output_ != nullptr; }
    // The mixer while the device is open, else null.
    platform::Mixer* mixer() const { return isOpen() ? mixer_.get() : nullptr; }

private:
    std::unique_ptr<platform::Mixer> mixer_;
    platform::AudioBackend* output_ = nullptr;
};
