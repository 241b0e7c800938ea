/*
 * RecordingServices logs each call's name, keeps a value read at the moment of the call, and
 * defers to EngineServices for the real window and video work. HeadlessEngine starts the headless
 * backend and manual clock before it builds and starts the engine, and takes them down in reverse
 * order.
 */
#include "engine_spine_helpers.h"

#include "platform/Backends.h"
#include "platform/Window.h"

void RecordingServices::writeUserSettings(Engine& e) {
    note("writeUserSettings");
    savedSoundVolume = e.getVarFloat("soundVolume");
}

HWND RecordingServices::createWindow(Engine& e, int frame) {
    note("createWindow");
    return EngineServices::createWindow(e, frame);
}

void RecordingServices::destroyWindow(Engine& e, HWND hwnd) {
    note("destroyWindow");
    // Read before the base call runs, while the handle still names a live window.
    fullscreenWhenDestroyed = IsWindowFullscreen(hwnd);
    EngineServices::destroyWindow(e, hwnd);
}

void RecordingServices::releaseVideo(Engine& e) {
    note("releaseVideo");
    EngineServices::releaseVideo(e);
}

HeadlessEngine::HeadlessEngine() {
    platform::startBackend("headless");
    platform::setClockSource(&clock_);
    engine_ = std::make_unique<Engine>();
    setEngine(engine_.get());
    engine_->setServices(std::make_unique<RecordingServices>(&log_));
    engine_->startup();
    // Cleared so that each test sees only the calls made after start-up.
    log_.clear();
}

HeadlessEngine::~HeadlessEngine() {
    engine_->shutdown();
    engine_.reset();
    setEngine(nullptr);
    platform::setClockSource(nullptr);
    platform::stopBackend();
}
