// Routines on zero-terminated UTF-16 (char16_t) arrays. Case folding maps a-z onto A-Z only; 8-bit
// characters meet UTF-16 ones as their values 0 to 255.
#pragma once

#include <cstdint>

uint32_t WideLength(const char16_t* text);
void WideCopy(char16_t* out, const char16_t* text);
// Copies at most n units, stopping at the terminator and filling the rest of the n units with zeros.
void WideCopyN(char16_t* out, const char16_t* text, uint32_t n);
int WideCompare(const char16_t* a, const char16_t* b);
int WideCompareNarrow(const char16_t* wide, const char* narrow);
int WideCompareNoCase(const char16_t* a, const char16_t* b);
int WideCompareNoCaseNarrow(const char16_t* wide, const char* narrow);
const char16_t* WideFind(const char16_t* text, const char16_t* needle);
const char16_t* WideFindNarrow(const char16_t* text, const char* needle);
const char16_t* WideFindNoCase(const char16_t* text, const char16_t* needle);
const char16_t* WideFindNoCaseNarrow(const char16_t* text, const char* needle);
// Writes the low bytes of at most n units; no terminator is added.
void WideToNarrowN(char* out, const char16_t* text, uint32_t n);
int32_t WideToInt(const char16_t* text);
double WideToFloat(const char16_t* text);
