// Opening and closing the audio device.
#include "engine/sound/SoundDevice.h"

#include "engine/base/Reports.h"
#include "platform/audio/AudioBackend.h"

SoundDevice::~SoundDevice() { destroy(); }

// Any open output is closed first, so a second create replaces the device. output_ is set only
// after open succeeds, and isOpen and mixer() test exactly that.
bool SoundDevice::create(platform::AudioBackend* output) {
    destroy();
    if (!output) {
        debugPrint("Sound: no audio output");
        return false;
    }
    mixer_ = std::make_unique<platform::Mixer>(kOutputRate);
    if (!output->open(*mixer_)) {
        debugPrint("Sound: the audio device did not open");
        // A refused open leaves no mixer and no output, the same state destroy leaves.
        mixer_.reset();
        return false;
    }
    output_ = output;
    return true;
}

void SoundDevice::destroy() {
    // The output stops pulling before the mixer goes.
    if (output_) output_->close();
    output_ = nullptr;
    mixer_.reset();
}

void SoundDevice::reportBeforeExit() const {
    if (output_) output_->reportBeforeExit();
}
