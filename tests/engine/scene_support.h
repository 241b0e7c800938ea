// A small engine for scene and rasteriser tests: an in-memory frame buffer of a few pixels, the
// routine table, a start-up root, and resources read from the test inputs folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/facade/EngineServices.h"
#include "engine/raster/Raster.h"
#include "engine/scene/Shape.h"
#include "platform/Backends.h"
#include "platform/MessageBox.h"

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startBackend("headless");
        platform::setMessageBoxHook([this](const char* text, const char*, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        setEngine(&e);
        e.state().files_.packs.mount(PELMO_TEST_INPUTS);
        setDisplay(8, 8);
        e.services().registerRasterRoutines(e);
        e.state().startupRoot_ = e.services().createRootShape(e);
        e.state().currentRoot_ = e.state().startupRoot_;
    }
    void TearDown() override {
        e.services().destroyNodes(e);
        e.services().freeRasterRoutines(e);
        e.state().files_.packs.unmountAll();
        std::free(e.state().frameBuffer_);
        e.state().frameBuffer_ = nullptr;
        setEngine(nullptr);
        platform::setMessageBoxHook(nullptr);
        platform::stopBackend();
    }

    void setDisplay(int w, int h) {
        std::free(e.state().frameBuffer_);
        e.state().displayWidth_ = w;
        e.state().displayHeight_ = h;
        e.state().frameBuffer_ = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(w) * h, 4));
    }
    // Draws into the frame as code other than the scene's would: through the buffer it asks for.
    void fill(uint32_t colour) {
        uint32_t* frame = e.getFrameBuffer();
        for (int i = 0; i < e.state().displayWidth_ * e.state().displayHeight_; ++i) frame[i] = colour;
    }
    uint32_t px(int x, int y) const { return e.state().frameBuffer_[y * e.state().displayWidth_ + x]; }

    Engine e;
    std::vector<std::string> boxes;
};

// A scene test whose engine reports to `listener` from set-up to tear-down.
template <class Listener>
class ListeningSceneTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        e.setListener(&listener);
    }
    void TearDown() override {
        e.setListener(nullptr);
        SceneTest::TearDown();
    }

    Listener listener;
};

// Bytes in memory order: blue, green, red, alpha.
constexpr uint32_t bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return b | (g << 8) | (r << 16) | (a << 24); }
