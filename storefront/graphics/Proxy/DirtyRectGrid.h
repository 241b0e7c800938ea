// A grid of 32 x 32-pixel cells, each remembering the extent of what was drawn inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storefront/blit/Rect.h"

class DirtyRectGrid {
public:
    struct Cell {
        uint8_t dirty = 0;
        uint8_t minX = 0, minY = 0, maxX = 0, maxY = 0;  // relative to the cell, max exclusive
    };

    DirtyRectGrid() = default;
    virtual ~DirtyRectGrid() = default;

    // Rebuilds the grid; every cell clean and zero.
    void SetSize(int32_t width, int32_t height);
    void MarkRect(const Rect& rect);
    void MarkPoint(int32_t x, int32_t y) { MarkRect(Rect{x, y, x + 1, y + 1}); }
    void MarkAll();
    void ClearAll();
    void CopyFrom(const DirtyRectGrid& other);
    void UniteWith(const DirtyRectGrid& other);
    bool IsDirty(uint32_t cx, uint32_t cy) const;
    const Cell* GetCell(uint32_t cx, uint32_t cy) const;
    uint32_t GetCellsAcross() const { return m_cellsAcross; }
    uint32_t GetCellsDown() const { return m_cellsDown; }

    // The merged runs: dirty cells of a row joined while they meet edge to edge with equal heights.
    template <typename Visit>
    void ForEachRun(Visit visit) const;

private:
    int32_t m_width = 0, m_height = 0;
    uint32_t m_cellsAcross = 0, m_cellsDown = 0;
    std::vector<Cell> m_cells;
    static constexpr int32_t kShift = 5;
    static constexpr int32_t kCell = 1 << kShift;
};

template <typename Visit>
void DirtyRectGrid::ForEachRun(Visit visit) const
{
    for (uint32_t cy = 0; cy < m_cellsDown; ++cy) {
        const Cell* row = &m_cells[static_cast<size_t>(cy) * m_cellsAcross];
        for (uint32_t cx = 0; cx < m_cellsAcross; ++cx) {
            const Cell& first = row[cx];
            if (!first.dirty)
                continue;
            int32_t ox = static_cast<int32_t>(cx) << kShift, oy = static_cast<int32_t>(cy) << kShift;
            Rect run{ox + first.minX, oy + first.minY, ox + first.maxX, oy + first.maxY};
            const Cell* last = &first;
            while (last->maxX == kCell && cx + 1 < m_cellsAcross) {
                const Cell& next = row[cx + 1];
                if (!next.dirty || next.minX != 0 || next.minY != last->minY || next.maxY != last->maxY)
                    break;
                ++cx;
                run.x2 = (static_cast<int32_t>(cx) << kShift) + next.maxX;
                last = &next;
            }
            visit(run);
        }
    }
}
