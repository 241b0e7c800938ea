// How the list box orders a block of sibling rows: by whole text, or by one column's field as text
// or number under an attached header, or by the owner's comparison.
#include "storefront/toolkit/controls/CJListBox.h"

#include <algorithm>

#include "storefront/toolkit/controls/CJHeader.h"
#include "storefront/toolkit/controls/ListBoxFields.h"

using listbox::Field;

namespace {

// Leading spaces, tabs, CR and LF are dropped, so indented text sorts by its first visible
// character.
void SkipBlanks(const CRefString& text, CRefString& out)
{
    uint32_t i = 0;
    while (i < text.Length()) {
        const char16_t c = text.GetAt(i);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            break;
        ++i;
    }
    text.Mid(i, out);
}

// The digits of a numeric field: only "0123456789." are kept, then the leading digits are read.
int64_t NumericValue(const CRefString& text)
{
    int64_t value = 0;
    bool started = false;
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text.GetAt(i);
        // Characters other than digits and dots are skipped, so "1,234" reads 1234. A dot after
        // digits ends the number, so "12.5" reads 12, while a dot before any digit is ignored.
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            started = true;
            // Reading stops once the value passes 2^40, so multiplying by 10 cannot overflow
            // int64_t.
            if (value > (int64_t{1} << 40))
                break;
        } else if (c == '.') {
            if (started)
                break;
        }
    }
    return value;
}
}  // namespace

int32_t CJListBox::CompareTexts(const CRefString& a, const CRefString& b, ItemHandle ia, ItemHandle ib) const
{
    // An owner comparison overrides everything and receives the sort column, which is 0 without a
    // header.
    const uint32_t column = m_header ? m_header->GetSortColumn() : 0;
    if (m_compare)
        return m_compare(column, a, b, m_source, ia, ib);
    if (m_header && m_header->GetColumnCount() >= 2 && column < m_header->GetColumnCount()) {
        const CRefString fa = Field(a, column);
        const CRefString fb = Field(b, column);
        int32_t result;
        if (m_header->IsNumericColumn(column)) {
            // The 64-bit difference is reduced to -1, 0 or 1 rather than narrowed to int32_t. Sort
            // direction 1 reverses either kind of column.
            const int64_t d = NumericValue(fa) - NumericValue(fb);
            result = d < 0 ? -1 : d > 0 ? 1 : 0;
        } else {
            CRefString sa, sb;
            SkipBlanks(fa, sa);
            SkipBlanks(fb, sb);
            result = sa.CompareNoCase(sb);
        }
        return m_header->GetSortDirection(column) == 1 ? -result : result;
    }
    CRefString sa, sb;
    SkipBlanks(a, sa);
    SkipBlanks(b, sb);
    return sa.CompareNoCase(sb);
}

void CJListBox::SortBlock(size_t first, size_t count)
{
    // Only sort mode 1 sorts. Any other mode, or an empty block, leaves the rows as they are.
    if (m_sortMode != 1 || count == 0)
        return;
    struct Keyed {
        CRefString text;
        Row row;
    };
    std::vector<Keyed> block;
    block.reserve(count);
    // Each row's text is fetched once before sorting rather than on every comparison. The sorted
    // rows are written back into the same slots.
    for (size_t i = 0; i < count; ++i) {
        Keyed k;
        k.row = m_rows[first + i];
        m_source->GetText(k.text, k.row.item);
        block.push_back(std::move(k));
    }
    std::sort(block.begin(), block.end(), [this](const Keyed& x, const Keyed& y) {
        return CompareTexts(x.text, y.text, x.row.item, y.row.item) < 0;
    });
    for (size_t i = 0; i < count; ++i)
        m_rows[first + i] = block[i].row;
}
