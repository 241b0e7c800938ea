// Translation lookup: a binary search over pairs sorted by their case-sensitive key.
#include "storefront/core/text/CStringTable.h"

// Built on the first call as a function-local static and destroyed at exit, when its destructor
// runs Clear.
CStringTable& CStringTable::Instance() {
    static CStringTable table;
    return table;
}

void CStringTable::BuildKey(const CRefString& text, const char* comment, CRefString& key) {
    key = text;
    if (comment && *comment) {
        key.Append("[END]");
        key.AppendFormat(" (%s)", comment);
    }
}

void CStringTable::Translate(CRefString& text, const char* comment, int flag) const {
    if (text.IsEmpty() || !m_Pairs) return;
    CRefString key;
    BuildKey(text, comment, key);
    // Indices are signed 64-bit, so high can start at -1 for an empty table and drop below low
    // without wrapping. The search needs the pairs kept in the sorted order that AddPair keeps; a
    // missing key leaves text unchanged.
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(m_Count) - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const int c = m_Pairs[middle].key.Compare(key);
        if (c == 0) {
            text = m_Pairs[middle].value;
            return;
        }
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
}

void CStringTable::AddPair(const CRefString& key, const CRefString& value) {
    uint32_t at = 0;
    while (at < m_Count && m_Pairs[at].key.Compare(key) < 0) ++at;
    if (at < m_Count && m_Pairs[at].key.Compare(key) == 0) {
        m_Pairs[at].value = value;
        return;
    }
    Pair* pairs = new Pair[m_Count + 1];
    for (uint32_t i = 0; i < at; ++i) pairs[i] = m_Pairs[i];
    pairs[at].key = key;
    pairs[at].value = value;
    for (uint32_t i = at; i < m_Count; ++i) pairs[i + 1] = m_Pairs[i];
    delete[] m_Pairs;
    m_Pairs = pairs;
    ++m_Count;
}

void CStringTable::Clear() {
    delete[] m_Pairs;
    m_Pairs = nullptr;
    m_Count = 0;
}
