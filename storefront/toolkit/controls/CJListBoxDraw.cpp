// What the list box draws: bevel, selection bar, type-ahead marks, rows with their tree connectors and
// icons, and column fields.
#include "storefront/toolkit/controls/CJListBox.h"

#include <algorithm>
#include <optional>

#include "storefront/graphics/CFrameInterface.h"
#include "storefront/toolkit/BlitTypes.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJHeader.h"
#include "storefront/toolkit/controls/CJScrollBar.h"
#include "storefront/toolkit/controls/ListBoxFields.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/window/WindowDrawFrame.h"
#include "storefront/toolkit/window/WindowLook.h"

using listbox::Field;
using listbox::kTypeAheadMs;

// Contents are drawn before the base window's own drawing, and StepScroll runs last, so the frame
// just drawn used the old displayed offset and the next frame moves one step nearer the target.
void CJListBox::Draw(CFrameInterface& target)
{
    DrawContents(target, static_cast<int32_t>(m_bevelStyle));
    CJWindow::Draw(target);
    StepScroll();
}

void CJListBox::DrawContents(CFrameInterface& target, int32_t bevelStyle)
{
    // When the control is disabled, both scoped blit settings stay in force for the rest of the
    // method and dim everything drawn below. The optionals release them on return.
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
    // The selection bar and type-ahead marks are painted before the rows, so row text lands on top
    // of them. y is the row's top in client space: margin 2, row height 16, current row 5 and
    // scroll 40 give 2 + 80 - 40 = 42.
    if (m_currentRow >= 0 && GetRowCount() > 0) {
        const int32_t y = margin + m_currentRow * rh - m_displayedScroll;
        // A one-line field holding several rows gets no bar. A list showing two or more rows, or
        // holding exactly one row, does.
        if (m_visibleRows > 1 || GetRowCount() == 1)
            DrawSelectionBar(target, y);
        DrawTypeAheadMarks(target, y);
    }
    // The first row that can be on screen: scroll 40 with row height 16 starts at row 2. The loop
    // stops at the first row whose top is below the visible area, so off-screen rows are never
    // drawn. The rh > 0 guard keeps a zero row height from dividing.
    const int32_t first = rh > 0 ? m_displayedScroll / rh : 0;
    for (int32_t row = std::max(first, 0); row < GetRowCount(); ++row) {
        const int32_t y = margin + row * rh - m_displayedScroll;
        if (y >= VisibleHeight() + margin)
            break;
        // Each tree level moves the row right by one indent. When indented, the text is pushed
        // past the icon column by the icon width.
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

// Gives the same text start that DrawContents and DrawRow reach, so type-ahead marks and tooltips
// line up with the drawn text.
int32_t CJListBox::TextX(int32_t row) const
{
    const int32_t x = Margin() + static_cast<int32_t>(m_rows[static_cast<size_t>(row)].depth) * GetIndent();
    return IsIndented() ? x + GetIconWidth() : x;
}

void CJListBox::DrawTypeAheadMarks(CFrameInterface& target, int32_t y)
{
    // Marks are shown only while typing is recent. Once kTypeAheadMs has passed since the last key
    // they disappear, even though the typed text is kept until the next key.
    if (m_typeAhead.IsEmpty() || ToolkitNow() - m_lastTypedTick > kTypeAheadMs)
        return;
    CRefString text;
    GetRowText(text, m_currentRow);
    // The match may have been found in the named list's own name, which can be longer.
    const int32_t from = std::clamp(m_matchPosition, 0, static_cast<int32_t>(text.Length()));
    // Both ends are clamped to the row text. For text "Apple", match position 1 and typed "ppl",
    // from is 1 and to is 4, so the highlight spans the pixel widths of the first 1 to the first 4
    // characters.
    const int32_t to = std::min(from + static_cast<int32_t>(m_typeAhead.Length()), static_cast<int32_t>(text.Length()));
    const int32_t x = TextX(m_currentRow);
    const int32_t left = x + FontTextWidth(m_font, text, from);
    const int32_t right = x + FontTextWidth(m_font, text, to);
    CColour highlight = m_colours[2];
    if (right > left)
        target.FillRect(Rect{left, y, right, y + GetRowHeight()}, highlight);
    // The field of an editable combo box shows where typing goes on.
    const bool editableField = m_visibleRows == 1 && m_noIndentFirst && HasFocus() && IsEnabled();
    // Bit 3 of the tick count flips every 8 ticks, so this line at the end of the match blinks. It
    // runs the control's full height rather than one row.
    if (editableField && (ToolkitNow() & 8))
        target.DrawLine(right, 1, right, GetHeight() - 2, highlight);
}

void CJListBox::DrawRow(CFrameInterface& target, int32_t x, int32_t y, int32_t textOffset, int32_t row)
{
    const Row& r = m_rows[static_cast<size_t>(row)];
    std::optional<ScopedBlitAlpha> faded;
    std::optional<ScopedBlitAlpha> fadedMask;
    // Rows that cannot be selected are drawn at half strength until the scoped settings end with
    // this method.
    if (!IsSelectable(row)) {
        faded.emplace("Normal", 0.5f);
        fadedMask.emplace("Transparent Mask", 0.5f);
    }
    if (IsIndented()) {
        const int32_t indent = GetIndent();
        const int32_t depth = static_cast<int32_t>(r.depth);
        // deeper is true when this row is one level or more below the row above it, that is, the
        // first row under an opened parent.
        const bool deeper = row > 0 && r.depth > m_rows[static_cast<size_t>(row) - 1].depth;
        // Connectors from level 1, one indent wide per level, the row's own level last.
        for (int32_t k = 1; k <= depth; ++k) {
            const int32_t cx = Margin() + (k - 1) * indent;
            // The k < 32 test keeps the shift inside an unsigned 32-bit value, so levels 32 and
            // deeper count as not last.
            const bool lastAtK = k < 32 && (r.lastChildMask & (1u << k));
            // For an ancestor level, a vertical line passes through this row unless that level's
            // branch has ended. At the row's own level the choice is a corner when the row is
            // last, an open top when open tops are on and the row is deeper, and a tee otherwise.
            // Example: depth 2 with bit 1 set and bit 2 clear draws nothing at level 1 and a tee
            // at margin + indent.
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
        // The icon is centred in the icon column and vertically in the row.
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
    // Text is lowered by half the row spacing so it sits centred within the row's height.
    DrawRowText(target, x + textOffset, y + m_rowSpacing / 2, text);
}

void CJListBox::DrawRowText(CFrameInterface& target, int32_t x, int32_t y, const CRefString& text)
{
    // With no header, or a header of fewer than two columns, the whole text is drawn as one
    // left-justified string.
    if (!m_header || m_header->GetColumnCount() < 2) {
        FontDrawText(m_font, target, x, y, text, 0);
        return;
    }
    // Clipping to columns is done only when the target is a WindowDrawFrame. On other targets the
    // fields are drawn unclipped.
    auto* frame = dynamic_cast<WindowDrawFrame*>(&target);
    const int32_t inset = m_header->GetTextInset();
    for (uint32_t c = 0; c < m_header->GetColumnCount(); ++c) {
        const CRefString field = Field(text, c);
        if (field.IsEmpty())
            continue;
        const int32_t start = m_header->GetColumnStart(c);
        const int32_t width = m_header->GetColumnWidth(c);
        const uint32_t align = m_header->GetColumnAlignment(c);
        // Alignment 1 centres on the column's middle, 2 right-aligns at the right edge minus the
        // inset, and anything else left-aligns at start plus inset. With start 100, width 60 and
        // inset 4 these give 130, 156 and 104.
        const int32_t fx = align == 1 ? start + width / 2 : align == 2 ? start + width - inset : start + inset;
        Rect saved;
        if (frame) {
            // Each field stays inside its column (and left of the scroll bar).
            saved = frame->GetClip();
            int32_t right = start + width;
            if (m_scrollBar)
                right = std::min(right, m_scrollBar->GetRect().x1);
            // The column is moved into frame coordinates by adding the frame origin, takes its
            // height from the current clip, and is intersected with that clip. When ClipRect
            // reports no overlap, an empty rect is used and the field draws nothing.
            Rect column{start + frame->GetOriginX(), saved.y1, right + frame->GetOriginX(), saved.y2};
            if (!ClipRect(saved, column))
                column = Rect{};
            frame->SetClip(column);
        }
        // Alignment codes above 2 are drawn left-justified.
        const int32_t justification = static_cast<int32_t>(align <= 2 ? align : 0);
        FontDrawText(m_font, target, fx, y, field, justification);
        // An emphasised column's text is drawn a second time one pixel to the right: heavier
        // strokes in the row's own font and colour.
        if (m_header->IsColumnEmphasised(c))
            FontDrawText(m_font, target, fx + 1, y, field, justification);
        // The clip is restored before the next column, so each column's clip starts from the
        // caller's.
        if (frame)
            frame->SetClip(saved);
    }
}

// The vertical line sits mid-cell. With up it starts at the row's top, with down it reaches the
// row's bottom, and otherwise it is omitted. The horizontal arm runs from mid-cell to the cell's
// right edge: with x 2 and indent 16 the line is at 10 and the arm spans 10 to 17.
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

// Up only: the branch ends at this row.
void CJListBox::DrawCornerConnector(CFrameInterface& target, int32_t x, int32_t y)
{
    DrawConnectorLines(target, x, y, true, false);
}

// Down only: nothing joins from above.
void CJListBox::DrawOpenTopConnector(CFrameInterface& target, int32_t x, int32_t y)
{
    DrawConnectorLines(target, x, y, false, true);
}

// Up and down: the branch continues past this row.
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

// The icon is centred on its own rect's midpoint, so icons whose rect does not start at the origin
// still centre on the point. An icon missing from the library draws nothing.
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

// Returns the widest of the three icons, or 0 when none is found in the library.
int32_t CJListBox::MeasureIcons() const
{
    int32_t widest = 0;
    for (const char* name : {"Folder Closed Icon", "Folder Open Icon", "File Icon"})
        if (CFrameInterface* icon = GetToolkitGraphics().LibraryFrame(GetIconLibrary(), name))
            widest = std::max(widest, static_cast<int32_t>(icon->GetWidth()));
    return widest;
}
