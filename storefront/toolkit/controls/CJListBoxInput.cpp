// The list box's keys, mouse presses and drags, double clicks, the wheel and the truncated-text
// tooltip.
#include "storefront/toolkit/controls/CJListBox.h"

#include <algorithm>

#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJScrollBar.h"
#include "storefront/toolkit/input/KeyStateTable.h"
#include "storefront/toolkit/window/WindowLook.h"

// Every navigation key returns true even when nothing moves, so the key is consumed. Any
// navigation key also clears the typed text. A target of -2, or a negative result from
// FirstSelectable, leaves the current row unchanged.
bool CJListBox::MoveKey(uint32_t key)
{
    const int32_t count = GetRowCount();
    const int32_t current = m_currentRow;
    int32_t target = -2;
    switch (key) {
    case kKeyHome: target = FirstSelectable(0, 1); break;
    case kKeyEnd: target = FirstSelectable(count - 1, -1); break;
    case kKeyUp:
        // A negative current row means nothing is selected. Up and Down then both go to the first
        // selectable row.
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
        // Page Up searches forward from one page above. With current 12 and 5 visible rows, the
        // search starts at row 7. Page Down mirrors this, searching backward from one page below.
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

bool CJListBox::OnKeyDown(uint32_t key)
{
    // The base window gets the first chance at every key.
    if (CJWindow::OnKeyDown(key))
        return true;
    // Tree keys are consumed even when they change nothing. Left collapses an open row, or else
    // moves to the parent item.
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
    // Tab cycles to the next match only while typed text exists.
    if (key == kKeyTab && !m_typeAhead.IsEmpty()) {
        NextTypeAheadMatch();
        return true;
    }
    if (key == '/' && !m_treeMode) {
        CRefString text;
        GetCurrentText(text);
        // Outside tree mode, '/' moves the match position just past the next slash, which shifts
        // the highlight. For "a/b/c" at position 0, the slash is found at 1 and the position
        // becomes 2.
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
    // Only left-button drags select. Drags with other buttons go to the base window.
    if (!(buttons & 1))
        return CJWindow::OnMouseDrag(point, delta, buttons, cursorOut);
    // A multi-row list follows the drag. A one-line field follows it only while nothing is
    // selected.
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
    // A left double click toggles an expandable row, then always notifies the parent with code 0.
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
    // The list's own scroll bar is left out: hit or holding the focus, it would step twelve of its
    // arrow steps instead of the list's one row, so a notch's reach would hang on where the last
    // click went. The bar follows the list's scroll anyway (ClampTarget).
    for (CJWindow* child = GetFirstChild(); child; child = child->GetNextSibling())
        if (child != static_cast<CJWindow*>(m_scrollBar) && child->IsVisible() && child->IsEnabled() &&
            (child->HitTest(point) || child->HasFocus()) && child->OnMouseWheel(delta, point))
            return true;
    // A list showing several rows scrolls one row height per notch, and a positive delta scrolls
    // up. A one-line field instead steps its selection like Up or Down.
    if (m_visibleRows > 1) {
        m_targetScroll -= GetRowHeight() * delta;
        ClampTarget();
        return true;
    }
    return MoveKey(delta > 0 ? kKeyUp : kKeyDown);
}

bool CJListBox::OnHover(const JPoint& point)
{
    // A tooltip appears only when the row's text is wider than the space right of its text start.
    // It is placed just below the row, at the text's x, in screen coordinates.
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
