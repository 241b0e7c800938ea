// Engine facade: commands, scripts, aliases and scheduled commands, all through the one
// interpreter so that every caller (console, scripts, buttons, the schedule) reaches the same one.
#include "engine/Engine.h"
#include "engine/facade/EngineState.h"
#include "engine/console/CommandInterpreter.h"
#include "engine/facade/EngineCommands.h"

CommandInterpreter& Engine::commands() {
    if (!commands_) {
        commandHost_ = std::make_unique<EngineCommandHost>(*this);
        commands_ = std::make_unique<CommandInterpreter>(*commandHost_);
    }
    return *commands_;
}

bool Engine::executeScript(const FixedString& name) { return commands().runScript(name); }

bool Engine::executeCommand(const FixedString& line) { return commands().execute(line); }

void Engine::scheduleCommand(const FixedString& command, float delay) {
    addScheduled(ScheduleRecord::command(command, delay, state_->engineTime_));
}

void Engine::addAlias(const FixedString& name, int id) { commands().addAlias(name, id); }
