// 8-bit character-array routines. Every routine accepts null text as empty.
#include "storefront/core/text/TextRoutines.h"

#include <cstdlib>
#include <cstring>

const char kWhitespaceSet[] = "\t \r\n";

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// Zero is excluded because strchr would find the set's own terminator and count it as white space.
bool IsSpace(char c) { return c != 0 && std::strchr(kWhitespaceSet, c) != nullptr; }

// Characters other than hex digits read as 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

}  // namespace

bool StripPrefixNoCase(char* text, const char* prefix) {
    if (!text || !prefix) return false;
    const size_t n = std::strlen(prefix);
    for (size_t i = 0; i < n; ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;  // also stops at the text's end
    // memmove is used because source and destination overlap; the + 1 moves the terminator too.
    std::memmove(text, text + n, std::strlen(text + n) + 1);
    return true;
}

bool StripSuffixNoCase(char* text, const char* suffix) {
    if (!text || !suffix) return false;
    const size_t n = std::strlen(suffix);
    const size_t len = std::strlen(text);
    // Unlike the prefix version, an empty suffix answers false.
    if (n == 0 || n > len) return false;
    for (size_t i = 0; i < n; ++i)
        if (Lower(text[len - n + i]) != Lower(suffix[i])) return false;
    text[len - n] = 0;
    return true;
}

bool IsBlank(const char* text) { return !text || *SkipWhitespace(text) == 0; }

const char* SkipWhitespace(const char* text) {
    // Null gives "" here, while the writable overload returns null.
    if (!text) return "";
    while (IsSpace(*text)) ++text;
    return text;
}

char* SkipWhitespace(char* text) {
    if (!text) return text;
    while (IsSpace(*text)) ++text;
    return text;
}

void RemoveWhitespace(char* text) {
    if (!text) return;
    // Compacts in place; out never passes p, so each byte is read before it can be overwritten.
    char* out = text;
    for (const char* p = text; *p; ++p)
        if (!IsSpace(*p)) *out++ = *p;
    *out = 0;
}

void KeepCharsInSet(char* text, const char* set) {
    if (!text) return;
    const char* keep = set ? set : "";
    char* out = text;
    for (const char* p = text; *p; ++p)
        if (std::strchr(keep, *p)) *out++ = *p;
    *out = 0;
}

char* DuplicateText(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

const char* FindNoCase(const char* text, const char* needle) {
    // Empty text answers null even for an empty needle, while an empty needle in non-empty text
    // matches at its start. A mismatch at the text's end is its terminator against a needle
    // character, so matching stops there.
    if (!text || !*text) return nullptr;
    if (!needle || !*needle) return text;
    for (const char* p = text; *p; ++p) {
        size_t k = 0;
        while (needle[k] && Lower(p[k]) == Lower(needle[k])) ++k;
        if (!needle[k]) return p;
    }
    return nullptr;
}

void ReplaceCharInText(char* text, char from, char to) {
    if (!text) return;
    for (; *text; ++text)
        if (*text == from) *text = to;
}

void BytesToHex(char* out, const uint8_t* bytes, uint32_t n) {
    static const char digits[] = "0123456789ABCDEF";
    for (uint32_t i = 0; i < n; ++i) {
        *out++ = digits[bytes[i] >> 4];
        *out++ = digits[bytes[i] & 15];
    }
    *out = 0;
}

// A trailing odd digit is ignored: "ABC" with n = 4 writes one byte, 0xAB, and answers 1.
uint32_t HexToBytes(uint8_t* out, const char* hex, uint32_t n) {
    if (!hex) return 0;
    uint32_t pairs = static_cast<uint32_t>(std::strlen(hex) / 2);
    if (pairs > n) pairs = n;
    for (uint32_t i = 0; i < pairs; ++i)
        out[i] = static_cast<uint8_t>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
    return pairs;
}
