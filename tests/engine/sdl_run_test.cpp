// The real engine on SDL's dummy video driver with its real services: it starts, makes its
// window, runs frames, stops on the window's close message and shuts down (leaks show under ASan).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "platform/Backends.h"
#include "platform/Window.h"

namespace {

struct ClosingListener : ScreenListener {
    void onFrameDrawn() override {
        if (++passes == 3) PostMessage(getEngine()->getWindowHandle(), WM_CLOSE, 0, 0);
    }
    void onQuit() override { ++quits; }
    int passes = 0;
    int quits = 0;
};

TEST(SdlDummyRun, StartsRunsClosesAndShutsDown) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(platform::startBackend("sdl"));
    {
        Engine engine;
        setEngine(&engine);
        engine.startup();
        ASSERT_NE(engine.getWindowHandle(), nullptr);
        ClosingListener l;
        engine.setListener(&l);
        engine.showWindow();
        engine.run();
        EXPECT_EQ(l.passes, 3);
        EXPECT_EQ(l.quits, 1);
        EXPECT_FALSE(engine.isRunning());
        engine.shutdown();
        EXPECT_EQ(engine.getWindowHandle(), nullptr);
        setEngine(nullptr);
    }
    platform::stopBackend();
}

}  // namespace
