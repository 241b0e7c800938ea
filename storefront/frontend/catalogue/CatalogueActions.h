// The catalogue's form actions: fill the front page, show one game's information, pick a filter.
#pragma once

#include <cstdint>

#include "storefront/forms/actions/CFormAction.h"

// An action with no settings of its own.
class CFormActionDoFrontPageCustomization : public CFormAction {
    OM_FORM_ACTION(CFormActionDoFrontPageCustomization)
};

// Holds the game to show; MakeShowGameAction sets it and runs it before switching to the "Game
// Info" page.
class CFormActionSelectCurrentGameOnGameInformationScreen : public CFormAction {
    OM_FORM_ACTION(CFormActionSelectCurrentGameOnGameInformationScreen)
    int32_t GetApplicationIDToDisplay() const { return m_ApplicationIDToDisplay; }
    void SetApplicationIDToDisplay(int32_t id) { m_ApplicationIDToDisplay = id; }

private:
    // 0 is the ID that the catalogue lookups treat as no game.
    int32_t m_ApplicationIDToDisplay = 0;
};

// Carries the index of the filter to select on the game list screen.
class CFormActionSelectCurrentFilterOnGameListScreen : public CFormAction {
    OM_FORM_ACTION(CFormActionSelectCurrentFilterOnGameListScreen)
    int32_t GetFilterIndexToSelect() const { return m_FilterIndexToSelect; }

private:
    int32_t m_FilterIndexToSelect = 0;
};
