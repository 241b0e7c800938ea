// The engine's command table: every console command's name, signature and facade call, and the
// command host through which the interpreter reaches the engine.
#pragma once

#include "engine/console/CommandCall.h"
#include "engine/console/CommandHost.h"
#include "engine/console/CommandSpec.h"

class Engine;

// The table in its order of comparison.
const CommandSpec* commandTable();
int commandCount();
// The command of that name, ignoring case, or null.
const CommandSpec* findCommand(const char* name);

// The engine as its interpreter sees it. Lines run from scripts go through executeCommand, so an
// engine that overrides it sees them.
class EngineCommandHost final : public CommandHost {
public:
    explicit EngineCommandHost(Engine& engine);

    Resource* findNode(const char* name) override;
    ScreenListener* listener() override;
    const CommandSpec* findCommand(const char* word) override;
    bool executeLine(const FixedString& line) override;

    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
};

// The engine a table command runs on: every interpreter the engine makes is handed its command
// host, so the call's host is always one.
Engine& commandEngine(CommandCall& call);
