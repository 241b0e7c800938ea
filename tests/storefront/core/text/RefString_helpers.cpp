// Printing of CRefString values in test failures.
#include "tests/storefront/core/text/RefString_helpers.h"

#include <cstdio>

std::string Describe(const CRefString& s) {
    std::string out = s.IsWide() ? "wide\"" : "\"";
    const uint32_t n = s.Length();
    for (uint32_t i = 0; i < n; ++i) {
        const char16_t c = s.GetAt(i);
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out + "\"";
}

// GoogleTest uses this to print CRefString values in failure messages.
void PrintTo(const CRefString& s, std::ostream* os) { *os << Describe(s); }
