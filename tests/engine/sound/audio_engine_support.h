// An engine with the real sound and music devices on an audio output that tests pull by hand,
// files in a scratch data folder, and a listener that records finished songs.
#pragma once

#include <algorithm>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/files_test_support.h"
#include "engine/facade/EngineServices.h"
#include "platform/Backends.h"
#include "platform/MessageBox.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioBackends.h"
#include "platform/audio/DeviceBuffer.h"
#include "platform/audio/MusicAhead.h"
#include "platform/fluid/FluidMidiSynth.h"
#include "platform/audio/audio_fixtures.h"

// Opens at once and never pulls: the test mixes as much as it wants, when it wants.
class ManualAudio : public platform::AudioBackend {
public:
    const char* name() const override { return "manual"; }
    bool open(platform::Mixer& mixer) override {
        mixer_ = &mixer;
        return true;
    }
    void close() override { mixer_ = nullptr; }
    platform::Mixer* mixer() const { return mixer_; }

private:
    platform::Mixer* mixer_ = nullptr;
};

class RefusingAudio : public platform::AudioBackend {
public:
    const char* name() const override { return "refusing"; }
    bool open(platform::Mixer&) override { return false; }
    void close() override {}
};

class SongListener : public ScreenListener {
public:
    void onMusicFinished(Music* music) override { finished.push_back(music); }
    std::vector<Music*> finished;
};

class AudioEngineTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        platform::startBackend("headless");
        platform::setMessageBoxHook([this](const char* text, const char*, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        platform::setMidiSynthFactory(&aheadWithoutItsThread);
        auto output = std::make_unique<ManualAudio>();
        audio = output.get();
        platform::setAudioBackend(std::move(output));
        setEngine(&e);
        e.setListener(&listener);
    }

    // The game's synthesiser rendered ahead, but with no thread of its own: every request renders
    // the song in the mix, as when that thread is starved. These tests pull requests far faster than
    // a device would, and a mix never waits for that thread, so with it the song's progress per
    // request would hang on how the machine schedules it.
    static std::unique_ptr<platform::MidiSynth> aheadWithoutItsThread(uint32_t rate) {
        auto synth = platform::createFluidSynthFrom(rate, &platform::fluidApi);
        if (!synth) return nullptr;
        auto ahead = std::make_unique<platform::MusicAhead>(std::move(synth), platform::deviceBufferFrames(rate),
                                                            static_cast<size_t>(rate) / 2);
        ahead->startManual();
        return ahead;
    }

    // Opens the devices as start-up does; `synth` false leaves music to the fallback worker.
    void openDevices(bool synth = true) {
        if (!synth) platform::setMidiSynthFactory(nullptr);
        e.state().files_.packs.mount("Pelmo");
        e.state().directXAvailable_ = e.services().createSoundDevice(e);
        e.state().directXAvailable_ = e.services().createMusicDevice(e) && e.state().directXAvailable_;
        platform::setMidiSynthFactory(&aheadWithoutItsThread);
    }

    void TearDown() override {
        e.musicStop();
        e.services().destroyNodes(e);
        e.services().destroySoundDevice(e);
        e.services().destroyMusicDevice(e);
        e.state().files_.packs.unmountAll();
        e.setListener(nullptr);
        setEngine(nullptr);
        platform::setMessageBoxHook(nullptr);
        platform::setMidiSynthFactory(&platform::createFluidSynth);
        platform::stopBackend();
        ScratchFolderTest::TearDown();
    }

    // In a sound card's requests (256 frames), as the music rendered ahead is taken.
    std::vector<int16_t> pull(int frames) {
        constexpr int kRequest = 256;
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        for (int done = 0; done < frames; done += kRequest)
            audio->mixer()->mix(out.data() + static_cast<size_t>(done) * 2, std::min(kRequest, frames - done));
        return out;
    }

    Engine e;
    SongListener listener;
    ManualAudio* audio = nullptr;
    std::vector<std::string> boxes;
};
