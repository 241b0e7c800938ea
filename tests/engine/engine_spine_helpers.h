// A headless engine for tests: recording services around the real window, a manual clock, and
// start-up and shutdown bracketing each test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/facade/EngineServices.h"
#include "platform/Clock.h"

// Records every service call by name; the window is the real (headless) one.
struct RecordingServices : EngineServices {
    explicit RecordingServices(std::vector<std::string>* log) : log_(log) {}

    void deleteLog() override { note("deleteLog"); }
    bool screenSaverActive() override { note("screenSaverActive"); return true; }
    void setScreenSaverActive(bool active) override { note(active ? "screenSaverOn" : "screenSaverOff"); }
    void mountPacks(Engine&) override { note("mountPacks"); }
    void unmountPacks(Engine&) override { note("unmountPacks"); }
    void readSettingsFiles(Engine&) override { note("readSettingsFiles"); }
    void writeUserSettings(Engine& e) override;
    HWND createWindow(Engine& e, int frame) override;
    void destroyWindow(Engine& e, HWND hwnd) override;
    bool createSoundDevice(Engine&) override { note("createSoundDevice"); return soundOk; }
    bool createMusicDevice(Engine&) override { note("createMusicDevice"); return true; }
    void destroySoundDevice(Engine&) override { note("destroySoundDevice"); }
    void destroyMusicDevice(Engine&) override { note("destroyMusicDevice"); }
    void registerRasterRoutines(Engine&) override { note("registerRasterRoutines"); }
    void freeRasterRoutines(Engine&) override { note("freeRasterRoutines"); }
    void buildResourcePaths(Engine&) override { note("buildResourcePaths"); }
    void releaseVideo(Engine& e) override;
    void createLoadWindow(Engine&) override { note("createLoadWindow"); }
    void destroyLoadWindow(Engine&) override { note("destroyLoadWindow"); }
    void createConsole(Engine&) override { note("createConsole"); }
    void destroyNodes(Engine&) override { note("destroyNodes"); }
    Shape* createRootShape(Engine&) override { note("createRootShape"); return nullptr; }

    void note(const char* what) { log_->push_back(what); }

    bool soundOk = true;
    float savedSoundVolume = -1.0f;
    bool fullscreenWhenDestroyed = false;
    std::vector<std::string>* log_;
};

// Starts the headless backend and a started engine with recording services and a manual clock.
class HeadlessEngine {
public:
    HeadlessEngine();
    ~HeadlessEngine();
    Engine& engine() { return *engine_; }
    platform::ManualClock& clock() { return clock_; }
    std::vector<std::string>& log() { return log_; }

private:
    platform::ManualClock clock_;
    std::vector<std::string> log_;
    std::unique_ptr<Engine> engine_;
};
