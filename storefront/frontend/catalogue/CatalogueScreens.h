// The catalogue screens filled from the catalogue records: the front page's featured, other and
// top games, the game list page's filter and game lists, and the "Game Info" page of one game.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/text/CRefString.h"

class CFormAction;
class CKelvaneApplicationList;
class CKelvaneManagerData;

// Selects the subset on the control "Filter List" and shows its games in the control
// "Application List" of the current form window; either control may be absent. A subset that the
// layout "Main" does not have shows an empty game list.
void FillReferralLists(uint32_t subsetIndex);

// Fills the images, texts and the two web-link buttons of the "Game Info" page with one game; a
// game that no catalogue record holds leaves the page as it is.
void FillGameInfoPage(int32_t applicationId);

// The front page's helpers: an image button showing the game's picture (its ID followed by "L"),
// and a button (with an optional new text); both then lead to the game's information page.
void SetGameImageButton(const CRefString& controlName, int32_t applicationId);
CRefString GameImageName(int32_t applicationId);
// The front page's image buttons and the games they show, from the layout: the featured game's
// first, then the other games' when the layout has any.
struct FrontPagePicture {
    CRefString control;
    int32_t applicationId = 0;
};
std::vector<FrontPagePicture> FrontPagePictures(const CKelvaneApplicationList& layout);
void SetGameInfoButton(const CRefString& controlName, int32_t applicationId, const CRefString* text);

// A new action that selects the game on the information page and switches to "Game Info"; the
// session objects own it.
CFormAction* MakeShowGameAction(int32_t applicationId);
// A new action that opens the web link; the session objects own it.
CFormAction* MakeWebLinkAction(const CRefString& url);

// A game's web link: the manager data's "URL Root", "URL Redirect Addition" and the given
// addition, with the form window's substitutions applied and "<%ChosenApplicationID%>" replaced by
// the game's ID. Without the manager data record the parts are empty.
using ManagerAddition = const CRefString& (CKelvaneManagerData::*)() const;
CRefString BuildGameWebLink(ManagerAddition addition, int32_t applicationId);

// Makes the catalogue's form actions and controls known to the class registry, so that form files
// can name them.
void RegisterCatalogueClasses();
