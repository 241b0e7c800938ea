// Routines on NUL-terminated 8-bit character arrays. Case folding maps A-Z onto a-z only.
#pragma once

#include <cstdint>

// The white-space set of the library: tab, blank, carriage return, line feed.
extern const char kWhitespaceSet[];

bool StripPrefixNoCase(char* text, const char* prefix);
bool StripSuffixNoCase(char* text, const char* suffix);
bool IsBlank(const char* text);
const char* SkipWhitespace(const char* text);
char* SkipWhitespace(char* text);
void RemoveWhitespace(char* text);
void KeepCharsInSet(char* text, const char* set);
// A heap copy (free with free()); null for null.
char* DuplicateText(const char* text);
const char* FindNoCase(const char* text, const char* needle);
void ReplaceCharInText(char* text, char from, char to);
// Two upper-case digits per byte, high half first, then a terminator (out holds 2n + 1 bytes).
void BytesToHex(char* out, const uint8_t* bytes, uint32_t n);
// Reads min(strlen(hex) / 2, n) digit pairs; answers the number of bytes written.
uint32_t HexToBytes(uint8_t* out, const char* hex, uint32_t n);
