// Actions on the menu session: returning to the game, the two connection flags, minimising.
#pragma once

#include "storefront/forms/actions/CFormAction.h"

class CFormActionReturnToGame : public CFormAction {
    OM_FORM_ACTION(CFormActionReturnToGame)
};

// Sets the session flag when there is a session, stores it in the registry, and answers true.
class CFormActionSetAlwaysConnectedToInternetFlagState : public CFormAction {
    OM_FORM_ACTION(CFormActionSetAlwaysConnectedToInternetFlagState)

private:
    // Loaded from "New State"; any nonzero value means on.
    uint8_t m_NewState = 0;
};

// Its answer is the flag itself, false also when there is no session.
class CFormActionGetAlwaysConnectedToInternetFlagState : public CFormAction {
    OM_FORM_ACTION(CFormActionGetAlwaysConnectedToInternetFlagState)
};

// Changes only the session flag, never the registry.
class CFormActionSetLastWebAccessSuccessFlagState : public CFormAction {
    OM_FORM_ACTION(CFormActionSetLastWebAccessSuccessFlagState)

private:
    uint8_t m_NewState = 0;
};

class CFormActionGetLastWebAccessSuccessFlagState : public CFormAction {
    OM_FORM_ACTION(CFormActionGetLastWebAccessSuccessFlagState)
};

// Activates the desktop and answers true.
class CFormActionMinimizeApplication : public CFormAction {
    OM_FORM_ACTION(CFormActionMinimizeApplication)
};
