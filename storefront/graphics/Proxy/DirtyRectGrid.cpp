// Marking, uniting and copying the cell extents of a dirty-rectangle grid.
#include "storefront/graphics/Proxy/DirtyRectGrid.h"

#include <algorithm>

namespace {
// Clamps into 0..size before narrowing to a byte, so an edge lying left of a cell or past it lands
// on that cell's border; a size of 32 fits in a byte.
uint8_t Clamp(int32_t v, int32_t size) { return static_cast<uint8_t>(std::clamp(v, 0, size)); }
}  // namespace

void DirtyRectGrid::SetSize(int32_t width, int32_t height)
{
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    // Counts round up to whole cells: a width of 70 gives (70 + 31) >> 5 = 3 cells across, and a
    // negative size, already made 0, gives none.
    m_cellsAcross = static_cast<uint32_t>((m_width + kCell - 1) >> kShift);
    m_cellsDown = static_cast<uint32_t>((m_height + kCell - 1) >> kShift);
    m_cells.assign(static_cast<size_t>(m_cellsAcross) * m_cellsDown, Cell{});
}

void DirtyRectGrid::MarkRect(const Rect& rect)
{
    Rect r = rect;
    // Clips to whole cells rather than to the width and height, so with a width of 70, x up to 96
    // still marks the last cell.
    Rect bounds{0, 0, static_cast<int32_t>(m_cellsAcross) * kCell, static_cast<int32_t>(m_cellsDown) * kCell};
    if (!ClipRect(bounds, r))
        return;
    // Right and bottom are exclusive, hence the - 1: x from 30 to 40 covers cells 0 and 1, giving
    // cell 0 an extent of 30 to 32 and cell 1 an extent of 0 to 8.
    for (int32_t cy = r.y1 >> kShift; cy <= (r.y2 - 1) >> kShift; ++cy)
        for (int32_t cx = r.x1 >> kShift; cx <= (r.x2 - 1) >> kShift; ++cx) {
            Cell& c = m_cells[static_cast<size_t>(cy) * m_cellsAcross + static_cast<size_t>(cx)];
            int32_t ox = cx << kShift, oy = cy << kShift;
            // A clean cell takes the new extent outright, since ClearAll leaves the old extent in
            // place.
            if (!c.dirty) {
                c.minX = Clamp(r.x1 - ox, kCell);
                c.minY = Clamp(r.y1 - oy, kCell);
                c.maxX = Clamp(r.x2 - ox, kCell);
                c.maxY = Clamp(r.y2 - oy, kCell);
            } else {
                c.minX = Clamp(std::min<int32_t>(c.minX, r.x1 - ox), kCell);
                c.minY = Clamp(std::min<int32_t>(c.minY, r.y1 - oy), kCell);
                c.maxX = Clamp(std::max<int32_t>(c.maxX, r.x2 - ox), kCell);
                c.maxY = Clamp(std::max<int32_t>(c.maxY, r.y2 - oy), kCell);
            }
            c.dirty = 1;
        }
}

void DirtyRectGrid::MarkAll()
{
    for (Cell& c : m_cells)
        c = Cell{1, 0, 0, kCell, kCell};
}

void DirtyRectGrid::ClearAll()
{
    for (Cell& c : m_cells)
        c.dirty = 0;
}

void DirtyRectGrid::CopyFrom(const DirtyRectGrid& other)
{
    if (other.m_cells.size() == m_cells.size())
        m_cells = other.m_cells;
}

// A cell clean in other stays as it is, and a cell dirty only in other is copied whole; grids with
// different cell counts leave this one unchanged.
void DirtyRectGrid::UniteWith(const DirtyRectGrid& other)
{
    if (other.m_cells.size() != m_cells.size())
        return;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        Cell& c = m_cells[i];
        const Cell& o = other.m_cells[i];
        if (c.dirty && o.dirty) {
            c.minX = std::min(c.minX, o.minX);
            c.minY = std::min(c.minY, o.minY);
            c.maxX = std::max(c.maxX, o.maxX);
            c.maxY = std::max(c.maxY, o.maxY);
        } else if (o.dirty) {
            c = o;
        }
    }
}

const DirtyRectGrid::Cell* DirtyRectGrid::GetCell(uint32_t cx, uint32_t cy) const
{
    if (cx >= m_cellsAcross || cy >= m_cellsDown)
        return nullptr;
    return &m_cells[static_cast<size_t>(cy) * m_cellsAcross + cx];
}

bool DirtyRectGrid::IsDirty(uint32_t cx, uint32_t cy) const
{
    const Cell* c = GetCell(cx, cy);
    return c != nullptr && c->dirty != 0;
}
