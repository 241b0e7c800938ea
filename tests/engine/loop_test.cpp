// The main loop on a headless engine: which phase the clock counts, fixed steps, pausing,
// the time operations, and ending the run by stop or by closing the window.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "engine/Engine.h"
#include "anim_support.h"
#include "engine_spine_helpers.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// A listener whose callbacks the test fills in; counts ticks and passes.
struct ScriptedListener : ScreenListener {
    void onFrame() override {
        if (frame) frame();
    }
    void onFrameDrawn() override {
        ++passes;
        if (drawn) drawn();
    }
    void onTick() override {
        ++ticks;
        if (tick) tick();
    }
    void onQuit() override { ++quits; }

    std::function<void()> frame, drawn, tick;
    int passes = 0;
    int ticks = 0;
    int quits = 0;
};

TEST(FixedSteps, StrictlyGreaterThanTheStep) {
    struct Case {
        float accumulated;
        uint32_t framerate;
        int steps;
    } cases[] = {
        {0.0f, 25, 0},
        {1.0f / 25.0f, 25, 0},  // exactly one step length: none runs
        {0.041f, 25, 1},
        {0.1f, 25, 2},
        {1.0f, 25, 24},  // float steps leave just under one step over
        {5.0f, 0, 0},    // framerate 0: infinite step
        {5.0f, static_cast<uint32_t>(-1), 0},  // below 0 must not run billions of steps
        {0.45f, 10, 4},
        // A backlog below whose float resolution a step vanishes: none can run, none is due.
        {1.0e6f, 1000, 0},
        {3.0e4f, 1000000, 0},
    };
    for (const Case& c : cases) {
        float left = -1.0f;
        EXPECT_EQ(Engine::fixedStepsFor(c.accumulated, c.framerate, &left), c.steps)
            << c.accumulated << " at " << c.framerate;
        EXPECT_GE(left, 0.0f);
        if (c.framerate > 0 && static_cast<int32_t>(c.framerate) > 0)
            EXPECT_LE(left, 1.0f / static_cast<float>(c.framerate)) << c.accumulated << " at " << c.framerate;
    }
}

TEST(MainLoop, SetFramerateHoldsTheSettingsRange) {
    const struct {
        int given;
        int held;
    } cases[] = {{2147483647, 1000}, {1001, 1000}, {1000, 1000}, {60, 60}, {0, 0}, {-1, 0}, {-2147483647 - 1, 0}};
    for (const auto& c : cases) {
        HeadlessEngine h;
        DebugLines debug;
        h.engine().setFramerate(c.given);
        EXPECT_EQ(h.engine().getFramerate(), c.held) << c.given;
        EXPECT_EQ(debug.contains("outside 0 to 1000"), c.given != c.held) << c.given;
    }
}

// A stop signal during a long catch-up ends the steps at once, and the run in the next pump.
TEST(MainLoop, AStopSignalEndsALongCatchUp) {
    HeadlessEngine h;
    Engine& e = h.engine();
    e.setFramerate(1000);
    ScriptedListener l;
    e.setListener(&l);
    l.frame = [&] {
        if (l.passes == 0) h.clock().advanceSeconds(1000.0);
    };
    l.tick = [&] {
        if (l.ticks == 10) raise(SIGTERM);
    };
    l.drawn = [&] {
        if (l.passes > 10) e.stop();  // a safety net: the signal must end the run first
    };
    e.run();
    EXPECT_EQ(l.ticks, 10);
    EXPECT_EQ(l.quits, 1);
    EXPECT_LE(l.passes, 2);
}

TEST(MainLoop, OnlyTheDrawingPhaseAdvancesTheClock) {
    HeadlessEngine h;
    Engine& e = h.engine();
    ScriptedListener l;
    e.setListener(&l);
    // Time spent in a tick is update time and must not count; time in onFrame is drawing time.
    // The frame reads the display's time, so no pass is held to the next step.
    l.tick = [&] { h.clock().advanceSeconds(1.0); };
    l.frame = [&] {
        h.clock().advanceSeconds(0.03);
        (void)e.getFrameDelta();
    };
    l.drawn = [&] {
        if (l.passes == 4) e.stop();
    };
    e.run();
    EXPECT_NEAR(e.time(), 4 * 0.03, 1e-6);
    EXPECT_NEAR(e.getFrameDelta(), 0.03f, 1e-6f);
    EXPECT_EQ(l.quits, 1);
    EXPECT_FALSE(e.isRunning());
}

TEST(MainLoop, ALongFrameRunsAllItsStepsInTheNextUpdate) {
    HeadlessEngine h;
    Engine& e = h.engine();
    e.setFramerate(25);
    ScriptedListener l;
    e.setListener(&l);
    int ticksAfterLongFrame = -1;
    l.frame = [&] {
        if (l.passes == 0) h.clock().advanceSeconds(1.0);
    };
    l.drawn = [&] {
        if (l.passes == 2) {
            ticksAfterLongFrame = l.ticks;
            e.stop();
        }
    };
    e.run();
    EXPECT_TRUE(ticksAfterLongFrame == 24 || ticksAfterLongFrame == 25) << ticksAfterLongFrame;
}

TEST(MainLoop, PausedUpdatesRunNoSteps) {
    HeadlessEngine h;
    Engine& e = h.engine();
    ScriptedListener l;
    e.setListener(&l);
    EXPECT_TRUE(e.pause());
    l.frame = [&] { h.clock().advanceSeconds(0.5); };
    l.drawn = [&] {
        if (l.passes == 3) e.stop();
    };
    e.run();
    EXPECT_EQ(l.ticks, 0);
    EXPECT_FALSE(e.isPaused());  // stop clears it
}

TEST(MainLoop, TimeOperationsFollowTheAccumulator) {
    HeadlessEngine h;
    Engine& e = h.engine();
    e.setFramerate(10);
    ScriptedListener l;
    e.setListener(&l);
    // Half a step per pass, read as a frame drawn by it would (no hold to the next step).
    l.frame = [&] {
        h.clock().advanceSeconds(0.05);
        (void)e.getFrameDelta();
    };
    l.drawn = [&] { e.stop(); };
    e.run();
    EXPECT_NEAR(e.getStepTime(), 0.1f, 1e-6f);
    EXPECT_NEAR(e.getStepFraction(), 0.5f, 1e-4f);
    EXPECT_NEAR(e.interpolate(2.0f, 4.0f), 3.0f, 1e-3f);
    EXPECT_NEAR(e.scaleToFrame(2.0f), 1.0f, 1e-3f);
    EXPECT_NEAR(e.getScaledStepTime(2.0f), 0.05f, 1e-6f);
    e.resetTime();
    EXPECT_EQ(e.time(), 0.0);
}

TEST(MainLoop, NegativeFramerateRunsNoSteps) {
    HeadlessEngine h;
    Engine& e = h.engine();
    e.setFramerate(-5);
    ScriptedListener l;
    e.setListener(&l);
    l.frame = [&] { h.clock().advanceSeconds(1.0); };
    l.drawn = [&] {
        if (l.passes == 3) e.stop();
    };
    e.run();
    EXPECT_EQ(l.ticks, 0);
}

TEST(MainLoop, ClosingTheWindowEndsTheRun) {
    HeadlessEngine h;
    Engine& e = h.engine();
    ScriptedListener l;
    e.setListener(&l);
    int presentsAtClose = -1;
    l.drawn = [&] {
        if (l.passes == 2) {
            PostMessage(e.getWindowHandle(), WM_CLOSE, 0, 0);
            presentsAtClose = platform::headlessBackend()->presents;
        }
        if (l.passes > 10) e.stop();  // a safety net: the close must end the run first
    };
    e.run();
    // The close arrives in the third pass's pump and ends the run there: this listener sees two
    // whole passes, and no frame is drawn after the close to keep the window up.
    EXPECT_EQ(l.passes, 2);
    EXPECT_EQ(l.quits, 1);
    EXPECT_EQ(platform::headlessBackend()->presents, presentsAtClose);
}

TEST(MainLoop, AStopSignalInAnyStateEndsTheRunInOrder) {
    const struct {
        const char* name;
        int signal;
        bool duringLoading;  // raised while the loading panel is up, before the loop runs
    } cases[] = {
        {"SIGTERM while loading", SIGTERM, true}, {"SIGINT while loading", SIGINT, true},
        {"SIGHUP while loading", SIGHUP, true},   {"SIGTERM while running", SIGTERM, false},
        {"SIGHUP while running", SIGHUP, false},
    };
    for (const auto& c : cases) {
        HeadlessEngine h;
        Engine& e = h.engine();
        ScriptedListener l;
        e.setListener(&l);
        if (c.duringLoading) {
            e.showLoadWindow();
            raise(c.signal);
            // Loading goes on to its end; the request waits in the queue for the loop.
            e.setLoadProgress(0.5f);
            e.pumpLoadWindow();
            e.hideLoadWindow();
            EXPECT_EQ(l.quits, 0) << c.name;
        }
        l.drawn = [&] {
            if (!c.duringLoading && l.passes == 2) raise(c.signal);
            if (l.passes > 10) e.stop();  // a safety net: the signal must end the run first
        };
        e.run();
        EXPECT_EQ(l.passes, c.duringLoading ? 0 : 2) << c.name;
        EXPECT_EQ(l.quits, 1) << c.name;
        EXPECT_FALSE(e.isRunning()) << c.name;
    }
}

}  // namespace
