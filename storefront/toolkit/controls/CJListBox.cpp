// The list box: rows from an item source, tree expansion, sorting, current row and scrolling,
// keys, type-ahead, the mouse, and drawing.
#include "storefront/toolkit/controls/CJListBox.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/graphics/CFrameInterface.h"
#include "storefront/object/CMessage.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJHeader.h"
#include "storefront/toolkit/controls/CJScrollBar.h"
#include "storefront/toolkit/input/KeyStateTable.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/window/WindowDrawFrame.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

constexpr uint32_t kTypeAheadMs = 2000;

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

// Field k of a tab-separated text.
CRefString Field(const CRefString& text, uint32_t k)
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

// The digits of a numeric field: only "0123456789." are kept, then the leading digits are read.
int64_t NumericValue(const CRefString& text)
{
    int64_t value = 0;
    bool started = false;
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text.GetAt(i);
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            started = true;
            if (value > (int64_t{1} << 40))
                break;
        } else if (c == '.') {
            if (started)
                break;
        }
    }
    return value;
}

bool ContainsNoCase(const CRefString& text, const CRefString& needle, int32_t& at)
{
    at = text.FindNoCase(needle);
    return at >= 0;
}

}  // namespace

CJListBox::CJListBox(CJWindow* themeSource, CNamedList* list, CJListFilter* filter, int32_t widthFifths,
                     uint32_t sortMode)
    : CJWindow(themeSource, nullptr), m_ownSource(list)
{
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
    return m_noIndentFirst || m_noIndentSecond ? 0 : (static_cast<int32_t>(FontHeight(m_font) * 0.8f)) & ~3;
}

void CJListBox::ShowRowsFrom(int32_t row)
{
    m_targetScroll = row * GetRowHeight();
    ClampTarget();
    m_displayedScroll = m_targetScroll;
}

int32_t CJListBox::Margin() const { return FontHeight(m_font) / 5 + 1; }

int32_t CJListBox::VisibleHeight() const { return std::max(GetHeight() - 2 * Margin(), 0); }

void CJListBox::SetItems(CNamedList* list, CJListFilter* filter)
{
    m_ownSource = CNamedListSource(list);
    SetItemSource(&m_ownSource, filter, false);
}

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
    if (hadCurrent)
        SelectItem(remembered, true);
    UpdateScrollBar();
}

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
    if (m_currentRow >= static_cast<int32_t>(at))
        m_currentRow += static_cast<int32_t>(inserted);
    SortBlock(at, inserted);
    Row& last = m_rows[at + inserted - 1];
    if (depth < 32)
        last.lastChildMask |= 1u << depth;
    if (inserted <= 2)
        Expand(static_cast<int32_t>(at + inserted - 1));
    return static_cast<int32_t>(inserted);
}

int32_t CJListBox::CompareTexts(const CRefString& a, const CRefString& b, ItemHandle ia, ItemHandle ib) const
{
    const uint32_t column = m_header ? m_header->GetSortColumn() : 0;
    if (m_compare)
        return m_compare(column, a, b, m_source, ia, ib);
    if (m_header && m_header->GetColumnCount() >= 2 && column < m_header->GetColumnCount()) {
        const CRefString fa = Field(a, column);
        const CRefString fb = Field(b, column);
        int32_t result;
        if (m_header->IsNumericColumn(column)) {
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
    if (m_sortMode != 1 || count == 0)
        return;
    struct Keyed {
        CRefString text;
        Row row;
    };
    std::vector<Keyed> block;
    block.reserve(count);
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

void CJListBox::Expand(int32_t row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    Row& r = m_rows[static_cast<size_t>(row)];
    if (r.expanded || !r.hasChildren)
        return;
    r.expanded = 1;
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
    while (row + 1 < GetRowCount() && m_rows[static_cast<size_t>(row) + 1].owner == item) {
        if (m_rows[static_cast<size_t>(row) + 1].expanded)
            Collapse(row + 1);
        m_rows.erase(m_rows.begin() + row + 1);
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
    for (int32_t i = 0; i < GetRowCount(); ++i)
        if (m_rows[static_cast<size_t>(i)].hasChildren && !m_rows[static_cast<size_t>(i)].expanded)
            Expand(i);
}

void CJListBox::CollapseAll()
{
    for (int32_t i = GetRowCount() - 1; i >= 0; --i)
        if (i < GetRowCount() && m_rows[static_cast<size_t>(i)].expanded)
            Collapse(i);
}

void CJListBox::RecountVisible()
{
    m_visibleRows = std::min(m_rowsThatFit, GetRowCount());
    ClampTarget();
}

void CJListBox::SetVisibleRows(int32_t n)
{
    m_rowsThatFit = n;
    m_visibleRows = std::min(n, GetRowCount());
    SetHeight(2 * Margin() + n * GetRowHeight());
    UpdateScrollBar();
}

void CJListBox::ClampTarget()
{
    const int32_t most = std::max(0, (GetRowCount() - m_visibleRows) * GetRowHeight());
    m_targetScroll = std::clamp(m_targetScroll, 0, most);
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
        if (top < m_targetScroll)
            m_targetScroll = top;
        if (top + rh > m_targetScroll + VisibleHeight())
            m_targetScroll = top + rh - VisibleHeight();
        ClampTarget();
    }
    if (m_visibleRows < 2)
        m_displayedScroll = m_targetScroll;
    if (changed && !silent)
        NotifyParent(1);
}

ItemHandle CJListBox::GetCurrentItem() const
{
    return m_currentRow >= 0 && m_currentRow < GetRowCount() ? m_rows[static_cast<size_t>(m_currentRow)].item : -1;
}

void CJListBox::GetRowText(CRefString& out, int32_t row) const
{
    out.Empty();
    if (row >= 0 && row < GetRowCount() && m_source)
        m_source->GetText(out, m_rows[static_cast<size_t>(row)].item);
}

void CJListBox::GetCurrentText(CRefString& out) const { GetRowText(out, m_currentRow); }

int32_t CJListBox::FirstSelectable(int32_t from, int32_t step) const
{
    for (int32_t i = from; i >= 0 && i < GetRowCount(); i += step)
        if (IsSelectable(i))
            return i;
    return -1;
}

bool CJListBox::MoveKey(uint32_t key)
{
    const int32_t count = GetRowCount();
    const int32_t current = m_currentRow;
    int32_t target = -2;
    switch (key) {
    case kKeyHome: target = FirstSelectable(0, 1); break;
    case kKeyEnd: target = FirstSelectable(count - 1, -1); break;
    case kKeyUp:
        if (current < 0)
            target = FirstSelectable(0, 1);
        else if (current > 0)
            target = FirstSelectable(current - 1, -1);
        break;
    case kKeyDown:
        if (current < 0)
            target = FirstSelectable(0, 1);
        else if (current < count - 1)
            target = FirstSelectable(current + 1, 1);
        break;
    case kKeyPageUp:
        target = current < m_visibleRows ? FirstSelectable(0, 1) : FirstSelectable(current - m_visibleRows, 1);
        break;
    case kKeyPageDown:
        target = current + m_visibleRows >= count ? FirstSelectable(count - 1, -1)
                                                  : FirstSelectable(current + m_visibleRows, -1);
        break;
    default: return false;
    }
    m_typeAhead.Empty();
    if (target >= 0)
        SetCurrentRow(target, false);
    return true;
}

bool CJListBox::TypeAhead(uint32_t c)
{
    if ((c < 32 || c >= 127) && c != kKeyBackspace) {
        m_typeAhead.Empty();
        return false;
    }
    const uint32_t now = ToolkitNow();
    if (now - m_lastTypedTick > kTypeAheadMs)
        m_typeAhead.Empty();
    m_lastTypedTick = now;
    if (c == kKeyBackspace) {
        if (m_typeAhead.IsEmpty())
            return false;
        m_typeAhead.Delete(m_typeAhead.Length() - 1, 1);
        return true;
    }
    m_typeAhead += static_cast<char>(c);
    const uint32_t n = m_typeAhead.Length();
    CRefString text;
    for (int32_t i = 0; i < GetRowCount(); ++i) {
        if (m_rows[static_cast<size_t>(i)].hasChildren)
            continue;
        GetRowText(text, i);
        if (text.Length() >= n && text.CompareN(m_typeAhead, n) == 0 && IsSelectable(i)) {
            SetCurrentRow(i, false);
            m_matchPosition = 0;
            return true;
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < GetRowCount(); ++i) {
            if (pass == 0 && m_rows[static_cast<size_t>(i)].hasChildren)
                continue;
            GetRowText(text, i);
            int32_t at;
            if (ContainsNoCase(text, m_typeAhead, at) && IsSelectable(i)) {
                SetCurrentRow(i, false);
                m_matchPosition = at;
                return true;
            }
        }
    }
    if (CNamedList* list = m_source ? m_source->GetSourceList() : nullptr) {
        for (uint32_t i = 0; i < list->GetCount(); ++i) {
            list->GetItemNameString(text, i);
            int32_t at;
            if (ContainsNoCase(text, m_typeAhead, at)) {
                SelectItem(static_cast<ItemHandle>(i), false);
                m_matchPosition = at;
                return true;
            }
        }
    }
    m_typeAhead.Delete(m_typeAhead.Length() - 1, 1);
    if (m_beep)
        BroadcastMessage(GetMessageListeners(), CPlaySoundMessage(CRefString("Player Error.wav")));
    return true;
}

bool CJListBox::OnKeyDown(uint32_t key)
{
    if (CJWindow::OnKeyDown(key))
        return true;
    if (m_treeMode) {
        switch (key) {
        case kKeyLeft:
            if (m_currentRow >= 0) {
                if (m_rows[static_cast<size_t>(m_currentRow)].expanded)
                    Collapse(m_currentRow);
                else if (m_source)
                    SelectItem(m_source->GetParent(GetCurrentItem()), false);
            }
            return true;
        case kKeyRight:
        case '+': Expand(m_currentRow); return true;
        case '*': ExpandAll(); return true;
        case '-': Collapse(m_currentRow); return true;
        case '/': CollapseAll(); return true;
        default: break;
        }
    }
    if (MoveKey(key))
        return true;
    if (key == kKeyTab && !m_typeAhead.IsEmpty()) {
        // The next match after the current row, wrapping once.
        const int32_t count = GetRowCount();
        CRefString text;
        for (int32_t k = 1; k <= count; ++k) {
            const int32_t i = (m_currentRow + k + count) % count;
            GetRowText(text, i);
            int32_t at;
            if (ContainsNoCase(text, m_typeAhead, at) && IsSelectable(i)) {
                SetCurrentRow(i, false);
                m_matchPosition = at;
                break;
            }
        }
        return true;
    }
    if (key == '/' && !m_treeMode) {
        CRefString text;
        GetCurrentText(text);
        const int32_t slash = text.Find(u'/', static_cast<uint32_t>(std::max(m_matchPosition, 0)));
        if (slash >= 0)
            m_matchPosition = slash + 1;
        return true;
    }
    return TypeAhead(key);
}

int32_t CJListBox::RowAtPoint(const JPoint& point) const
{
    // Screen coordinates throughout: the pointer against the list's own screen top.
    const int32_t y = m_displayedScroll - FontHeight(m_font) / 5 + (point.y - m_screenRect.y1);
    if (y < 0)
        return -1;
    const int32_t row = y / GetRowHeight();
    return row < GetRowCount() ? row : -1;
}

bool CJListBox::OnMouseDrag(const JPoint& point, const JPoint& delta, uint32_t buttons, CSequence*& cursorOut)
{
    if (!(buttons & 1))
        return CJWindow::OnMouseDrag(point, delta, buttons, cursorOut);
    if (HitTest(point) && (m_visibleRows > 1 || (m_visibleRows == 1 && m_currentRow < 0))) {
        const int32_t row = RowAtPoint(point);
        if (row >= 0)
            SetCurrentRow(row, false);
    }
    return true;
}

bool CJListBox::OnDoubleClick(int32_t button, const JPoint& point, bool& pressToo)
{
    if (CJWindow::OnDoubleClick(button, point, pressToo))
        return true;
    if (button != 0)
        return false;
    if (m_currentRow >= 0 && m_rows[static_cast<size_t>(m_currentRow)].hasChildren) {
        if (m_rows[static_cast<size_t>(m_currentRow)].expanded)
            Collapse(m_currentRow);
        else
            Expand(m_currentRow);
    }
    NotifyParent(0);
    return true;
}

bool CJListBox::OnMouseWheel(int32_t delta, const JPoint& point)
{
    if (CJWindow::OnMouseWheel(delta, point))
        return true;
    if (m_visibleRows > 1) {
        m_targetScroll -= GetRowHeight() * delta;
        ClampTarget();
        return true;
    }
    return MoveKey(delta > 0 ? kKeyUp : kKeyDown);
}

void CJListBox::OnChildNotify(CJWindow* child, int32_t code)
{
    if (child && child == static_cast<CJWindow*>(m_scrollBar) && code == 1) {
        m_targetScroll = static_cast<int32_t>(m_scrollBar->GetPosition());
        ClampTarget();
        return;
    }
    CJWindow::OnChildNotify(child, code);
}

void CJListBox::SetRect(const Rect& rect)
{
    CJWindow::SetRect(rect);
    const int32_t rh = GetRowHeight();
    if (rh > 0)
        m_rowsThatFit = std::max(1, VisibleHeight() / rh);
    m_visibleRows = std::min(m_rowsThatFit, GetRowCount());
}

void CJListBox::UpdateScrollBar()
{
    const bool needed = !m_noScrollBar && GetRowCount() > m_visibleRows && m_visibleRows >= 2;
    if (!needed) {
        if (m_scrollBar) {
            CJScrollBar* bar = m_scrollBar;
            m_scrollBar = nullptr;
            delete bar;
        }
        return;
    }
    const int32_t rh = GetRowHeight();
    if (!m_scrollBar) {
        SetSpacingX(0);
        m_scrollBar = new CJScrollBar(this, 1);
        SetWidth(GetWidth() - m_scrollBar->GetWidth());
        AddChild(m_scrollBar, 19, nullptr, kDefaultSpacing, kDefaultSpacing, 0);
    }
    m_scrollBar->SetRange(0.0f, static_cast<float>((GetRowCount() - m_visibleRows) * rh));
    m_scrollBar->SetPageStep(static_cast<float>(VisibleHeight()));
    m_scrollBar->SetArrowStep(static_cast<float>(rh));
    m_scrollBar->SetPosition(static_cast<float>(m_targetScroll), true);
}

void CJListBox::StepScroll()
{
    const int32_t rh = GetRowHeight();
    const int32_t gap = m_targetScroll - m_displayedScroll;
    const int32_t distance = gap < 0 ? -gap : gap;
    if (distance > rh)
        m_displayedScroll = m_targetScroll - (gap > 0 ? rh : -rh);
    else if (distance > 4)
        m_displayedScroll += gap > 0 ? 4 : -4;
    else
        m_displayedScroll = m_targetScroll;
}

void CJListBox::DrawRowText(CFrameInterface& target, int32_t x, int32_t y, const CRefString& text)
{
    if (!m_header || m_header->GetColumnCount() < 2) {
        FontDrawText(m_font, target, x, y, text, 0);
        return;
    }
    auto* frame = dynamic_cast<WindowDrawFrame*>(&target);
    const int32_t inset = m_header->GetTextInset();
    for (uint32_t c = 0; c < m_header->GetColumnCount(); ++c) {
        const CRefString field = Field(text, c);
        if (field.IsEmpty())
            continue;
        const int32_t start = m_header->GetColumnStart(c);
        const int32_t width = m_header->GetColumnWidth(c);
        const uint32_t align = m_header->GetColumnAlignment(c);
        const int32_t fx = align == 1 ? start + width / 2 : align == 2 ? start + width - inset : start + inset;
        Rect saved;
        if (frame) {
            // Each field stays inside its column (and left of the scroll bar).
            saved = frame->GetClip();
            int32_t right = start + width;
            if (m_scrollBar)
                right = std::min(right, m_scrollBar->GetRect().x1);
            Rect column{start + frame->GetOriginX(), saved.y1, right + frame->GetOriginX(), saved.y2};
            if (!ClipRect(saved, column))
                column = Rect{};
            frame->SetClip(column);
        }
        const int32_t justification = static_cast<int32_t>(align <= 2 ? align : 0);
        FontDrawText(m_font, target, fx, y, field, justification);
        // An emphasised column's text is drawn a second time one pixel to the right: heavier
        // strokes in the row's own font and colour.
        if (m_header->IsColumnEmphasised(c))
            FontDrawText(m_font, target, fx + 1, y, field, justification);
        if (frame)
            frame->SetClip(saved);
    }
}

bool CJListBox::OnHover(const JPoint& point)
{
    const int32_t row = m_showTruncated ? RowAtPoint(point) : -1;
    if (row < 0)
        return CJWindow::OnHover(point);
    CRefString text;
    GetRowText(text, row);
    const int32_t x = TextX(row);
    const int32_t space = GetClientWidth() - Margin() - x;
    if (FontTextWidth(m_font, text) <= space)
        return CJWindow::OnHover(point);
    const int32_t y = Margin() + row * GetRowHeight() - m_displayedScroll + GetRowHeight();
    ShowTooltip(1, text, m_screenRect.x1 + x, m_screenRect.y1 + y);
    return true;
}

void CJListBox::Draw(CFrameInterface& target)
{
    DrawContents(target, static_cast<int32_t>(m_bevelStyle));
    CJWindow::Draw(target);
    StepScroll();
}

void CJListBox::DrawContents(CFrameInterface& target, int32_t bevelStyle)
{
    std::optional<ScopedBlitAlpha> mask;
    std::optional<ScopedBlitAlpha> bias;
    if (!IsEnabledHere()) {
        mask.emplace("Transparent Mask", 0.4f);
        bias.emplace("Blend Black Bias", 0.6f);
    }
    if (m_bevel)
        DrawBevel(m_font, target, Rect{0, 0, GetClientWidth(), GetHeight()}, bevelStyle, 15, 0);
    const int32_t margin = Margin();
    const int32_t rh = GetRowHeight();
    if (m_currentRow >= 0 && GetRowCount() > 0) {
        const int32_t y = margin + m_currentRow * rh - m_displayedScroll;
        if (m_visibleRows > 1 || GetRowCount() == 1)
            DrawSelectionBar(target, y);
        DrawTypeAheadMarks(target, y);
    }
    const int32_t first = rh > 0 ? m_displayedScroll / rh : 0;
    for (int32_t row = std::max(first, 0); row < GetRowCount(); ++row) {
        const int32_t y = margin + row * rh - m_displayedScroll;
        if (y >= VisibleHeight() + margin)
            break;
        const int32_t x = margin + static_cast<int32_t>(m_rows[static_cast<size_t>(row)].depth) * GetIndent();
        DrawRow(target, x, y, IsIndented() ? GetIconWidth() : 0, row);
    }
}

void CJListBox::DrawSelectionBar(CFrameInterface& target, int32_t y)
{
    const int32_t margin = Margin();
    CColour selection = m_colours[4];
    target.FillRect(Rect{margin, y, GetClientWidth() - margin, y + GetRowHeight()}, selection);
}

int32_t CJListBox::TextX(int32_t row) const
{
    const int32_t x = Margin() + static_cast<int32_t>(m_rows[static_cast<size_t>(row)].depth) * GetIndent();
    return IsIndented() ? x + GetIconWidth() : x;
}

void CJListBox::DrawTypeAheadMarks(CFrameInterface& target, int32_t y)
{
    if (m_typeAhead.IsEmpty() || ToolkitNow() - m_lastTypedTick > kTypeAheadMs)
        return;
    CRefString text;
    GetRowText(text, m_currentRow);
    // The match may have been found in the named list's own name, which can be longer.
    const int32_t from = std::clamp(m_matchPosition, 0, static_cast<int32_t>(text.Length()));
    const int32_t to = std::min(from + static_cast<int32_t>(m_typeAhead.Length()), static_cast<int32_t>(text.Length()));
    const int32_t x = TextX(m_currentRow);
    const int32_t left = x + FontTextWidth(m_font, text, from);
    const int32_t right = x + FontTextWidth(m_font, text, to);
    CColour highlight = m_colours[2];
    if (right > left)
        target.FillRect(Rect{left, y, right, y + GetRowHeight()}, highlight);
    // The field of an editable combo box shows where typing goes on.
    const bool editableField = m_visibleRows == 1 && m_noIndentFirst && HasFocus() && IsEnabled();
    if (editableField && (ToolkitNow() & 8))
        target.DrawLine(right, 1, right, GetHeight() - 2, highlight);
}

void CJListBox::DrawRow(CFrameInterface& target, int32_t x, int32_t y, int32_t textOffset, int32_t row)
{
    const Row& r = m_rows[static_cast<size_t>(row)];
    std::optional<ScopedBlitAlpha> faded;
    std::optional<ScopedBlitAlpha> fadedMask;
    if (!IsSelectable(row)) {
        faded.emplace("Normal", 0.5f);
        fadedMask.emplace("Transparent Mask", 0.5f);
    }
    if (IsIndented()) {
        const int32_t indent = GetIndent();
        const int32_t depth = static_cast<int32_t>(r.depth);
        const bool deeper = row > 0 && r.depth > m_rows[static_cast<size_t>(row) - 1].depth;
        // Connectors from level 1, one indent wide per level, the row's own level last.
        for (int32_t k = 1; k <= depth; ++k) {
            const int32_t cx = Margin() + (k - 1) * indent;
            const bool lastAtK = k < 32 && (r.lastChildMask & (1u << k));
            if (k < depth) {
                if (!lastAtK)
                    DrawVerticalConnector(target, cx, y);
            } else if (lastAtK) {
                DrawCornerConnector(target, cx, y);
            } else if (m_openTops && deeper) {
                DrawOpenTopConnector(target, cx, y);
            } else {
                DrawTeeConnector(target, cx, y);
            }
        }
        const int32_t iconX = x + GetIconWidth() / 2;
        const int32_t iconY = y + GetRowHeight() / 2;
        if (r.hasChildren) {
            if (r.expanded)
                DrawOpenFolderIcon(target, iconX, iconY);
            else
                DrawClosedFolderIcon(target, iconX, iconY);
        } else if (!m_noFileIcons) {
            DrawFileIcon(target, iconX, iconY);
        }
    }
    CRefString text;
    GetRowText(text, row);
    DrawRowText(target, x + textOffset, y + m_rowSpacing / 2, text);
}

void CJListBox::DrawConnectorLines(CFrameInterface& target, int32_t x, int32_t y, bool up, bool down)
{
    CColour line = m_colours[1];
    const int32_t rh = GetRowHeight();
    const int32_t indent = GetIndent();
    const int32_t lx = x + indent / 2;
    const int32_t mid = y + rh / 2;
    if (up || down)
        target.DrawLine(lx, up ? y : mid, lx, down ? y + rh - 1 : mid, line);
    target.DrawLine(lx, mid, x + indent - 1, mid, line);
}

void CJListBox::DrawCornerConnector(CFrameInterface& target, int32_t x, int32_t y)
{
    DrawConnectorLines(target, x, y, true, false);
}

void CJListBox::DrawOpenTopConnector(CFrameInterface& target, int32_t x, int32_t y)
{
    DrawConnectorLines(target, x, y, false, true);
}

void CJListBox::DrawTeeConnector(CFrameInterface& target, int32_t x, int32_t y)
{
    DrawConnectorLines(target, x, y, true, true);
}

void CJListBox::DrawVerticalConnector(CFrameInterface& target, int32_t x, int32_t y)
{
    CColour line = m_colours[1];
    const int32_t lx = x + GetIndent() / 2;
    target.DrawLine(lx, y, lx, y + GetRowHeight() - 1, line);
}

void CJListBox::DrawIcon(CFrameInterface& target, const char* name, int32_t centreX, int32_t centreY)
{
    CFrameInterface* icon = GetToolkitGraphics().LibraryFrame(GetIconLibrary(), name);
    if (!icon)
        return;
    Rect bounds;
    icon->GetRect(bounds);
    target.DrawFrame(icon, centreX - (bounds.x1 + bounds.x2) / 2, centreY - (bounds.y1 + bounds.y2) / 2,
                     FindBlitType("Transparent Mask"));
}

void CJListBox::DrawOpenFolderIcon(CFrameInterface& target, int32_t centreX, int32_t centreY)
{
    DrawIcon(target, "Folder Open Icon", centreX, centreY);
}

void CJListBox::DrawClosedFolderIcon(CFrameInterface& target, int32_t centreX, int32_t centreY)
{
    DrawIcon(target, "Folder Closed Icon", centreX, centreY);
}

void CJListBox::DrawFileIcon(CFrameInterface& target, int32_t centreX, int32_t centreY)
{
    DrawIcon(target, "File Icon", centreX, centreY);
}

int32_t CJListBox::GetIconWidth() const { return m_iconWidth; }

int32_t CJListBox::MeasureIcons() const
{
    int32_t widest = 0;
    for (const char* name : {"Folder Closed Icon", "Folder Open Icon", "File Icon"})
        if (CFrameInterface* icon = GetToolkitGraphics().LibraryFrame(GetIconLibrary(), name))
            widest = std::max(widest, static_cast<int32_t>(icon->GetWidth()));
    return widest;
}
