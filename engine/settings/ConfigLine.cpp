// The ".cfg" tokenizer: key and value split on '=', LF and tab, as the settings files were always
// read; plus the decimal reads of stored texts.
#include "engine/settings/ConfigLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool isDelimiter(char c) { return c == '=' || c == '\n' || c == '\t'; }

}  // namespace

bool parseConfigLine(char* line, FixedString& key, FixedString& value, bool* keyOnly) {
    size_t n = std::strlen(line);
    if (n == 0) return false;
    if (line[n - 1] == '\n') line[--n] = 0;
    if (n > 0 && line[n - 1] == '\r') line[--n] = 0;

    char* p = line;
    while (*p && isDelimiter(*p)) ++p;
    if (!*p) return false;
    char* keyStart = p;
    while (*p && !isDelimiter(*p)) ++p;
    char* valueStart = nullptr;
    if (keyOnly) *keyOnly = *p == 0;
    if (*p) {
        *p++ = 0;
        while (*p && isDelimiter(*p)) ++p;
        if (*p) {
            valueStart = p;
            while (*p && !isDelimiter(*p)) ++p;
            *p = 0;
        }
    }

    key.setNarrow(keyStart);
    key.removeChar(' ');
    // A carriage return inside a key, or a key of blanks alone, cannot be written back (the store
    // saves names without them): read so, the next run would find another setting.
    key.removeChar('\r');
    if (key.empty()) return false;
    if (valueStart) {
        while (*valueStart == ' ') ++valueStart;
        value.setNarrow(valueStart);
        value.removeChar('\r');
    } else {
        value.setNarrow("");
    }
    return true;
}

int32_t parseConfigInt(const char* text) {
    errno = 0;
    long long v = std::strtoll(text ? text : "", nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

double parseConfigFloat(const char* text) { return std::strtod(text ? text : "", nullptr); }
