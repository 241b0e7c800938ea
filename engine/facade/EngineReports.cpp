// The engine's report routines (a debug line, an error box, statistics) and the loading window's
// facade operations.
#include <cstdio>

#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/facade/EngineServices.h"
#include "engine/base/Reports.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/process/StopSignals.h"
#include "platform/Window.h"

namespace {

reports::DebugSink g_debugSink = nullptr;

// The engine keeps no allocation count; the statistics line has always shown all bits set.
constexpr unsigned kAllocationCount = 4294967295u;
// Presents of the loading panel a second, at most.
constexpr int64_t kLoadPanelRate = 60;

void toConsole(const char* line) {
    Engine* e = getEngine();
    if (!e) return;
    FixedString text;
    text.setNarrow(line);
    e->consolePrint(text);
}

void toDebugger(const char* line) {
    if (g_debugSink) g_debugSink(line);
}

void toStdout(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

void repaintLoadPanel(EngineState& state) {
    // Every present waits out the rest of its display frame. Repaints come with every resource
    // loaded and every step of text or progress, far more often than a display shows frames:
    // presenting each one held loading to one step a frame (six seconds for the game's first
    // level, a third of a second of start-up). The panel is presented when it is first shown and
    // then only once a frame's time has passed since its last present ended, so no present waits;
    // the panel itself is redrawn at every step, and the next present shows the latest.
    platform::ClockSource& clock = platform::clock();
    const int64_t frame = clock.frequency() / kLoadPanelRate;
    int64_t& last = state.loadPanelPresentedAt_;
    const bool due = last == EngineState::kLoadPanelNotPresented || clock.counter() - last >= frame;
    state.loadWindow_.paint(state.frameBuffer_, due);
    if (!due) return;
    // The window shows the panel over the frame: the next frame is shown whole.
    state.shownKnown_ = false;
    last = clock.counter();
}

}  // namespace

namespace reports {

void setDebugSink(DebugSink sink) { g_debugSink = sink; }

void formatLine(char* out, const char* fmt, va_list args) {
    int n = std::vsnprintf(out, kMaxLine + 1, fmt ? fmt : "", args);
    if (n < 0) n = 0;
    if (n > kMaxLine) n = kMaxLine;
    out[n] = '\n';
    out[n + 1] = 0;
}

}  // namespace reports

void debugPrint(const char* fmt, ...) {
    char line[reports::kMaxLine + 2];
    va_list args;
    va_start(args, fmt);
    reports::formatLine(line, fmt, args);
    va_end(args);
    toConsole(line);
    toStdout(line);
    toDebugger(line);
}

void reportProblem(const char* fmt, ...) {
    // Longer than a debug line: these carry a library's own failure text and a file name.
    char line[1024];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(line, sizeof line - 1, fmt ? fmt : "", args);
    va_end(args);
    if (n < 0) n = 0;
    if (n > static_cast<int>(sizeof line) - 2) n = static_cast<int>(sizeof line) - 2;
    line[n] = '\n';
    line[n + 1] = 0;
    std::fputs(line, stderr);
    toDebugger(line);
}

void showError(const char* fmt, ...) {
    // Loads after a stop signal are cut short on purpose: their misses are no errors.
    if (platform::stopSignalled()) return;
    char line[reports::kMaxLine + 2];
    va_list args;
    va_start(args, fmt);
    reports::formatLine(line, fmt, args);
    va_end(args);
    toConsole(line);
    toDebugger(line);
    toStdout(line);
    MessageBoxA(nullptr, line, "Error", MB_OK);
}

void Engine::printStats() { debugPrint("MEMORY ALLOCATED:\t\t%u", kAllocationCount); }

void Engine::showLoadWindow() {
    // The panel is drawn in the game window, so that window has to be on screen meanwhile.
    state_->loadWindow_.windowWasVisible = IsWindowVisible(state_->window_);
    if (!state_->loadWindow_.windowWasVisible) ShowWindow(state_->window_, true);
    state_->loadWindow_.setShown(true);
    state_->loadPanelPresentedAt_ = EngineState::kLoadPanelNotPresented;
    repaintLoadPanel(*state_);
}

void Engine::hideLoadWindow() {
    if (!state_->loadWindow_.isShown()) return;
    state_->loadWindow_.setShown(false);
    if (!state_->loadWindow_.windowWasVisible)
        ShowWindow(state_->window_, false);
    else
        present();
}

void Engine::setLoadText(const FixedString& text) {
    state_->loadWindow_.setText(text);
    repaintLoadPanel(*state_);
}

void Engine::setLoadProgress(float progress) {
    state_->loadWindow_.setProgress(progress);
    repaintLoadPanel(*state_);
}

void Engine::pumpLoadWindow() {
    // The panel has no messages of its own; looking at the queue keeps the desktop answered while
    // the game window's messages wait for the main loop.
    MSG msg;
    PeekMessage(&msg, state_->window_, false);
    repaintLoadPanel(*state_);
}

void EngineServices::createLoadWindow(Engine& engine) {
    engine.state().loadWindow_.create(engine.state().window_, engine.state().displayWidth_, engine.state().displayHeight_);
}

void EngineServices::destroyLoadWindow(Engine& engine) { engine.state().loadWindow_.destroy(); }
