// The real services behind start-up and shutdown that belong to the facade itself: the log file,
// the screen saver and the game window.
#include "engine/facade/EngineServices.h"

#include <cstdio>
#include <memory>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "platform/Window.h"
#include "platform/process/TraceMarks.h"

void EngineServices::deleteLog() { std::remove("log.txt"); }

namespace {

// The real services, less the teardown the process's end does by itself: the sound and music
// devices' stops (joining their threads), the loading window, the packs' mappings and the raster
// routines (the packs' record of passed checks is still written); on a busy machine they cost a tenth of the half second a close or a stop signal must
// be answered in. Kept: the settings (written first), the video mode and the window, which the
// desktop must get back as they were. The nodes are destroyed only where the leak check would
// take those still listed for lost.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define PELMO_LEAK_CHECKED 1
#endif
#endif
struct EndingServices : EngineServices {
#ifndef PELMO_LEAK_CHECKED
    void destroyNodes(Engine&) override {}
#endif
    void destroyLoadWindow(Engine&) override {}
    void destroySoundDevice(Engine& engine) override { engine.state().soundDevice_.reportBeforeExit(); }
    void destroyMusicDevice(Engine&) override {}
    // The mappings go with the process, but the record of the checks this run passed does not:
    // without it the next start checks every entry again.
    void unmountPacks(Engine& engine) override { engine.state().files_.packs.saveCheckRecord(); }
    void freeRasterRoutines(Engine&) override {}
};

}  // namespace

void Engine::leaveTeardownToProcessEnd() { setServices(std::make_unique<EndingServices>()); }

void Engine::exitStage(const char* stage) { platform::traceMark(stage); }

// The screen saver is left as the desktop has it; the engine only restores what it found.
bool EngineServices::screenSaverActive() { return false; }
void EngineServices::setScreenSaverActive(bool active) {}

HWND EngineServices::createWindow(Engine& engine, int windowFrame) {
    platform::WindowDesc desc;
    char title[128];
    std::snprintf(title, sizeof title, "%s ", Engine::kTitle);
    desc.title = title;
    desc.clientWidth = engine.state().displayWidth_ > 0 ? engine.state().displayWidth_ : 640;
    desc.clientHeight = engine.state().displayHeight_ > 0 ? engine.state().displayHeight_ : 480;
    desc.proc = &Engine::wndProc;
    desc.classStyle = CS_DBLCLKS;
    desc.frameStyle = windowFrame;
    return CreateGameWindow(desc);
}

void EngineServices::destroyWindow(Engine& engine, HWND hwnd) {
    if (hwnd) DestroyWindow(hwnd);
}
