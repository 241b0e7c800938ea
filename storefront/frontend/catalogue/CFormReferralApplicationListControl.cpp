// The game list control: a header and a grid of fixed-height rows, refilled from the selected
// subset of the layout "Main"; each row adds its buttons and picture to the grid.
#include "storefront/frontend/catalogue/CFormReferralApplicationListControl.h"

#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/FormProperties.h"
#include "storefront/forms/actions/CFormAction.h"
#include "storefront/frontend/catalogue/CReferralGridControl.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/frontend/catalogue/CatalogueScreens.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/toolkit/ToolkitGraphics.h"
#include "storefront/toolkit/controls/CJButton.h"
#include "storefront/toolkit/controls/CJHeader.h"
#include "storefront/toolkit/controls/CJImageButton.h"
#include "storefront/toolkit/controls/CJThemeWindow.h"

namespace {

// Rows start with this many before the first fill sets the real count.
constexpr int32_t kInitialRowCount = 5;
// Design offsets of a row's children from the row's top left.
constexpr int32_t kButtonLeft = 530;
// The first button sits this far below the row's top and the second at kMoreInfoTop; both are
// scaled and added to the row's top in AddRow.
constexpr int32_t kDownloadTop = 22;
constexpr int32_t kMoreInfoTop = 60;
constexpr int32_t kPictureLeft = 4;
constexpr int32_t kPictureTop = 4;
// Each row child is placed in pixel coordinates and is flagged so that it does not grow the grid,
// which keeps its height from Create.
constexpr uint32_t kRowPlacementFlags = kPlaceNoGrow | kPlacePixels;

// The window goes out of sight and input at once, and the toolkit deletes it at its next tick: a
// row's own button may be running the click that led here.
void RetireWindow(CJWindow* window) {
    // DestroyWidget can run before Create or a second time, when the pointers are already null.
    if (!window) return;
    window->Show(false, false);
    window->SetEnabled(false);
    window->RequestClose();
}

}  // namespace

// Registers the three sizes as form properties under these names; Create scales them from design
// units.
void CFormReferralApplicationListControl::Declare(CClassInfo* info) {
    using C = CFormReferralApplicationListControl;
    AddRangedInt(info, "Control Width", OM_FIELD_OFFSET(C, m_ControlWidth), 0, 0, 0);
    AddRangedInt(info, "Number Of Rows", OM_FIELD_OFFSET(C, m_NumberOfRows), 0, 0, 0);
    AddRangedInt(info, "Height Of Each Row", OM_FIELD_OFFSET(C, m_HeightOfEachRow), 0, 0, 0);
}
OM_IMPLEMENT_CLASS(CFormReferralApplicationListControl, CFormControl, 1.0f,
                   &CFormReferralApplicationListControl::Declare)

CFormReferralApplicationListControl::~CFormReferralApplicationListControl() {
    DestroyWidget();
    DestroyProperties();
}

// The header spans the scaled control width, and the grid below it shows m_NumberOfRows rows. A
// fill can set more rows than that, and the grid scrolls them. The grid is returned as the
// control's widget.
CJWindow* CFormReferralApplicationListControl::Create(CJWindow* themeSource, CJWindow* parent, int32_t*) {
    const int32_t width = Scaled(m_ControlWidth);
    const int32_t rowHeight = Scaled(m_HeightOfEachRow);
    m_Header = new CJHeader(themeSource);
    m_Header->SetSize(width, 0);
    m_Header->AddColumn(width, nullptr, 0, 0, 0, CRefString());
    m_Widget = new CReferralGridControl(themeSource, m_Header, GetScale());
    m_Widget->SetRowHeight(rowHeight);
    m_Widget->SetRowCount(kInitialRowCount);
    // The grid takes the header's width so that its one column lines up with the header.
    m_Widget->SetSize(m_Header->GetWidth(), m_NumberOfRows * rowHeight);
    parent->AddChild(m_Header, 5, nullptr, Scaled(GetX()), Scaled(GetY()), kPlacePixels);
    // Mode 8 puts the grid right under the previous sibling, the header.
    parent->AddChild(m_Widget, 8, nullptr, 0, kDefaultSpacing, 0);
    // Fills the grid from m_SubsetIndex at once, so a subset set before Create is shown.
    UpdateWidget();
    return m_Widget;
}

// Every fill rebuilds all row windows, so the previous ones are retired here first.
void CFormReferralApplicationListControl::ClearRows() {
    for (CJWindow* row : m_RowWindows) RetireWindow(row);
    m_RowWindows.clear();
    // The grid stops moving the retired windows while they wait for deletion.
    if (m_Widget) m_Widget->ForgetRowWindows();
    // Retired image buttons are no longer drawn, so their pictures can go now.
    m_Pictures.clear();
}

void CFormReferralApplicationListControl::DestroyWidget() {
    // Rows go first because ClearRows still needs m_Widget to make the grid forget them.
    ClearRows();
    RetireWindow(m_Widget);
    RetireWindow(m_Header);
    m_Widget = nullptr;
    m_Header = nullptr;
}

void CFormReferralApplicationListControl::SetSubset(uint32_t index) {
    m_SubsetIndex = index;
    UpdateWidget();
}

// Take a subset listing ids 7 then 3, and catalogue records whose ids are 3, 7, 3. Rows become {1,
// 0, 2}: subset order first, then catalogue order within a game.
void CFormReferralApplicationListControl::UpdateWidget() {
    // There is no grid before Create or after DestroyWidget, and m_SubsetIndex is kept for the
    // next fill.
    if (!m_Widget) return;
    const CKelvaneApplicationList* main = GetMainApplicationList();
    // With no layout, or no subset at the index, rows stays empty and the grid is cleared.
    const CKelvaneApplicationSubset* subset = main ? main->GetSubset(m_SubsetIndex) : nullptr;
    std::vector<int32_t> rows;
    if (subset) {
        CGameInformationList& games = GetGameInformationFiles();
        const uint32_t count = games.GetCount();
        for (uint32_t a = 0; a < subset->GetApplicationCount(); ++a) {
            const int32_t id = subset->GetApplicationID(a);
            // Every record of the game makes a row, in catalogue order.
            for (uint32_t i = 0; i < count; ++i) {
                const CKelvaneApplicationInformation* game = games.GetRecord(i);
                if (game && game->GetApplicationID() == id) rows.push_back(static_cast<int32_t>(i));
            }
        }
    }
    // The count is taken before rows is moved into the grid.
    const int32_t rowCount = static_cast<int32_t>(rows.size());
    m_Widget->SetShownRows(std::move(rows));
    m_Widget->SetRowCount(rowCount);
    m_Widget->SelectRow(0, false);
    ClearRows();
    if (rowCount == 0) return;
    CJThemeWindow theme("Main_Regular_Font");
    for (int32_t r = 0; r < rowCount; ++r)
        AddRow(&theme, static_cast<uint32_t>(r), m_Widget->GetShownRows()[static_cast<size_t>(r)]);
}

void CFormReferralApplicationListControl::AddRow(CJWindow* themeSource, uint32_t row, int32_t catalogueIndex) {
    // A catalogue index with no record adds no windows; DrawCell still paints that row's
    // background.
    const CKelvaneApplicationInformation* game = GetGameInformationFiles().GetRecord(static_cast<uint32_t>(catalogueIndex));
    if (!game) return;
    const int32_t id = game->GetApplicationID();
    // The row height is already scaled. For example, row 2 with a height of 120 has its top at
    // 240, and its download button sits at 240 plus the scaled kDownloadTop.
    const int32_t top = static_cast<int32_t>(row) * m_Widget->GetRowHeight();
    const int32_t left = Scaled(kButtonLeft);

    auto* download = new CJButton(themeSource, "&Try it Now - Free!&", nullptr);
    download->SetFingerCursor(true);
    download->SetClickCallback(new CFormActionCallback(
        MakeWebLinkAction(BuildGameWebLink(&CKelvaneManagerData::GetDownloadApplicationAddition, id))));
    m_Widget->AddChild(download, 5, nullptr, left, top + Scaled(kDownloadTop), kRowPlacementFlags);
    m_RowWindows.push_back(download);
    m_Widget->TrackRowWindow(download);

    // One action object serves both the more-info button and the picture.
    CFormAction* showGame = MakeShowGameAction(id);
    auto* moreInfo = new CJButton(themeSource, "&More Info...&", nullptr);
    moreInfo->SetFingerCursor(true);
    moreInfo->SetClickCallback(new CFormActionCallback(showGame));
    m_Widget->AddChild(moreInfo, 5, nullptr, left, top + Scaled(kMoreInfoTop), kRowPlacementFlags);
    m_RowWindows.push_back(moreInfo);
    m_Widget->TrackRowWindow(moreInfo);

    auto* picture = new CJImageButton(themeSource, "", nullptr);
    picture->SetFingerCursor(true);
    const CFormWindow* window = GetFormWindow();
    // The scale comes from the form window when there is one, otherwise from this control.
    const float scale = window ? window->GetScale() : GetScale();
    if (CFrameInterface* frame = GetToolkitGraphics().LibraryFrame(nullptr, game->GetBitmapName().c_str())) {
        // The picture is half the library frame's size times the scale. A 200 by 150 frame at
        // scale 1.0 becomes 100 by 75.
        const float width = static_cast<float>(frame->GetWidth()) * 0.5f * scale;
        const float height = static_cast<float>(frame->GetHeight()) * 0.5f * scale;
        std::unique_ptr<CFrameInterface> half(
            width >= 1.0f && height >= 1.0f
                ? ScaleFrame(frame, static_cast<uint32_t>(width), static_cast<uint32_t>(height))
                : nullptr);
        // Under one pixel on either side no frame is made, and the picture button keeps no image.
        if (half) {
            picture->SetDefaultImage(half.get());
            // The button is given only the raw pointer, so m_Pictures owns the frame until the
            // next ClearRows.
            m_Pictures.push_back(std::move(half));
        }
    }
    picture->SetClickCallback(new CFormActionCallback(showGame));
    // The picture is placed from the grid's left edge, not from the buttons' column.
    m_Widget->AddChild(picture, 5, nullptr, Scaled(kPictureLeft), top + Scaled(kPictureTop), kRowPlacementFlags);
    m_RowWindows.push_back(picture);
    m_Widget->TrackRowWindow(picture);
}
