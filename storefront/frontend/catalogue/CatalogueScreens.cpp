// The fills of the catalogue screens, the actions they make at run time and the registration of
// the catalogue's form classes.
#include "storefront/frontend/catalogue/CatalogueScreens.h"

#include <string>

#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/actions/CFormActionLaunchWebBrowser.h"
#include "storefront/forms/actions/CompositeActions.h"
#include "storefront/forms/actions/PageActions.h"
#include "storefront/forms/controls/CFormButtonControl.h"
#include "storefront/forms/controls/CFormImageButtonControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/catalogue/CFormReferralApplicationListControl.h"
#include "storefront/frontend/catalogue/CFormReferralFilterListControl.h"
#include "storefront/frontend/catalogue/CatalogueActions.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/object/CArrayProperty.h"
#include "storefront/object/CClassInfo.h"
#include "storefront/object/CObjectPointerProperty.h"

namespace {

// The forms layer's actions keep their settings in properties only; the catalogue sets them the
// way a form file would.
void SetPropertyText(CObject* object, const char* name, const CRefString& text) {
    // A property name the class lacks is skipped silently, and the property itself turns the text
    // into its value.
    if (CProperty* property = object->GetClassInfo()->FindProperty(CRefString(name), nullptr))
        property->ValueFromText(object, text, nullptr);
}

// Grows the named object-pointer array by one and stores element in the new last slot. When the
// array is missing, holds no object pointers or cannot grow, element is deleted instead, so
// callers must not use it after the call.
void AppendOwnedObject(CObject* owner, const char* arrayName, CObject* element) {
    auto* array = dynamic_cast<CArrayProperty*>(owner->GetClassInfo()->FindProperty(CRefString(arrayName), nullptr));
    const auto* slot = array ? dynamic_cast<const CObjectPointerProperty*>(array->GetElementProperty()) : nullptr;
    // n is the old count and so the new slot's index: with two actions already held, the element
    // goes to index 2.
    const uint32_t n = array ? array->GetCount(owner) : 0;
    if (!slot || !array->SetCount(owner, n + 1)) {
        delete element;
        return;
    }
    slot->SetValue(nullptr, array->GetElement(owner, n), element);
}

// Base-10 text of the value, with a minus sign for negatives; 42 gives "42".
CRefString Decimal(int32_t value) { return CRefString(std::to_string(value).c_str()); }

// A web-link action on a "Game Info" button; the control must be a button control.
void SetGameInfoWebLink(CFormWindow& window, const char* controlName, ManagerAddition addition, int32_t id) {
    auto* button = window.FindControlAs<CFormButtonControl>(controlName);
    // Without such a button the link is not made.
    if (!button) return;
    button->SetAction(MakeWebLinkAction(BuildGameWebLink(addition, id)));
}

}  // namespace

// The game is selected before the page switch so that the "Game Info" page already has the chosen
// ID when it is shown. Only the composite goes to the session; the two inner actions live in its
// "Action" array.
CFormAction* MakeShowGameAction(int32_t applicationId) {
    auto* select = new CFormActionSelectCurrentGameOnGameInformationScreen();
    select->SetApplicationIDToDisplay(applicationId);
    auto* switchPage = new CFormActionSwitchPage();
    SetPropertyText(switchPage, "Page To Switch To", "Game Info");
    auto* both = new CMultipleActionsFormAction();
    AppendOwnedObject(both, "Action", select);
    AppendOwnedObject(both, "Action", switchPage);
    // DeleteSessionObjects unwires session objects from controls and deletes them together, so
    // callers must not delete the result.
    GetKelvaneState().AddSessionObject(both);
    return both;
}

CFormAction* MakeWebLinkAction(const CRefString& url) {
    auto* open = new CFormActionLaunchWebBrowser();
    SetPropertyText(open, "URL", url);
    GetKelvaneState().AddSessionObject(open);
    return open;
}

// Example: root "A", redirect "B", addition "C<%ChosenApplicationID%>" and ID 42 give "ABC42",
// provided the window substitutions leave those parts alone.
CRefString BuildGameWebLink(ManagerAddition addition, int32_t applicationId) {
    CRefString url;
    if (const CKelvaneManagerData* manager = GetManagerData()) {
        url = manager->GetUrlRoot();
        url += manager->GetRedirectAddition();
        // Calls the chosen getter, such as GetDownloadApplicationAddition, on the record through
        // the member pointer.
        url += (manager->*addition)();
    }
    if (CFormWindow* window = GetFormWindow()) window->ApplySubstitutions(url);
    // This replacement comes after the window's substitutions; without a window it is the only one
    // made.
    url.ReplaceAll("<%ChosenApplicationID%>", Decimal(applicationId));
    return url;
}

// ID 42 gives "42L".
CRefString GameImageName(int32_t applicationId) {
    CRefString image = Decimal(applicationId);
    image += "L";
    return image;
}

// Always returns at least the featured entry. With a non-empty other list, five more follow for
// OtherGame1ImageButton to OtherGame5ImageButton, and the IDs wrap: other IDs a, b give a, b, a,
// b, a.
std::vector<FrontPagePicture> FrontPagePictures(const CKelvaneApplicationList& layout) {
    constexpr uint32_t kOtherGameButtons = 5;
    std::vector<FrontPagePicture> pictures;
    pictures.push_back({CRefString("FeaturedApplicationImageButton"), layout.GetFeaturedApplicationID()});
    if (layout.GetOtherCount() > 0)
        for (uint32_t i = 1; i <= kOtherGameButtons; ++i)
            pictures.push_back({CRefString(("OtherGame" + std::to_string(i) + "ImageButton").c_str()),
                                layout.GetOtherApplicationID(i - 1)});
    return pictures;
}

// Each call makes a new show-game action that the session holds until it ends.
void SetGameImageButton(const CRefString& controlName, int32_t applicationId) {
    auto* button = FindFormControl<CFormImageButtonControl>(controlName);
    if (!button) return;
    button->SetDefaultImage(GameImageName(applicationId));
    button->SetAction(MakeShowGameAction(applicationId));
}

void SetGameInfoButton(const CRefString& controlName, int32_t applicationId, const CRefString* text) {
    auto* button = FindFormControl<CFormButtonControl>(controlName);
    if (!button) return;
    button->SetAction(MakeShowGameAction(applicationId));
    // A null text keeps the button's current label.
    if (text) button->SetButtonText(*text);
}

// Both controls get the same index so that the highlighted filter and the listed games match.
void FillReferralLists(uint32_t subsetIndex) {
    if (auto* filters = FindFormControl<CFormReferralFilterListControl>("Filter List"))
        filters->SelectFilter(subsetIndex);
    if (auto* games = FindFormControl<CFormReferralApplicationListControl>("Application List"))
        games->SetSubset(subsetIndex);
}

void FillGameInfoPage(int32_t applicationId) {
    CFormWindow* window = GetFormWindow();
    const CKelvaneApplicationInformation* game = FindApplicationInformation(applicationId);
    // Without a window or a record nothing is written, so the page is never half filled.
    if (!window || !game) return;
    window->SetControlImage("Application Image", game->GetBitmapName());
    window->SetControlImage("Developer Image", game->GetDeveloperLogoBitmapName());
    window->SetControlImage("ESRB Image", game->GetEsrbBitmapName());
    window->SetControlText("Developer Information", game->GetDeveloperInformation());
    window->SetControlText("Requirements", game->GetMachineRequirements());
    window->SetControlText("Application Title", game->GetGameDisplayName());
    window->SetControlText("Application Title2", game->GetGameDisplayName());
    window->SetControlText("Application Description", game->GetDescriptionLong());
    window->SetControlText("Download Size", game->GetDownloadSize());
    window->SetControlText("Price", game->GetPrice());
    // The record's own ID is used, which equals applicationId because the lookup matched on it.
    SetGameInfoWebLink(*window, "GameInfoDownloadButton", &CKelvaneManagerData::GetDownloadApplicationAddition,
                       game->GetApplicationID());
    SetGameInfoWebLink(*window, "GameInfoWebPageButton", &CKelvaneManagerData::GetApplicationWebSiteAddition,
                       game->GetApplicationID());
}

void RegisterCatalogueClasses() {
    using Getter = CClassInfo* (*)();
    static const Getter kClasses[] = {
        &CKelvaneApplicationInformation::GetStaticClassInfo,
        &CKelvaneApplicationSubset::GetStaticClassInfo,
        &CKelvaneApplicationList::GetStaticClassInfo,
        &CKelvaneManagerData::GetStaticClassInfo,
        &CAssetVersionInfo::GetStaticClassInfo,
        &CFormActionDoFrontPageCustomization::GetStaticClassInfo,
        &CFormActionSelectCurrentGameOnGameInformationScreen::GetStaticClassInfo,
        &CFormActionSelectCurrentFilterOnGameListScreen::GetStaticClassInfo,
        &CFormReferralApplicationListControl::GetStaticClassInfo,
        &CFormReferralFilterListControl::GetStaticClassInfo,
    };
    // Each call brings its class's static info into being; only that effect matters, so the
    // results are dropped.
    for (Getter getter : kClasses) (void)getter();
}
