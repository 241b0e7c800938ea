// The list box's rows: construction and measures, filling from the item source, the filter, tree
// expansion and collapse, and the current row.
#include "storefront/toolkit/controls/CJListBox.h"

#include <algorithm>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/window/WindowLook.h"

CJListBox::CJListBox(CJWindow* themeSource, CNamedList* list, CJListFilter* filter, int32_t widthFifths,
                     uint32_t sortMode)
    : CJWindow(themeSource, nullptr), m_ownSource(list)
{
    // The list is wrapped in the box's own source; the other constructor uses the given source
    // without owning it.
    Construct(&m_ownSource, filter, widthFifths, sortMode);
}

CJListBox::CJListBox(CJWindow* themeSource, CItemTreeSource* source, CJListFilter* filter, int32_t widthFifths,
                     uint32_t sortMode)
    : CJWindow(themeSource, nullptr), m_ownSource(nullptr)
{
    Construct(source, filter, widthFifths, sortMode);
}

CJListBox::~CJListBox() = default;

void CJListBox::Construct(CItemTreeSource* source, CJListFilter* filter, int32_t widthFifths, uint32_t sortMode)
{
    m_focusable = 1;
    // With a 15 pixel font, unit is 3, row spacing 6 and the width limit 3 per widthFifths. A 90
    // pixel widest text under a limit of 120 gives width 99, and the height uses m_visibleRows as
    // SetItemSource leaves it.
    const int32_t unit = FontHeight(m_font) / 5;
    m_rowSpacing = 2 * unit;
    m_sortMode = sortMode;
    m_widthLimit = unit * widthFifths;
    m_visibleRows = 1;
    m_rowsThatFit = 1;
    SetItemSource(source, filter, false);
    SetSize(std::min(m_widestText, m_widthLimit) + 2 * unit + 3, m_visibleRows * GetRowHeight() + 2 * unit + 2);
}

int32_t CJListBox::GetRowHeight() const { return FontHeight(m_font) + m_rowSpacing; }

int32_t CJListBox::GetIndent() const
{
    // Four fifths of the font height, rounded down to a multiple of 4: font 17 gives 13.6, then
    // 13, then 12. Either no-indent flag gives 0.
    return m_noIndentFirst || m_noIndentSecond ? 0 : (static_cast<int32_t>(FontHeight(m_font) * 0.8f)) & ~3;
}

int32_t CJListBox::Margin() const { return FontHeight(m_font) / 5 + 1; }

int32_t CJListBox::VisibleHeight() const { return std::max(GetHeight() - 2 * Margin(), 0); }

void CJListBox::SetItems(CNamedList* list, CJListFilter* filter)
{
    m_ownSource = CNamedListSource(list);
    SetItemSource(&m_ownSource, filter, false);
}

// Items that index into the source's named list are judged by ShowListItem, with entry 0 named
// "none" always accepted. Any other handle is judged by its text.
bool CJListBox::Accepts(ItemHandle item) const
{
    if (!m_filter)
        return true;
    CNamedList* list = m_source->GetSourceList();
    if (list && item >= 0 && static_cast<uint64_t>(item) < list->GetCount()) {
        const uint32_t index = static_cast<uint32_t>(item);
        if (index == 0) {
            CRefString name;
            list->GetItemNameString(name, 0);
            if (name.Compare("none") == 0)
                return true;
        }
        return m_filter->ShowListItem(list, index);
    }
    CRefString text;
    m_source->GetText(text, item);
    return m_filter->ShowText(text);
}

bool CJListBox::IsSelectable(int32_t row) const
{
    return row >= 0 && row < GetRowCount() && m_source && m_source->IsEnabled(m_rows[static_cast<size_t>(row)].item);
}

void CJListBox::SetItemSource(CItemTreeSource* source, CJListFilter* filter, bool showRoot)
{
    // The current item is remembered by its handle and found again among the new rows; a handle
    // is no row index, so it is never compared with the row count.
    const bool hadCurrent = m_currentRow >= 0 && m_currentRow < GetRowCount();
    const ItemHandle remembered = hadCurrent ? m_rows[static_cast<size_t>(m_currentRow)].item : 0;
    m_source = source;
    m_filter = filter;
    m_rows.clear();
    m_currentRow = -1;
    m_treeMode = 0;
    if (source) {
        const ItemHandle root = source->GetRoot();
        // A shown root is a single depth-0 row whose children open under it. Otherwise the root's
        // children are the top rows.
        if (showRoot) {
            Row row;
            row.item = root;
            row.hasChildren = source->GetChildCount(root) != 0;
            row.owner = root;
            row.lastChildMask = 1;
            m_rows.push_back(row);
            Expand(0);
        } else {
            FillChildren(root, 0, 0, 0);
        }
    }
    m_widestText = 0;
    m_iconWidth = MeasureIcons();
    for (int32_t i = 0; i < GetRowCount(); ++i) {
        CRefString text;
        GetRowText(text, i);
        m_widestText = std::max(m_widestText, FontTextWidth(m_font, text));
    }
    if (m_treeMode)
        m_widestText = (m_widestText + m_iconWidth + 4 * GetIndent()) * 3 / 2;
    RecountVisible();
    // Reselects silently, so the parent is not told of a change.
    if (hadCurrent)
        SelectItem(remembered, true);
    UpdateScrollBar();
}

// Inserts the available, accepted children of item from position at onward, all sharing depth,
// owner and the inherited mask. Any child with children turns tree mode on.
int32_t CJListBox::FillChildren(ItemHandle item, uint32_t depth, size_t at, uint32_t mask)
{
    const uint32_t count = m_source->GetChildCount(item);
    size_t inserted = 0;
    for (uint32_t j = 0; j < count; ++j) {
        const ItemHandle child = m_source->GetChild(item, j);
        if (!m_source->IsAvailable(child) || !Accepts(child))
            continue;
        Row row;
        row.item = child;
        row.depth = depth;
        row.owner = item;
        row.lastChildMask = mask;
        row.hasChildren = m_source->GetChildCount(child) != 0 ? 1 : 0;
        if (row.hasChildren)
            m_treeMode = 1;
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at + inserted), row);
        ++inserted;
    }
    if (inserted == 0)
        return 0;
    // A current row at or after the insertion point moves down: row 5 with 3 rows inserted at 4
    // becomes 8.
    if (m_currentRow >= static_cast<int32_t>(at))
        m_currentRow += static_cast<int32_t>(inserted);
    SortBlock(at, inserted);
    Row& last = m_rows[at + inserted - 1];
    // The last row of the sorted block gets bit depth set; depths of 32 or more are left unmarked.
    if (depth < 32)
        last.lastChildMask |= 1u << depth;
    // A block of one or two rows opens its last row too, which can cascade, so a folder holding a
    // single subfolder opens two levels.
    if (inserted <= 2)
        Expand(static_cast<int32_t>(at + inserted - 1));
    return static_cast<int32_t>(inserted);
}

void CJListBox::Expand(int32_t row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    Row& r = m_rows[static_cast<size_t>(row)];
    if (r.expanded || !r.hasChildren)
        return;
    r.expanded = 1;
    // Copied out before FillChildren, whose inserts may reallocate m_rows and leave r dangling.
    const ItemHandle item = r.item;
    const uint32_t depth = r.depth + 1;
    const uint32_t mask = r.lastChildMask;
    FillChildren(item, depth, static_cast<size_t>(row) + 1, mask);
    RecountVisible();
    UpdateScrollBar();
}

void CJListBox::Collapse(int32_t row)
{
    if (row < 0 || row >= GetRowCount() || !m_rows[static_cast<size_t>(row)].expanded)
        return;
    m_rows[static_cast<size_t>(row)].expanded = 0;
    const ItemHandle item = m_rows[static_cast<size_t>(row)].item;
    // Removes the rows directly below that this item owns, collapsing an expanded child first so
    // that its own descendants go before it.
    while (row + 1 < GetRowCount() && m_rows[static_cast<size_t>(row) + 1].owner == item) {
        if (m_rows[static_cast<size_t>(row) + 1].expanded)
            Collapse(row + 1);
        m_rows.erase(m_rows.begin() + row + 1);
        // A current row inside the block lands on the collapsed row: collapsing row 3 with current
        // row 5 moves it to 4, then 3.
        if (m_currentRow == row + 1)
            m_currentRow = row;
        else if (m_currentRow > row + 1)
            --m_currentRow;
    }
    RecountVisible();
    UpdateScrollBar();
}

void CJListBox::ExpandAll()
{
    // The count is re-read each pass, so the children just inserted are visited too and the whole
    // tree opens.
    for (int32_t i = 0; i < GetRowCount(); ++i)
        if (m_rows[static_cast<size_t>(i)].hasChildren && !m_rows[static_cast<size_t>(i)].expanded)
            Expand(i);
}

void CJListBox::CollapseAll()
{
    // Walks upward so that rows removed by a collapse all lie below the indexes still to visit.
    for (int32_t i = GetRowCount() - 1; i >= 0; --i)
        if (i < GetRowCount() && m_rows[static_cast<size_t>(i)].expanded)
            Collapse(i);
}

int32_t CJListBox::FindRow(ItemHandle item) const
{
    for (int32_t i = 0; i < GetRowCount(); ++i)
        if (m_rows[static_cast<size_t>(i)].item == item)
            return i;
    return -1;
}

void CJListBox::SelectItem(ItemHandle item, bool silent)
{
    int32_t row = FindRow(item);
    if (row < 0 && m_source) {
        // Open the ancestors from the top down until the item has a row.
        std::vector<ItemHandle> chain;
        const ItemHandle root = m_source->GetRoot();
        // Gathers ancestors up to, but not including, the root, at most 64 of them. Expanding them
        // from the outermost down stops once the item has a row; an ancestor without a row gives
        // Expand(-1), which does nothing.
        for (ItemHandle p = m_source->GetParent(item); p != root && chain.size() < 64; p = m_source->GetParent(p))
            chain.push_back(p);
        for (auto it = chain.rbegin(); it != chain.rend() && row < 0; ++it) {
            Expand(FindRow(*it));
            row = FindRow(item);
        }
    }
    if (row >= 0)
        SetCurrentRow(row, silent);
}

void CJListBox::SetCurrentRow(int32_t row, bool silent)
{
    // -1 clears the current row. An out-of-range or unselectable row is ignored, and an empty list
    // accepts only -1.
    if (GetRowCount() == 0 && row != -1)
        return;
    if (row < -1 || row >= GetRowCount())
        return;
    if (row >= 0 && !IsSelectable(row))
        return;
    const bool changed = row != m_currentRow;
    m_currentRow = row;
    if (row >= 0) {
        const int32_t rh = GetRowHeight();
        const int32_t top = row * rh;
        // Scrolls the target just enough to show the whole row: row 6 at 21 pixels a row with 105
        // visible gives 147 > 105, so the target becomes 42.
        if (top < m_targetScroll)
            m_targetScroll = top;
        if (top + rh > m_targetScroll + VisibleHeight())
            m_targetScroll = top + rh - VisibleHeight();
        ClampTarget();
    }
    // With fewer than two visible rows, the displayed scroll jumps straight to the target.
    if (m_visibleRows < 2)
        m_displayedScroll = m_targetScroll;
    // The parent hears code 1 only for a real change that is not silent.
    if (changed && !silent)
        NotifyParent(1);
}

ItemHandle CJListBox::GetCurrentItem() const
{
    return m_currentRow >= 0 && m_currentRow < GetRowCount() ? m_rows[static_cast<size_t>(m_currentRow)].item : -1;
}

void CJListBox::GetRowText(CRefString& out, int32_t row) const
{
    // Emptied first, so an out-of-range row yields empty text.
    out.Empty();
    if (row >= 0 && row < GetRowCount() && m_source)
        m_source->GetText(out, m_rows[static_cast<size_t>(row)].item);
}

void CJListBox::GetCurrentText(CRefString& out) const { GetRowText(out, m_currentRow); }

int32_t CJListBox::FirstSelectable(int32_t from, int32_t step) const
{
    // Scans from `from` by step and stops at either end, returning -1 when no row there is
    // selectable.
    for (int32_t i = from; i >= 0 && i < GetRowCount(); i += step)
        if (IsSelectable(i))
            return i;
    return -1;
}
