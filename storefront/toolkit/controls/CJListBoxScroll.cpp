// The list box's visible rows, its smooth scrolling and the vertical scroll bar it keeps.
#include "storefront/toolkit/controls/CJListBox.h"

#include <algorithm>

#include "storefront/toolkit/controls/CJScrollBar.h"

// The displayed scroll is set with the target, so the jump skips smooth scrolling.
void CJListBox::ShowRowsFrom(int32_t row)
{
    m_targetScroll = row * GetRowHeight();
    ClampTarget();
    m_displayedScroll = m_targetScroll;
}

void CJListBox::RecountVisible()
{
    // The visible count never exceeds the row count: 8 rows fitting with 3 rows present gives 3.
    m_visibleRows = std::min(m_rowsThatFit, GetRowCount());
    ClampTarget();
}

void CJListBox::SetVisibleRows(int32_t n)
{
    // The fitting count is kept apart from the visible count, so the visible count can grow back
    // as rows are added. The height fits exactly n rows plus top and bottom margins.
    m_rowsThatFit = n;
    m_visibleRows = std::min(n, GetRowCount());
    SetHeight(2 * Margin() + n * GetRowHeight());
    UpdateScrollBar();
}

void CJListBox::ClampTarget()
{
    // Example: 20 rows, 5 visible and row height 16 allow at most 240. Fewer rows than visible
    // gives 0.
    const int32_t most = std::max(0, (GetRowCount() - m_visibleRows) * GetRowHeight());
    m_targetScroll = std::clamp(m_targetScroll, 0, most);
    // Every scroll passes here, so the thumb always shows where the list is going: a bar left
    // behind would take the next wheel or arrow step from its stale place.
    if (m_scrollBar)
        m_scrollBar->SetPosition(static_cast<float>(m_targetScroll), true);
}

void CJListBox::OnChildNotify(CJWindow* child, int32_t code)
{
    // Code 1 is what the bar sends on a non-quiet position change.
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
    // The bar exists only when rows overflow and at least two rows are visible. Otherwise any
    // existing bar is removed and deleted.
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
        // The list is narrowed by the bar's width once, when the bar is created.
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
    // More than a row away, the display jumps to within one row of the target. It then moves 4
    // pixels per frame and snaps on the last 4 or fewer. Target 100, displayed 40 and row height
    // 16 go 84, 88, 92, 96, 100.
    if (distance > rh)
        m_displayedScroll = m_targetScroll - (gap > 0 ? rh : -rh);
    else if (distance > 4)
        m_displayedScroll += gap > 0 ? 4 : -4;
    else
        m_displayedScroll = m_targetScroll;
}
