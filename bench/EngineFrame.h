// The engine itself drawing a frame for the frame benchmarks: a headless engine of the asked
// screen size whose scene holds sprites of one 32-bit picture at fixed places; a frame is the
// engine's own clear, scene walk and draw, and present (the headless backend's copy of the frame).
// Presentation is paced on a hand-driven clock, so no frame waits for a display.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "platform/Backends.h"
#include "platform/audio/AudioBackend.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessBackend.h"

struct FramePlace {
    int x, y;
};

class EngineFrame {
public:
    // `picture` is size x size straight-alpha pixels; every sprite shows it with its top-left
    // corner at its place.
    EngineFrame(int width, int height, const std::vector<uint32_t>& picture, int size,
                const std::vector<FramePlace>& places) {
        char scratch[] = "/tmp/pelmo_frame_bench_XXXXXX";
        if (!mkdtemp(scratch) || !getcwd(previous_, sizeof previous_) || chdir(scratch) != 0) return;
        folder_ = scratch;
        if (std::FILE* f = std::fopen("user.cfg", "w")) {
            std::fprintf(f, "displayWidth=%d\ndisplayHeight=%d\nquality=2\n", width, height);
            std::fclose(f);
        }
        setenv("PELMO_AUDIO", "headless", 1);
        platform::startBackend("headless");
        // No instrument bank: its megabytes of samples would load on a thread while the first
        // frames are timed, once for every run of every size. The frame never plays a song.
        platform::setMidiSynthFactory(nullptr);
        platform::setClockSource(&clock_);
        engine_ = std::make_unique<Engine>();
        setEngine(engine_.get());
        engine_->startup();
        Engine& e = *engine_;
        Image* image = e.createImage();
        e.imageSetSize(image, size, size);
        std::memcpy(e.imageGetPixels(image), picture.data(), picture.size() * 4);
        for (const FramePlace& p : places) {
            Sprite* s = e.createSprite();
            e.spriteAddFrame(s, image);
            e.shapeSetPosX(s, static_cast<float>(p.x));
            e.shapeSetPosY(s, static_cast<float>(p.y));
        }
        ready_ = e.getDisplayWidth() == width && e.getDisplayHeight() == height;
        // One frame before any timing, as every peer draws one before its check: the buffers'
        // pages are touched here, not in the first timed frame.
        if (ready_) draw();
    }

    ~EngineFrame() {
        if (engine_) {
            engine_->shutdown();
            engine_.reset();
            setEngine(nullptr);
            platform::setClockSource(nullptr);
            platform::stopBackend();
        }
        if (previous_[0] && chdir(previous_) != 0) std::perror("chdir");
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }

    bool ready() const { return ready_; }

    // One frame as the run loop draws it: update, clear, transform walk, draw list, present.
    void draw() {
        Engine& e = *engine_;
        e.update();
        e.clearScreen(0.0f, 0.0f, 0.0f);
        e.concatenate();
        e.render();
    }

    // The frame the backend was last handed.
    const std::vector<uint32_t>& presented() const { return platform::headlessBackend()->lastFrame; }

private:
    platform::ManualClock clock_;
    std::unique_ptr<Engine> engine_;
    std::string folder_;
    char previous_[4096] = {};
    bool ready_ = false;
};
