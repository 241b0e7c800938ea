// Start-up and shutdown: the order of the services, the default settings, the missing-audio
// message and the volumes written back at exit.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine_spine_helpers.h"
#include "platform/Backends.h"
#include "platform/MessageBox.h"
#include "platform/process/StopSignals.h"
#include "platform/Window.h"

namespace {

class StartupShutdown : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startBackend("headless");
        platform::setClockSource(&clock_);
        setEngine(&engine_);
        auto services = std::make_unique<RecordingServices>(&log_);
        services_ = services.get();
        engine_.setServices(std::move(services));
        platform::setMessageBoxHook([this](const char* text, const char* caption, UINT) {
            boxes_.push_back(std::string(caption) + "|" + text);
            return IDOK;
        });
    }
    void TearDown() override {
        platform::setMessageBoxHook(nullptr);
        setEngine(nullptr);
        platform::setClockSource(nullptr);
        platform::stopBackend();
    }

    platform::ManualClock clock_;
    Engine engine_;
    std::vector<std::string> log_;
    std::vector<std::string> boxes_;
    RecordingServices* services_ = nullptr;
};

TEST_F(StartupShutdown, ServicesComeAndGoInTheirFixedOrder) {
    engine_.startup();
    const std::vector<std::string> up = {
        "deleteLog",          "screenSaverActive",      "mountPacks",        "readSettingsFiles",
        "createWindow",       "createRootShape",        "createSoundDevice", "createMusicDevice",
        "registerRasterRoutines", "buildResourcePaths", "createLoadWindow",  "createConsole",
    };
    EXPECT_EQ(log_, up);
    EXPECT_TRUE(boxes_.empty());
    log_.clear();
    engine_.shutdown();
    // The window first, the player's answer to the way out; then the settings, before the teardown
    // of devices and packs, any of which may be slow or fail while a stop signal ends the run.
    const std::vector<std::string> down = {
        "destroyLoadWindow",  "releaseVideo",       "destroyWindow", "writeUserSettings", "destroyNodes",
        "destroySoundDevice", "destroyMusicDevice", "unmountPacks",  "screenSaverOn",     "freeRasterRoutines",
    };
    EXPECT_EQ(log_, down);
}

// Leaving full screen before the window is destroyed waits on the window manager to resize a
// window that is about to go, and shows it at its own size for a moment.
TEST_F(StartupShutdown, AFullScreenWindowIsDestroyedAsItStands) {
    engine_.startup();
    ASSERT_TRUE(IsWindowFullscreen(engine_.getWindowHandle()));
    engine_.shutdown();
    EXPECT_TRUE(services_->fullscreenWhenDestroyed);
}

TEST_F(StartupShutdown, DefaultsStandWithoutSettingsFiles) {
    engine_.startup();
    EXPECT_EQ(engine_.getFramerate(), 25);
    EXPECT_EQ(engine_.getVarInt("displayWidth"), 640);
    EXPECT_EQ(engine_.getVarInt("displayHeight"), 480);
    EXPECT_EQ(engine_.getVarInt("windowFrame"), 2);
    EXPECT_TRUE(engine_.getVarBool("fullscreen"));
    EXPECT_NEAR(engine_.getVarFloat("musicVolume"), 0.3f, 1e-6f);
    RECT rc{};
    ASSERT_TRUE(GetClientRect(engine_.getWindowHandle(), &rc));
    EXPECT_EQ(rc.right - rc.left, 640);
    EXPECT_EQ(rc.bottom - rc.top, 480);
    EXPECT_STREQ(GetWindowText(engine_.getWindowHandle()), "Pelmo Glorpers ");
    engine_.shutdown();
}

TEST_F(StartupShutdown, MissingAudioIsReportedOnceAndTheRunGoesOn) {
    services_->soundOk = false;
    engine_.startup();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "DirectX error|DirectX unavailable.  Falling back on basic audio/video functionality.");
    EXPECT_NE(engine_.getWindowHandle(), nullptr);
    engine_.shutdown();
}

TEST_F(StartupShutdown, ShutdownStoresTheVolumesInForceAtExit) {
    engine_.startup();
    engine_.soundSetMasterVolume(0.25f);
    engine_.shutdown();
    EXPECT_NEAR(services_->savedSoundVolume, 0.25f, 1e-6f);
}

TEST_F(StartupShutdown, SleepSleepsItsLengthHeldToTheTimer) {
    const struct {
        const char* name;
        float seconds;
        uint64_t sleptMs;
    } cases[] = {
        {"a quarter second", 0.25f, 250},
        {"a minute", 60.0f, 60000},
        {"nothing", 0.0f, 0},
        {"negative", -5.0f, 0},
        {"not a number", std::nanf(""), 0},
    };
    for (const auto& c : cases) {
        clock_.slept = 0;
        engine_.sleep(c.seconds);
        EXPECT_EQ(clock_.slept, c.sleptMs) << c.name;
    }
}

// Each test case runs in a process of its own, so the signal stays with this case.
TEST_F(StartupShutdown, AStopSignalCutsASleepShort) {
    platform::catchStopSignals();
    std::raise(SIGTERM);
    clock_.slept = 0;
    engine_.sleep(60.0f);
    EXPECT_LE(clock_.slept, 50u);
    platform::releaseStopSignals();
}

}  // namespace
