// The real services behind start-up and shutdown that belong to the facade itself: the log file,
// the screen saver and the game window.
#include "engine/facade/EngineServices.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "platform/Window.h"

void EngineServices::deleteLog() { std::remove("log.txt"); }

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
    desc.frameStyle = windowFrame;
    return CreateGameWindow(desc);
}

void EngineServices::destroyWindow(Engine& engine, HWND hwnd) {
    if (hwnd) DestroyWindow(hwnd);
}
