// What the command interpreter is handed: node lookup, the listener for aliases, the command
// table, and running one line (scripts run theirs through it, so an override sees every line).
#pragma once

class FixedString;
class Resource;
class ScreenListener;
struct CommandSpec;

class CommandHost {
public:
    virtual ~CommandHost() = default;

    // The node of that name (ignoring case), or null.
    virtual Resource* findNode(const char* name) = 0;
    virtual ScreenListener* listener() = 0;
    // The command of that name, ignoring case, or null.
    virtual const CommandSpec* findCommand(const char* word) = 0;
    // Runs one command line as a caller of the host would.
    virtual bool executeLine(const FixedString& line) = 0;
};
