// The ".cfg" tokenizer: key and value split on '=', LF and tab, as the settings files were always
// read; plus the decimal reads of stored texts.
#include "engine/settings/ConfigLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool isDelimiter(char c) { return c == '=' || c == '\n' || c == '\t'; }

// Removes every `c` from the terminated text in place; answers its new length.
size_t removeInPlace(char* text, size_t n, char c) {
    size_t w = 0;
    for (size_t r = 0; r < n; ++r)
        if (text[r] != c) text[w++] = text[r];
    text[w] = 0;
    return w;
}

}  // namespace

bool splitConfigLine(char* line, std::string_view& key, std::string_view& value, bool* keyOnly) {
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

    // A carriage return inside a key, or a key of blanks alone, cannot be written back (the store
    // saves names without them): read so, the next run would find another setting.
    size_t keyLength = removeInPlace(keyStart, std::strlen(keyStart), ' ');
    keyLength = removeInPlace(keyStart, keyLength, '\r');
    if (keyLength == 0) return false;
    key = std::string_view(keyStart, keyLength);
    if (valueStart) {
        while (*valueStart == ' ') ++valueStart;
        value = std::string_view(valueStart, removeInPlace(valueStart, std::strlen(valueStart), '\r'));
    } else {
        value = std::string_view(p, 0);
    }
    return true;
}

bool parseConfigLine(char* line, FixedString& key, FixedString& value, bool* keyOnly) {
    std::string_view k;
    std::string_view v;
    if (!splitConfigLine(line, k, v, keyOnly)) return false;
    // Both views end at a terminator the split wrote.
    key.setNarrow(k.data());
    value.setNarrow(v.data());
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
