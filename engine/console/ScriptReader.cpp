// Cutting script text into commands.
#include "engine/console/ScriptReader.h"

bool nextScriptCommand(const char* text, size_t size, size_t& pos, char (&out)[kScriptCommandBytes]) {
    int n = 0;
    while (pos < size) {
        const char c = text[pos++];
        if (c == ';') {
            out[n] = 0;
            return true;
        }
        if (c == '\r' || c == '\n') continue;
        // Past the buffer the command is cut, but still ends at its own ';'.
        if (n < kScriptCommandBytes - 1) out[n++] = c;
    }
    out[n] = 0;
    return false;
}
