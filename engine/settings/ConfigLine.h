// The ".cfg" line tokenizer and the typed reads of stored texts, apart from the store so that
// they can be exercised on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/FixedString.h"

// Splits one ".cfg" line (changed in place) the way the reader does: the first token before any
// of '=', LF or tab is the key (blanks removed), the next token the value (leading blanks
// skipped, carriage returns removed). A line ending in CR LF reads like one ending in LF.
// Carriage returns are removed from the key too. False when the line holds no token, or only
// blanks before its first delimiter. *keyOnly (when given) tells whether the key stood alone,
// with no delimiter after it.
bool parseConfigLine(char* line, FixedString& key, FixedString& value, bool* keyOnly = nullptr);
// The same split with the key and value left in the line (each view ends at a terminator written
// there), at their whole length: the caller holds them to the engine's text length.
bool splitConfigLine(char* line, std::string_view& key, std::string_view& value, bool* keyOnly = nullptr);
// The same for a line of `length` bytes with no terminator inside (line[length] is one).
bool splitConfigLine(char* line, size_t length, std::string_view& key, std::string_view& value, bool* keyOnly = nullptr);

// The typed reads of a stored text: a decimal integer after leading blanks (no digits give 0,
// out-of-range values stop at the int limits) and the longest decimal float prefix.
int32_t parseConfigInt(const char* text);
double parseConfigFloat(const char* text);
