// Fuzz target: any bytes as console lines and as a script, run by the command interpreter of a
// started headless engine; nothing may crash, leak or read out of bounds.
#include <strings.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/base/FixedString.h"
#include "engine/console/ScriptReader.h"
#include "tests/fuzz/FuzzGuards.h"

namespace {

Engine& engine() {
    static Engine* e = [] {
        // Scripts and saved histories land in a folder of the run's own.
        fuzzguard::QuietStandardOutput();
        (void)fuzzguard::EnterScratchFolder("command_fuzz");
        Engine::startPlatform("headless");
        auto* made = new Engine();
        setEngine(made);
        made->startup();
        return made;
    }();
    return *e;
}

// Waiting out a long sleep teaches the fuzzer nothing.
bool sleeps(const char* line) {
    while (*line == ' ' || *line == '\t') ++line;
    return strncasecmp(line, "sleep", 5) == 0;
}

void runLine(Engine& e, const char* line) {
    if (sleeps(line)) return;
    FixedString text;
    text.setNarrow(line);
    e.executeCommand(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine& e = engine();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // As console lines, one per line feed.
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        runLine(e, bytes.substr(start, end - start).c_str());
        start = end + 1;
    }
    // As a script.
    size_t pos = 0;
    char command[kScriptCommandBytes];
    while (nextScriptCommand(bytes.data(), bytes.size(), pos, command)) runLine(e, command);
    e.deliverDueRecords(e.time() + 1.0e9);
    return 0;
}
