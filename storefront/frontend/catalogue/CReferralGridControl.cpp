// The catalogue grid's row drawing: a white row, a grey picture square edged in black on its right,
// the game's name and at most two lines of its short description.
#include "storefront/frontend/catalogue/CReferralGridControl.h"

#include <algorithm>

#include "storefront/forms/CFormControl.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/graphics/CFrameInterface.h"
#include "storefront/toolkit/ToolkitGraphics.h"

namespace {

// Design offsets of the row's texts, multiplied by the form's scale.
constexpr int32_t kTextLeft = 123;
constexpr int32_t kNameTop = 10;
constexpr int32_t kDescriptionTop = 40;
constexpr int32_t kDescriptionWidth = 400;
constexpr int32_t kDescriptionLineSpacing = 4;

}  // namespace

CRefString RowDescriptionText(const CFont* font, const CRefString& description, int32_t width) {
    CRefString wrapped = GetToolkitGraphics().WrapText(font, description, width);
    const int32_t first = wrapped.Find(u'\n');
    const int32_t second = first >= 0 ? wrapped.Find(u'\n', static_cast<uint32_t>(first) + 1) : -1;
    if (second < 0) return wrapped;
    CRefString cut;
    wrapped.Mid(0, static_cast<uint32_t>(second), cut);
    cut += "...";
    return cut;
}

CReferralGridControl::CReferralGridControl(CJWindow* themeSource, CJHeader* header, float scale)
    : CJGridControl(themeSource, header), m_Scale(scale) {}

CReferralGridControl::~CReferralGridControl() = default;

void CReferralGridControl::TrackRowWindow(CJWindow* window) {
    if (window) m_RowWindows.push_back({window, window->GetRect().y1 + GetDisplayedScroll()});
}

void CReferralGridControl::FollowScroll() {
    const int32_t scroll = GetDisplayedScroll();
    for (const RowWindow& row : m_RowWindows) {
        const Rect& r = row.window->GetRect();
        if (r.y1 != row.top - scroll) row.window->MoveTo(r.x1, row.top - scroll);
    }
}

void CReferralGridControl::Draw(CFrameInterface& target) {
    FollowScroll();
    CJGridControl::Draw(target);
}

void CReferralGridControl::DrawCell(int32_t row, uint32_t column, CFrameInterface& target, const Rect& clipped) {
    if (column != 0 || row < 0 || static_cast<size_t>(row) >= m_ShownRows.size()) return;
    const int32_t side = GetRowHeight();
    // The cell handed in is already clipped; the layout is taken from the whole row, and the
    // target's clip keeps the drawing inside the visible part.
    const int32_t top = row * side - GetDisplayedScroll();
    const Rect cell{0, top, std::max(clipped.x2, GetContentAreaWidth()), top + side};
    CColour white(255, 255, 255, 255);
    CColour grey(208, 208, 208, 255);
    CColour black(0, 0, 0, 255);
    target.FillRect(cell, white);
    target.FillRect(Rect{cell.x1, cell.y1, cell.x1 + side, cell.y1 + side}, grey);
    target.DrawLine(cell.x1 + side - 1, cell.y1, cell.x1 + side - 1, cell.y1 + side - 1, black);

    const CKelvaneApplicationInformation* game =
        GetGameInformationFiles().GetRecord(static_cast<uint32_t>(m_ShownRows[static_cast<size_t>(row)]));
    if (!game) return;
    const CFont* font = GetFont();
    FontDrawText(font, target, cell.x1 + ScaleCoordinate(m_Scale, kTextLeft),
                 cell.y1 + ScaleCoordinate(m_Scale, kNameTop), game->GetGameDisplayName(), 0);
    const CRefString description =
        RowDescriptionText(font, game->GetDescriptionShort(), ScaleCoordinate(m_Scale, kDescriptionWidth));
    FontDrawMultiLineText(font, target, cell.x1 + ScaleCoordinate(m_Scale, kTextLeft),
                          cell.y1 + ScaleCoordinate(m_Scale, kDescriptionTop), description,
                          FontClearLineSpacing(font, kDescriptionLineSpacing), 0);
}
