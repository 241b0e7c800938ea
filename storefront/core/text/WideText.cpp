// UTF-16 character-array routines. Null text counts as empty.
#include "storefront/core/text/WideText.h"

#include <cstdlib>
#include <type_traits>

namespace {

// Null texts are read through this one-unit empty text.
const char16_t kEmpty[1] = {0};

char16_t Upper(char16_t c) { return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c; }

template <typename A, typename B, typename F>
int CompareWith(const A* a, const B* b, F fold) {
    for (;; ++a, ++b) {
        // Converting through the unsigned type keeps 8-bit bytes above 127 at 128 to 255, so
        // '\xE9' compares as 233 rather than as a negative value. The result is the difference at
        // the first mismatch, or 0 once both texts end.
        const int ca = fold(static_cast<char16_t>(static_cast<std::make_unsigned_t<A>>(*a)));
        const int cb = fold(static_cast<char16_t>(static_cast<std::make_unsigned_t<B>>(*b)));
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
}

template <typename B, typename F>
const char16_t* FindWith(const char16_t* text, const B* needle, F fold) {
    if (!text) return nullptr;
    // Null text answers null, and an empty needle answers text even when text is empty. Matching
    // stops at the text's terminator, since it differs from any needle unit.
    if (!needle || !*needle) return text;
    for (const char16_t* p = text; *p; ++p) {
        size_t k = 0;
        while (needle[k] &&
               fold(p[k]) == fold(static_cast<char16_t>(static_cast<std::make_unsigned_t<B>>(needle[k]))))
            ++k;
        if (!needle[k]) return p;
    }
    return nullptr;
}

char16_t Same(char16_t c) { return c; }

}  // namespace

uint32_t WideLength(const char16_t* text) {
    if (!text) return 0;
    uint32_t n = 0;
    while (text[n]) ++n;
    return n;
}

void WideCopy(char16_t* out, const char16_t* text) {
    const char16_t* t = text ? text : kEmpty;
    // Copies the terminator too, so out must hold WideLength(text) + 1 units.
    while ((*out++ = *t++) != 0) {
    }
}

void WideCopyN(char16_t* out, const char16_t* text, uint32_t n) {
    const char16_t* t = text ? text : kEmpty;
    uint32_t i = 0;
    for (; i < n && t[i]; ++i) out[i] = t[i];
    // Pads with zeros up to n units, so a text of n units or more leaves out without a terminator.
    for (; i < n; ++i) out[i] = 0;
}

int WideCompare(const char16_t* a, const char16_t* b) { return CompareWith(a ? a : kEmpty, b ? b : kEmpty, Same); }

int WideCompareNarrow(const char16_t* wide, const char* narrow) {
    return CompareWith(wide ? wide : kEmpty, narrow ? narrow : "", Same);
}

int WideCompareNoCase(const char16_t* a, const char16_t* b) {
    return CompareWith(a ? a : kEmpty, b ? b : kEmpty, Upper);
}

int WideCompareNoCaseNarrow(const char16_t* wide, const char* narrow) {
    return CompareWith(wide ? wide : kEmpty, narrow ? narrow : "", Upper);
}

const char16_t* WideFind(const char16_t* text, const char16_t* needle) { return FindWith(text, needle, Same); }
const char16_t* WideFindNarrow(const char16_t* text, const char* needle) { return FindWith(text, needle, Same); }
const char16_t* WideFindNoCase(const char16_t* text, const char16_t* needle) { return FindWith(text, needle, Upper); }
const char16_t* WideFindNoCaseNarrow(const char16_t* text, const char* needle) {
    return FindWith(text, needle, Upper);
}

void WideToNarrowN(char* out, const char16_t* text, uint32_t n) {
    if (!text) return;
    // Keeps the low byte of each unit and writes no terminator; null text writes nothing.
    for (uint32_t i = 0; i < n && text[i]; ++i) out[i] = static_cast<char>(text[i] & 0xFF);
}

// Same rules as the string's ToInt: white space, one optional sign, then digits, saturating at
// INT32_MIN or INT32_MAX.
int32_t WideToInt(const char16_t* text) {
    const char16_t* p = text ? text : kEmpty;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > 2147483648LL) v = 2147483648LL;  // saturate; callers convert small numbers
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<int32_t>(v);
}

double WideToFloat(const char16_t* text) {
    char narrow[256];
    uint32_t i = 0;
    // At most 255 units are narrowed, each to its low byte, before strtod; text beyond that is not
    // read.
    if (text)
        for (; i < 255 && text[i]; ++i) narrow[i] = static_cast<char>(text[i] & 0xFF);
    narrow[i] = 0;
    return std::strtod(narrow, nullptr);
}
