// Engine facade: console operations, forwarded to the console built at the end of start-up, and
// the console's input routes.
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/facade/Console.h"
#include "engine/facade/EngineServices.h"

void Engine::consolePrint(const FixedString& line) {
    if (state_->consoleEnabled_ && console_) console_->print(line);
}

void Engine::showConsole() {
    if (console_) console_->show();
}

void Engine::hideConsole() {
    if (console_) console_->hide();
}

bool Engine::isConsoleVisible() { return state_->consoleEnabled_ && console_ && console_->isVisible(); }

void Engine::toggleConsole() {
    if (console_) console_->toggle();
}

void Engine::consoleOnChar(int code) {
    if (state_->consoleEnabled_ && console_) console_->onChar(code);
}

void Engine::consoleSave(const FixedString& name) {
    if (console_) console_->save(name);
}

void EngineServices::createConsole(Engine& engine) {
    engine.console_ = std::make_unique<Console>(engine, engine.state().consoleEnabled_);
    engine.console_->create();
}

void Engine::drawStatsOverlay() {
    if (state_->consoleEnabled_ && console_) console_->updateStats();
}

void InputRoutes::consoleToggle(Engine& engine) { engine.toggleConsole(); }

bool InputRoutes::consoleIsOpen(Engine& engine) { return engine.isConsoleVisible(); }

void InputRoutes::consoleChar(Engine& engine, int code) { engine.consoleOnChar(code); }
