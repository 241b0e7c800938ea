// The column header: layout, edge and title hit tests, resizing and sorting by the mouse, drawing.
#include "storefront/toolkit/controls/CJHeader.h"

#include <cmath>
#include <cstdlib>

#include "storefront/graphics/CFrameInterface.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/input/CursorShapes.h"
#include "storefront/toolkit/window/WindowDrawFrame.h"

// Starts 100 pixels wide and one pixel taller than the font's point size. Draw uses m_lineColour
// for the column dividers and the bottom rule.
CJHeader::CJHeader(CJWindow* themeSource) : CJWindow(themeSource, nullptr), m_lineColour(175, 146, 54, 255)
{
    SetSize(100, GetToolkitGraphics().FontPointSize(m_font) + 1);
}

// The header owns both callbacks, and each setter deletes the one it replaces, so a callback
// object must not be kept elsewhere or given to both slots.
CJHeader::~CJHeader()
{
    delete m_sortChanged;
    delete m_columnResized;
}

void CJHeader::AddColumn(int32_t width, CFont* font, uint32_t alignment, uint32_t sortKind, uint32_t sortDirection,
                         const CRefString& title)
{
    Column column;
    // A new column starts where the last one ends: after columns 50 and 80 wide, the third starts
    // at 130.
    column.start = m_columns.empty() ? 0 : m_columns.back().start + m_columns.back().width;
    column.width = width < 1 ? 1 : width;
    // The width is clamped to at least 1, but fraction uses the width as given, relative to the
    // header's current width. A 50 wide column on a 200 wide header gives 0.25, and the fraction
    // is 0 while the header has no width.
    column.fraction = GetWidth() > 0 ? static_cast<float>(width) / static_cast<float>(GetWidth()) : 0.0f;
    column.font = font ? font : m_font;
    column.alignment = alignment;
    column.sortKind = sortKind;
    column.sortDirection = sortDirection;
    column.title = title;
    m_columns.push_back(std::move(column));
    Layout();
}

// Packs the columns from 0, then, when a total width is set and the last column starts left of it,
// makes the last column end exactly there. Widths 40 and 60 with total 150 give a last width of
// 110, and so do widths 40 and 200.
void CJHeader::Layout()
{
    int32_t start = 0;
    for (Column& c : m_columns) {
        c.start = start;
        start += c.width;
    }
    if (m_totalWidth > 0 && !m_columns.empty() && m_columns.back().start < m_totalWidth)
        m_columns.back().width = m_totalWidth - m_columns.back().start;
}

void CJHeader::SetTotalWidth(int32_t width)
{
    m_totalWidth = width;
    Layout();
}

// Ignores an index past the end. The re-layout moves later columns before the parent hears code 1
// and the resized callback runs, so all of them see the new starts. With a total width set, Layout
// overrides a width given to the last column.
void CJHeader::SetColumnWidth(uint32_t column, int32_t width)
{
    if (column >= m_columns.size())
        return;
    m_columns[column].width = width < 1 ? 1 : width;
    Layout();
    NotifyParent(1);
    if (CJWindow* parent = GetParent())
        parent->OnChildNotify(this, 1);
    if (m_columnResized)
        m_columnResized->Invoke(this);
}

void CJHeader::ResizeColumnBy(uint32_t column, int32_t delta)
{
    if (const Column* c = At(column))
        SetColumnWidth(column, c->width + delta);
}

int32_t CJHeader::GetColumnWidth(uint32_t column) const { return At(column) ? At(column)->width : 0; }
int32_t CJHeader::GetColumnStart(uint32_t column) const { return At(column) ? At(column)->start : 0; }
uint32_t CJHeader::GetColumnAlignment(uint32_t column) const { return At(column) ? At(column)->alignment : 0; }
bool CJHeader::IsColumnEmphasised(uint32_t column) const { return At(column) && At(column)->emphasised; }
bool CJHeader::IsNumericColumn(uint32_t column) const { return At(column) && At(column)->sortKind == 0; }
uint32_t CJHeader::GetSortDirection(uint32_t column) const { return At(column) ? At(column)->sortDirection : 0; }

void CJHeader::SetSortDirection(uint32_t column, uint32_t direction)
{
    // Only stores the direction, with no notification or callback.
    if (column < m_columns.size())
        m_columns[column].sortDirection = direction;
}

void CJHeader::SetColumnResizable(uint32_t column, bool on)
{
    if (column < m_columns.size())
        m_columns[column].resizable = on ? 1 : 0;
}

void CJHeader::SetColumnEmphasised(uint32_t column, bool on)
{
    if (column < m_columns.size())
        m_columns[column].emphasised = on ? 1 : 0;
}

void CJHeader::SetSortChangedCallback(CJHeaderCallback* callback)
{
    if (m_sortChanged != callback)
        delete m_sortChanged;
    m_sortChanged = callback;
}

void CJHeader::SetColumnResizedCallback(CJHeaderCallback* callback)
{
    if (m_columnResized != callback)
        delete m_columnResized;
    m_columnResized = callback;
}

// Returns the first resizable column whose last pixel (start + width - 1) is within 3 pixels of x,
// or -1. A column at 0 that is 50 wide matches x from 46 to 52.
int32_t CJHeader::HitTestColumnEdge(int32_t x) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        if (c.resizable && std::abs(x - (c.start + c.width - 1)) < 4)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Returns the first column whose right end is at or right of x, or -1 past all columns. With
// columns 0–50 and 50–130, x 50 gives 0, x 51 gives 1, and any x left of 0 gives 0.
int32_t CJHeader::ColumnAtX(int32_t x) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].start + m_columns[i].width >= x)
            return static_cast<int32_t>(i);
    return -1;
}

JPoint CJHeader::ToHeader(const JPoint& point) const
{
    const CJWindow* parent = GetParent();
    const int32_t parentX = parent ? parent->GetScreenRect().x1 : 0;
    const int32_t parentY = parent ? parent->GetScreenRect().y1 : 0;
    // Screen to parent coordinates, then to the header's own.
    return JPoint{point.x - parentX - m_rect.x1 + (parent ? parent->GetScrollX() : 0),
                  point.y - parentY - m_rect.y1 + (parent ? parent->GetScrollY() : 0)};
}

bool CJHeader::OnMouseDrag(const JPoint& point, const JPoint& delta, uint32_t buttons, CSequence*& cursorOut)
{
    // Only left-button drags (bit 0) on an unlocked header are handled here.
    if (!(buttons & 1) || m_locked)
        return CJWindow::OnMouseDrag(point, delta, buttons, cursorOut);
    const JPoint p = ToHeader(point);
    // The gesture is chosen while m_capturedButtons lacks bit 0. An edge hit starts a resize and
    // wins over a title; otherwise the title under the pointer becomes pressed.
    if (!(m_capturedButtons & 1)) {
        m_resizingColumn = HitTestColumnEdge(p.x);
        if (m_resizingColumn < 0) {
            m_pressedColumn = ColumnAtX(p.x);
            if (m_pressedColumn >= 0)
                m_pressed = 1;
        }
    }
    if (m_resizingColumn >= 0) {
        // The relative step delta.x is applied, not the pointer position, and a zero step skips
        // the resize and its notifications.
        if (delta.x != 0)
            ResizeColumnBy(static_cast<uint32_t>(m_resizingColumn), delta.x);
        cursorOut = GetCursorShapeImage(8);
    } else if (m_pressed) {
        m_pressedInside = ColumnAtX(p.x) == m_pressedColumn && p.y >= 0 && p.y < GetHeight() ? 1 : 0;
    }
    return true;
}

bool CJHeader::OnMouseUp(int32_t button, const JPoint& point)
{
    if (button == 0 && m_pressed) {
        m_pressed = 0;
        const JPoint p = ToHeader(point);
        if (m_pressedColumn >= 0 && ColumnAtX(p.x) == m_pressedColumn && p.y >= 0 && p.y < GetHeight()) {
            const uint32_t column = static_cast<uint32_t>(m_pressedColumn);
            // Clicking the current sort column flips its direction (any nonzero value becomes 0).
            // Another column becomes the sort column with its stored direction: with column 2
            // sorted at 0, a click on 2 gives 1, and a click on 3 keeps column 3's direction.
            if (column == m_sortColumn)
                m_columns[column].sortDirection = m_columns[column].sortDirection == 0 ? 1 : 0;
            m_sortColumn = column;
            if (CJWindow* parent = GetParent())
                parent->OnChildNotify(this, 0);
            if (m_sortChanged)
                m_sortChanged->Invoke(this);
        }
        m_pressedColumn = -1;
    }
    // Any left release ends a resize.
    if (button == 0)
        m_resizingColumn = -1;
    return CJWindow::OnMouseUp(button, point);
}

uint32_t CJHeader::GetCursor(const JPoint& local)
{
    // local.x is tested as given, without ToHeader.
    if (!m_locked && HitTestColumnEdge(local.x) >= 0)
        return 7;
    return CJWindow::GetCursor(local);
}

void CJHeader::Draw(CFrameInterface& target)
{
    const int32_t h = GetHeight();
    auto* frame = dynamic_cast<WindowDrawFrame*>(&target);
    CColour line = m_lineColour;
    for (const Column& c : m_columns) {
        if (!c.image) {
            Rect saved;
            if (frame) {
                saved = frame->GetClip();
                Rect column{c.start + frame->GetOriginX(), saved.y1, c.start + c.width + frame->GetOriginX(), saved.y2};
                // When ClipRect returns false the clip becomes an empty Rect, so the title draws
                // nothing. Targets that are not a WindowDrawFrame get no clipping.
                if (!ClipRect(saved, column))
                    column = Rect{};
                frame->SetClip(column);
            }
            const int32_t y = (h - FontLineHeight(c.font)) / 2;
            // For a column at 100 that is 60 wide with inset 3, alignment 1 anchors at 130,
            // alignment 2 at 157, and any other alignment at 103.
            const int32_t x = c.alignment == 1   ? c.start + c.width / 2
                              : c.alignment == 2 ? c.start + c.width - m_textInset
                                                 : c.start + m_textInset;
            FontDrawText(c.font, target, x, y, c.title, static_cast<int32_t>(c.alignment <= 2 ? c.alignment : 0));
            if (frame)
                frame->SetClip(saved);
        } else {
            // Image columns are centred without clipping: a 16 pixel image in that column lands at
            // x 122.
            target.DrawFrame(c.image.get(), c.start + (c.width - static_cast<int32_t>(c.image->GetWidth())) / 2,
                             (h - static_cast<int32_t>(c.image->GetHeight())) / 2, FindBlitType("Normal"));
        }
        if (c.resizable)
            target.DrawLine(c.start + c.width - 1, 0, c.start + c.width - 1, h - 1, line);
    }
    // The bottom rule spans the full header width, whatever the columns cover.
    target.DrawLine(0, h - 1, GetWidth(), h - 1, line);
}
