// The grid control: rows, selection, scrolling and drawing under a column header.
#include "storefront/toolkit/controls/CJGridControl.h"

#include <algorithm>
#include <memory>

#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJHeader.h"
#include "storefront/toolkit/controls/CJScrollBar.h"
#include "storefront/toolkit/input/CursorShapes.h"
#include "storefront/toolkit/input/KeyStateTable.h"
#include "storefront/toolkit/window/WindowDrawFrame.h"

namespace {

// Either the header or the grid may go first: the callback reaches the grid only while it lives.
class ColumnsResized : public CJHeaderCallback {
public:
    ColumnsResized(CJGridControl* grid, std::weak_ptr<int> alive) : m_grid(grid), m_alive(std::move(alive)) {}
    void Invoke(CJHeader*) override
    {
        // The grid holds the only shared_ptr to the token, so lock fails once the grid is
        // destroyed.
        if (m_alive.lock())
            m_grid->OnColumnsResized();
    }

private:
    CJGridControl* m_grid;
    std::weak_ptr<int> m_alive;
};

}  // namespace

CJGridControl::CJGridControl(CJWindow* themeSource, CJHeader* header)
    : CJWindow(themeSource, "Grid Control"), m_header(header)
{
    m_focusable = 1;
    // Rows start at the font point size plus 2.
    m_rowHeight = GetToolkitGraphics().FontPointSize(m_font) + 2;
    if (header) {
        m_lineColour = header->GetLineColour();
        header->SetColumnResizedCallback(new ColumnsResized(this, m_alive));
        header->SetTotalWidth(GetWidth() + 1);
    }
    // Until this is set, SetRect and UpdateScrollBar skip their layout work, so the constructor's
    // own sizing does not create a scroll bar.
    m_ready = 1;
}

CJGridControl::~CJGridControl() = default;

int32_t CJGridControl::GetContentAreaWidth() const
{
    return GetWidth() - (m_scrollBar ? m_scrollBar->GetWidth() : 0);
}

void CJGridControl::SetRowCount(int32_t n)
{
    // A selection past the new end moves silently to the last row, or to -1 when no rows remain.
    // The displayed offset is clamped at once so no space is shown past the last row.
    m_rowCount = std::max(n, 0);
    if (m_selectedRow != -1 && m_selectedRow >= m_rowCount)
        SelectRow(m_rowCount - 1, true);
    ClampTarget();
    m_displayed = std::min(m_displayed, std::max(ContentHeight() - GetHeight(), 0));
    UpdateScrollBar();
}

void CJGridControl::SelectRow(int32_t row, bool silent)
{
    // Rows are clamped to -1..count-1, where -1 means no selection.
    if (row >= m_rowCount)
        row = m_rowCount - 1;
    if (row < -1)
        row = -1;
    if (row != m_selectedRow) {
        m_selectedRow = row;
        if (!silent)
            NotifyParent(1);
        if (row >= 0)
            EnsureRowVisible(row);
        OnRowSelected(row);
    }
    // The bar is synced to the scroll target even when the row is unchanged.
    if (m_scrollBar)
        m_scrollBar->SetPosition(static_cast<float>(m_scrollTarget), true);
}

void CJGridControl::SetRowHeight(int32_t height)
{
    m_rowHeight = std::max(height, 1);
    UpdateScrollBar();
}

void CJGridControl::EnsureRowVisible(int32_t row)
{
    // With row height 20 and a height of 100, row 7 spans 140..159. From target 0 this gives
    // target 60, putting the row at 80..99 on screen.
    const int32_t top = row * m_rowHeight;
    const int32_t last = (row + 1) * m_rowHeight - 1;
    if (top < m_scrollTarget)
        m_scrollTarget = top;
    if (last >= m_scrollTarget + GetHeight())
        m_scrollTarget = last - GetHeight() + 1;
    ClampTarget();
}

void CJGridControl::ClampTarget()
{
    // ContentHeight is 1 with no rows, so the maximum scroll is never negative.
    m_scrollTarget = std::clamp(m_scrollTarget, 0, std::max(ContentHeight() - GetHeight(), 0));
}

void CJGridControl::FitHeader()
{
    if (m_header)
        m_header->SetTotalWidth(GetContentAreaWidth() + 1);
}

CJScrollBar* CJGridControl::CreateScrollBar() { return new CJScrollBar(this, 1); }

void CJGridControl::UpdateScrollBar()
{
    if (!m_ready || m_rowHeight <= 0)
        return;
    // Fit counts whole rows. A bar is needed only when more rows exist than fit and at least two
    // fit. With height 100 and rows of 20, eight rows need a bar, while at height 30 only one fits
    // and none is made.
    const int32_t fit = std::min(GetHeight() / m_rowHeight, m_rowCount);
    const bool needed = fit < m_rowCount && fit > 1 && m_rowCount > 1;
    if (!needed) {
        if (m_scrollBar && !m_keepScrollBar) {
            CJScrollBar* bar = m_scrollBar;
            m_scrollBar = nullptr;
            delete bar;
            // The columns take back the strip the bar held; cells drawn short of it would leave
            // the selection bar showing there.
            FitHeader();
        } else if (m_scrollBar) {
            // With the keep flag set, the bar stays but its range is zeroed.
            m_scrollBar->SetRange(0.0f, 0.0f);
        }
        return;
    }
    if (!m_scrollBar) {
        SetSpacingX(0);
        m_scrollBar = CreateScrollBar();
        // The grid narrows by the bar's width when the bar is created.
        SetWidth(GetWidth() - m_scrollBar->GetWidth());
        AddChild(m_scrollBar, 19, nullptr, kDefaultSpacing, kDefaultSpacing, 0);
    }
    m_scrollBar->SetRange(0.0f, static_cast<float>(std::max(ContentHeight() - GetHeight(), 0)));
    m_scrollBar->SetPageStep(static_cast<float>(GetHeight()));
    m_scrollBar->SetArrowStep(static_cast<float>(m_rowHeight));
    m_scrollBar->SetPosition(static_cast<float>(m_displayed), true);
}

void CJGridControl::SetRect(const Rect& rect)
{
    CJWindow::SetRect(rect);
    if (!m_ready)
        return;
    FitHeader();
    ClampTarget();
    UpdateScrollBar();
}

// Runs once per Draw. More than a row away, the display jumps to within one row of the target;
// within a row it moves 4 pixels; within 4 it snaps. Target 100 from 0 with rows of 20 goes
// through 80, 84, 88, 92, 96, then 100.
void CJGridControl::StepScroll()
{
    const int32_t gap = m_scrollTarget - m_displayed;
    const int32_t distance = gap < 0 ? -gap : gap;
    if (distance > m_rowHeight)
        m_displayed = m_scrollTarget - (gap > 0 ? m_rowHeight : -m_rowHeight);
    else if (distance > 4)
        m_displayed += gap > 0 ? 4 : -4;
    else
        m_displayed = m_scrollTarget;
    if (m_scrollBar)
        m_scrollBar->SetPosition(static_cast<float>(m_displayed), true);
}

void CJGridControl::DrawRowSelection(int32_t, CFrameInterface& target, const Rect& rect)
{
    CColour highlight = m_colours[2];
    target.FillRect(rect, highlight);
}

void CJGridControl::Draw(CFrameInterface& target)
{
    Rect clip;
    target.GetRect(clip);
    auto* frame = dynamic_cast<WindowDrawFrame*>(&target);
    const int32_t width = GetContentAreaWidth();
    CColour line = m_lineColour;
    if (m_rowHeight > 0 && m_rowCount > 0) {
        // Rows in content coordinates: the displayed offset moves them up.
        const int32_t firstRow = std::max((clip.y1 + m_displayed) / m_rowHeight, 0);
        const int32_t lastRow = std::min((clip.y2 + m_displayed) / m_rowHeight, m_rowCount - 1);
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            const int32_t y = row * m_rowHeight - m_displayed;
            if (row == m_selectedRow)
                DrawRowSelection(row, target, Rect{0, y, width, y + m_rowHeight});
            const uint32_t columns = m_header ? m_header->GetColumnCount() : 0;
            for (uint32_t c = 0; c < columns; ++c) {
                const int32_t start = m_header->GetColumnStart(c);
                Rect cell{start, y, start + m_header->GetColumnWidth(c), y + m_rowHeight};
                if (!ClipRect(clip, cell))
                    continue;
                // The frame's clip is set to the cell in target coordinates so DrawCell cannot
                // spill into the next column. It is restored afterwards.
                if (frame) {
                    const Rect saved = frame->GetClip();
                    Rect onTarget = cell;
                    onTarget.Offset(frame->GetOriginX(), frame->GetOriginY());
                    frame->SetClip(onTarget);
                    DrawCell(row, c, target, cell);
                    frame->SetClip(saved);
                } else {
                    DrawCell(row, c, target, cell);
                }
            }
            target.DrawLine(0, y + m_rowHeight - 1, width - 1, y + m_rowHeight - 1, line);
        }
    }
    if (m_header) {
        int32_t x = 0;
        for (uint32_t c = 0; c < m_header->GetColumnCount(); ++c) {
            x += m_header->GetColumnWidth(c);
            // Column lines run to the clip bottom, through empty space below the last row.
            target.DrawLine(x - 1, 0, x - 1, clip.y2, line);
        }
    }
    CJWindow::Draw(target);
    // Scrolling advances only when the grid is redrawn.
    StepScroll();
}

bool CJGridControl::OnKeyDown(uint32_t key)
{
    switch (key) {
    case kKeyHome: SelectRow(0, false); return true;
    // With no selection, Up and Down both select row 0.
    case kKeyUp: SelectRow(m_selectedRow < 0 ? 0 : std::max(m_selectedRow - 1, 0), false); return true;
    case kKeyDown:
        SelectRow(m_selectedRow < 0 ? 0 : std::min(m_selectedRow + 1, m_rowCount - 1), false);
        return true;
    case kKeyEnter:
        NotifyParent(0);
        // Enter activates with code 0 and passes -1 when no row is selected.
        OnRowActivated(m_selectedRow);
        return true;
    case kKeyEnd: SelectRow(m_rowCount - 1, false); return true;
    default: return CJWindow::OnKeyDown(key);
    }
}

bool CJGridControl::OnMouseWheel(int32_t delta, const JPoint& point)
{
    if (CJWindow::OnMouseWheel(delta, point))
        return true;
    // Each wheel step moves the target 25 pixels, and the display then animates toward it.
    m_scrollTarget -= 25 * delta;
    ClampTarget();
    return true;
}

bool CJGridControl::OnMouseDrag(const JPoint& point, const JPoint& delta, uint32_t buttons, CSequence*& cursorOut)
{
    // Dragging with button mask 4 moves the content with the pointer directly, skipping the
    // animation.
    if (buttons & 4) {
        m_scrollTarget -= delta.y;
        ClampTarget();
        m_displayed = m_scrollTarget;
        cursorOut = GetCursorShapeImage(10);
        return true;
    }
    if (!(buttons & 1))
        return CJWindow::OnMouseDrag(point, delta, buttons, cursorOut);
    if (m_rowCount > 0 && HitTest(point) && m_rowHeight > 0) {
        // The pointer's y is turned into a content offset, so dragging with the left button keeps
        // selecting the row under it.
        const int32_t y = point.y - m_screenRect.y1 + m_displayed;
        SelectRow(y / m_rowHeight, false);
    }
    return true;
}

bool CJGridControl::OnDoubleClick(int32_t button, const JPoint& point, bool& pressToo)
{
    if (CJWindow::OnDoubleClick(button, point, pressToo))
        return true;
    // Only button 0 activates, and only after the base handler declines.
    if (button != 0)
        return false;
    NotifyParent(0);
    OnRowActivated(m_selectedRow);
    return true;
}

void CJGridControl::OnChildNotify(CJWindow* child, int32_t code)
{
    if (child && child == static_cast<CJWindow*>(m_scrollBar) && code == 1) {
        // A scroll bar move (code 1) sets both target and display, so the content jumps without
        // animating.
        m_scrollTarget = static_cast<int32_t>(m_scrollBar->GetPosition());
        ClampTarget();
        m_displayed = m_scrollTarget;
        return;
    }
    CJWindow::OnChildNotify(child, code);
}
