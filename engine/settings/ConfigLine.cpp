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
    return splitConfigLine(line, std::strlen(line), key, value, keyOnly);
}

bool splitConfigLine(char* line, size_t n, std::string_view& key, std::string_view& value, bool* keyOnly) {
    if (n == 0) return false;
    if (line[n - 1] == '\n') line[--n] = 0;
    if (n > 0 && line[n - 1] == '\r') line[--n] = 0;

    char* const end = line + n;
    char* p = line;
    while (p < end && isDelimiter(*p)) ++p;
    if (p == end) return false;
    char* keyStart = p;
    while (p < end && !isDelimiter(*p)) ++p;
    const size_t keyBytes = static_cast<size_t>(p - keyStart);
    char* valueStart = nullptr;
    size_t valueBytes = 0;
    if (keyOnly) *keyOnly = p == end;
    if (p < end) {
        *p++ = 0;
        while (p < end && isDelimiter(*p)) ++p;
        if (p < end) {
            valueStart = p;
            while (p < end && !isDelimiter(*p)) ++p;
            valueBytes = static_cast<size_t>(p - valueStart);
            *p = 0;
        }
    }

    // A carriage return inside a key, or a key of blanks alone, cannot be written back (the store
    // saves names without them): read so, the next run would find another setting.
    size_t keyLength = removeInPlace(keyStart, keyBytes, ' ');
    keyLength = removeInPlace(keyStart, keyLength, '\r');
    if (keyLength == 0) return false;
    key = std::string_view(keyStart, keyLength);
    if (valueStart) {
        while (valueBytes > 0 && *valueStart == ' ') {
            ++valueStart;
            --valueBytes;
        }
        value = std::string_view(valueStart, removeInPlace(valueStart, valueBytes, '\r'));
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
