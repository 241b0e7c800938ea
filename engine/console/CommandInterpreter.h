// The engine's command language: one line of text becomes one call of a table command, and a
// script file becomes a run of such lines. Handed the host whose table and nodes it uses.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/FixedString.h"

class CommandHost;
struct CommandSpec;
class CommandCall;

class CommandInterpreter {
public:
    // Scripts that run scripts stop this deep; nested command lines likewise.
    static constexpr int kMaxScriptDepth = 16;
    static constexpr int kMaxLineDepth = 64;

    explicit CommandInterpreter(CommandHost& host);
    CommandInterpreter(const CommandInterpreter&) = delete;
    CommandInterpreter& operator=(const CommandInterpreter&) = delete;

    // True for a comment, an empty line, an alias or a command that ran.
    bool execute(const FixedString& line);
    // Runs "/scripts/<name>.asc" command by command; false only when the file cannot be found
    // (or the scripts already run too deep).
    bool runScript(const FixedString& name);
    // Names forwarded to the listener's custom command; the first record of a name wins.
    void addAlias(const FixedString& name, int id);
    int aliasCount() const { return static_cast<int>(aliases_.size()); }

    // The objects commands made. A release command frees only these: the game keeps plain
    // pointers to everything it made and would read freed memory through them.
    void noteMadeByCommand(const void* node) { madeByCommand_.insert(node); }
    bool madeByCommand(const void* node) const { return madeByCommand_.count(node) != 0; }
    // Called as any object is freed, so a later object at the same address is not taken for it.
    void forgetNode(const void* node) { madeByCommand_.erase(node); }

private:
    struct Alias {
        std::string name;
        int id;
    };

    bool executeNarrow(const char* line);
    bool runAlias(const char* word, const char* args);
    // Parses the arguments against the signature; false when they do not fit.
    bool parse(const CommandSpec& spec, CommandCall& call);
    // Checks new names and looks up nodes; false (with its message printed) when one fails.
    bool resolve(const CommandSpec& spec, CommandCall& call);

    CommandHost& host_;
    std::vector<Alias> aliases_;
    int lineDepth_ = 0;
    int scriptDepth_ = 0;
    // Set when the depth limit is hit: every script still running stops, so a script that runs
    // itself twice cannot multiply its runs before the limit unwinds.
    bool unwinding_ = false;
    std::unordered_set<const void*> madeByCommand_;
};
