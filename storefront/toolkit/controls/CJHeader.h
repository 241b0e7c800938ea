// The strip of column titles above a multi-column list or grid: column layout, edge dragging to
// resize, and title clicks that choose the sort column and flip its direction.
#pragma once

#include <memory>
#include <vector>

#include "storefront/graphics/CColour.h"
#include "storefront/toolkit/window/CJWindow.h"

// A small owned callback a header runs when its sort or a column width changes.
class CJHeaderCallback {
public:
    virtual ~CJHeaderCallback() = default;
    // Runs after the change it reports, once the header's columns and sort state already hold the
    // new values.
    virtual void Invoke(class CJHeader* header) = 0;
};

class CJHeader : public CJWindow {
public:
    explicit CJHeader(CJWindow* themeSource);
    ~CJHeader() override;

    // Draw reads alignment 1 as centred and 2 as right, with anything else as left. sortKind 0
    // marks a numeric column.
    void AddColumn(int32_t width, CFont* font, uint32_t alignment, uint32_t sortKind, uint32_t sortDirection,
                   const CRefString& title);
    void SetColumnWidth(uint32_t column, int32_t width);
    void ResizeColumnBy(uint32_t column, int32_t delta);
    int32_t GetColumnWidth(uint32_t column) const;
    int32_t GetColumnStart(uint32_t column) const;
    uint32_t GetColumnAlignment(uint32_t column) const;
    bool IsColumnEmphasised(uint32_t column) const;
    bool IsNumericColumn(uint32_t column) const;
    uint32_t GetSortDirection(uint32_t column) const;
    void SetSortDirection(uint32_t column, uint32_t direction);
    void SetColumnResizable(uint32_t column, bool on);
    void SetColumnEmphasised(uint32_t column, bool on);
    // Stays 0 until a title click picks another column.
    uint32_t GetSortColumn() const { return m_sortColumn; }
    uint32_t GetColumnCount() const { return static_cast<uint32_t>(m_columns.size()); }
    int32_t GetTextInset() const { return m_textInset; }
    const CColour& GetLineColour() const { return m_lineColour; }
    // A value of 0 or less stops Layout from stretching the last column.
    void SetTotalWidth(int32_t width);
    // While locked, drags go to the base window and no edge cursor is shown.
    void SetLocked(bool on) { m_locked = on ? 1 : 0; }
    void SetSortChangedCallback(CJHeaderCallback* callback);
    void SetColumnResizedCallback(CJHeaderCallback* callback);
    int32_t HitTestColumnEdge(int32_t x) const;
    int32_t ColumnAtX(int32_t x) const;

    void Draw(CFrameInterface& target) override;
    bool OnMouseUp(int32_t button, const JPoint& point) override;
    bool OnMouseDrag(const JPoint& point, const JPoint& delta, uint32_t buttons, CSequence*& cursorOut) override;
    uint32_t GetCursor(const JPoint& localPoint) override;

private:
    struct Column {
        int32_t start = 0;
        int32_t width = 1;
        float fraction = 0.0f;
        CRefString title;
        CFont* font = nullptr;
        // When present, drawn centred in place of the title.
        std::unique_ptr<CFrameInterface> image;
        uint8_t resizable = 1;
        uint8_t emphasised = 0;
        uint32_t alignment = 0;
        uint32_t sortKind = 0;
        // Title clicks toggle this between 0 and 1.
        uint32_t sortDirection = 0;
    };
    void Layout();
    JPoint ToHeader(const JPoint& point) const;
    const Column* At(uint32_t column) const { return column < m_columns.size() ? &m_columns[column] : nullptr; }

    std::vector<Column> m_columns;
    CColour m_lineColour;
    // -1 while no edge drag is in progress.
    int32_t m_resizingColumn = -1;
    int32_t m_totalWidth = 0;
    int32_t m_textInset = 3;
    uint32_t m_sortColumn = 0;
    // Whether the pointer is still over the pressed title and inside the header's height during a
    // drag.
    uint8_t m_pressedInside = 0;
    uint8_t m_pressed = 0;
    uint8_t m_locked = 0;
    // -1 when no title is pressed; a release only sorts when it lands on this same column.
    int32_t m_pressedColumn = -1;
    CJHeaderCallback* m_sortChanged = nullptr;
    CJHeaderCallback* m_columnResized = nullptr;
};
