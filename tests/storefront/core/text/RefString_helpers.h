// Helpers for string tests: readable failure output and UTF-16 construction from literals.
#pragma once

#include <ostream>
#include <string>

#include "storefront/core/text/CRefString.h"

// Shows 8-bit text as it is and wide text as \uXXXX escapes, with the width.
std::string Describe(const CRefString& s);
void PrintTo(const CRefString& s, std::ostream* os);

inline CRefString Wide(const char16_t* units) {
    uint32_t n = 0;
    while (units[n]) ++n;
    CRefString s(units, n);
    if (n == 0) s.Widen();
    return s;
}

// Same characters (any widths) and the expected width.
inline bool SameText(const CRefString& s, const char* text) { return s.Compare(text) == 0; }
