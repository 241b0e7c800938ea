// What the list box's files share: the life of typed text and the tab-separated fields of a row text.
#pragma once

#include <cstdint>

#include "storefront/core/text/CRefString.h"

namespace listbox {

// Typed text older than this starts a new search and loses its highlight.
constexpr uint32_t kTypeAheadMs = 2000;

// Field k of a tab-separated text.
inline CRefString Field(const CRefString& text, uint32_t k)
{
    uint32_t start = 0;
    for (uint32_t n = 0; n < k; ++n) {
        const int32_t tab = text.Find(u'\t', start);
        if (tab < 0)
            return CRefString();
        start = static_cast<uint32_t>(tab) + 1;
    }
    const int32_t end = text.Find(u'\t', start);
    CRefString out;
    text.Mid(start, (end < 0 ? text.Length() : static_cast<uint32_t>(end)) - start, out);
    return out;
}

}  // namespace listbox
