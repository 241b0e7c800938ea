// ASCII letter case, folded as strcasecmp folds it in the C locale: the one fold behind every name
// the engine compares without case (object names, pack entries, loose folders, settings keys).
#pragma once

#include <string>
#include <string_view>

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string loweredAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerAscii(c);
    return out;
}
