// The process-wide table that maps a text (and its translator comment) to a translation.
#pragma once

#include <cstdint>

#include "storefront/core/text/CRefString.h"

class CStringTable {
public:
    CStringTable() = default;
    ~CStringTable() { Clear(); }
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    // The one table, empty from load to unload: the library ships no translations.
    static CStringTable& Instance();

    // Replaces the text by its translation when the table holds one; the flag is not used.
    void Translate(CRefString& text, const char* comment, int flag = 0) const;

    // The key a translation is filed under: the text, then "[END] (comment)" when a comment is given.
    static void BuildKey(const CRefString& text, const char* comment, CRefString& key);
    // Files a translation, keeping the pairs sorted for the binary search (a translation source
    // would fill the table through it). An existing key gets the new value.
    void AddPair(const CRefString& key, const CRefString& value);
    uint32_t GetCount() const { return m_Count; }
    // Releases every pair and the array.
    void Clear();

private:
    struct Pair {
        CRefString key;
        CRefString value;
    };
    Pair* m_Pairs = nullptr;  // sorted ascending by key under CRefString::Compare
    uint32_t m_Count = 0;
};
