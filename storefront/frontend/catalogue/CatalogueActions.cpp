// The catalogue's form actions; each answers true.
#include "storefront/frontend/catalogue/CatalogueActions.h"

#include <string>

#include "storefront/forms/FormProperties.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/frontend/catalogue/CatalogueScreens.h"

namespace {

constexpr uint32_t kTopGameButtons = 10;

CRefString NumberedName(const char* prefix, uint32_t i, const char* suffix) {
    return CRefString((prefix + std::to_string(i) + suffix).c_str());
}

}  // namespace

void CFormActionDoFrontPageCustomization::Declare(CClassInfo*) {}
OM_IMPLEMENT_CLASS(CFormActionDoFrontPageCustomization, CFormAction, 1.0f,
                   &CFormActionDoFrontPageCustomization::Declare)

bool CFormActionDoFrontPageCustomization::Execute() {
    // Without the layout, or with an empty list, there is nothing to show: those buttons stay as
    // the form file has them.
    const CKelvaneApplicationList* main = GetMainApplicationList();
    if (!main) return true;
    const int32_t featured = main->GetFeaturedApplicationID();
    const std::vector<FrontPagePicture> pictures = FrontPagePictures(*main);
    // The featured game's picture and button, then the other games' pictures.
    for (size_t i = 0; i < pictures.size(); ++i) {
        SetGameImageButton(pictures[i].control, pictures[i].applicationId);
        if (i == 0) SetGameInfoButton("FeaturedApplicationMoreInfoButton", featured, nullptr);
    }
    if (main->GetTopCount() == 0) return true;
    for (uint32_t i = 1; i <= kTopGameButtons; ++i) {
        const int32_t id = main->GetTopApplicationID(i - 1);
        // A game missing from the catalogue counts as one without a name.
        const CKelvaneApplicationInformation* game = FindApplicationInformation(id);
        CRefString name = game ? game->GetGameDisplayName() : CRefString();
        if (name.IsEmpty()) name = "<NAME MISSING>";
        CRefString text = NumberedName("", i, ". &");
        text += name;
        text += "&";
        SetGameInfoButton(NumberedName("TopGame", i, "Button"), id, &text);
    }
    return true;
}

void CFormActionSelectCurrentGameOnGameInformationScreen::Declare(CClassInfo* info) {
    AddRangedInt(info, "ApplicationID To Display",
                 OM_FIELD_OFFSET(CFormActionSelectCurrentGameOnGameInformationScreen, m_ApplicationIDToDisplay), 0, 0,
                 0);
}
OM_IMPLEMENT_CLASS(CFormActionSelectCurrentGameOnGameInformationScreen, CFormAction, 1.0f,
                   &CFormActionSelectCurrentGameOnGameInformationScreen::Declare)

bool CFormActionSelectCurrentGameOnGameInformationScreen::Execute() {
    FillGameInfoPage(m_ApplicationIDToDisplay);
    return true;
}

void CFormActionSelectCurrentFilterOnGameListScreen::Declare(CClassInfo* info) {
    AddRangedInt(info, "Filter Index To Select",
                 OM_FIELD_OFFSET(CFormActionSelectCurrentFilterOnGameListScreen, m_FilterIndexToSelect), 0, 0, 0);
}
OM_IMPLEMENT_CLASS(CFormActionSelectCurrentFilterOnGameListScreen, CFormAction, 1.0f,
                   &CFormActionSelectCurrentFilterOnGameListScreen::Declare)

bool CFormActionSelectCurrentFilterOnGameListScreen::Execute() {
    // A negative index names no subset, as one past the end does.
    FillReferralLists(static_cast<uint32_t>(m_FilterIndexToSelect));
    return true;
}
