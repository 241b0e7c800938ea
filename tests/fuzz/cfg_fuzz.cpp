// Fuzz target: any bytes as the lines of a ".cfg" file, split as the reader splits them (1023
// bytes a line at most); tokenizing and the typed reads must never misbehave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/settings/ConfigLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t pos = 0;
    while (pos < size) {
        char line[1024];
        size_t n = 0;
        while (pos < size && n < sizeof line - 1) {
            char c = static_cast<char>(data[pos++]);
            line[n++] = c;
            if (c == '\n') break;
        }
        line[n] = 0;
        FixedString key, value;
        if (parseConfigLine(line, key, value)) {
            const char* k = key.toNarrow();
            if (std::strchr(k, ' ') || std::strchr(k, '=') || std::strchr(k, '\t')) std::abort();
            const char* v = value.toNarrow();
            if (std::strchr(v, '\r') || std::strchr(v, '=') || std::strchr(v, '\t')) std::abort();
            (void)parseConfigInt(v);
            (void)parseConfigFloat(v);
        }
    }
    return 0;
}
