// Session actions reach the menu session through the session object of the current form window.
#include "storefront/forms/actions/SessionActions.h"

#include "storefront/core/os/OsMessageBox.h"
#include "storefront/core/os/RegistryValues.h"
#include "storefront/forms/CFormSession.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/FormProperties.h"

namespace {
// Null when there is no current form window, so each action below checks the result before
// touching the session.
CFormSession* Session() {
    CFormWindow* window = GetFormWindow();
    return window ? window->GetSession() : nullptr;
}
}  // namespace

void CFormActionReturnToGame::Declare(CClassInfo*) {}
OM_IMPLEMENT_CLASS(CFormActionReturnToGame, CFormAction, 1.0f, &CFormActionReturnToGame::Declare)

bool CFormActionReturnToGame::Execute() {
    // With no session nothing is ended, yet the action still answers true.
    if (CFormSession* session = Session()) session->EndMenuSession();
    return true;
}

// "New State" is a bool property that defaults to false and is stored in the byte m_NewState.
void CFormActionSetAlwaysConnectedToInternetFlagState::Declare(CClassInfo* info) {
    AddBool(info, "New State", OM_FIELD_OFFSET(CFormActionSetAlwaysConnectedToInternetFlagState, m_NewState), false);
}
OM_IMPLEMENT_CLASS(CFormActionSetAlwaysConnectedToInternetFlagState, CFormAction, 1.0f,
                   &CFormActionSetAlwaysConnectedToInternetFlagState::Declare)

bool CFormActionSetAlwaysConnectedToInternetFlagState::Execute() {
    // Any nonzero stored byte counts as on.
    const bool on = m_NewState != 0;
    // The session flag changes only when a session exists, but the registry write below runs
    // either way, storing 1 or 0 under "AlwaysConnected".
    if (CFormSession* session = Session()) session->SetAlwaysConnected(on);
    // Machine first, the user when the machine's store cannot be written; a failure is not reported.
    (void)RegWriteDword(GetProductRegistryKey().c_str(), "AlwaysConnected", on ? 1 : 0);
    // Answers true whatever the session lookup or the registry write did.
    return true;
}

void CFormActionGetAlwaysConnectedToInternetFlagState::Declare(CClassInfo*) {}
OM_IMPLEMENT_CLASS(CFormActionGetAlwaysConnectedToInternetFlagState, CFormAction, 1.0f,
                   &CFormActionGetAlwaysConnectedToInternetFlagState::Declare)

bool CFormActionGetAlwaysConnectedToInternetFlagState::Execute() {
    CFormSession* session = Session();
    // Answers false both when the flag is off and when there is no session, so a caller cannot
    // tell those cases apart.
    return session && session->IsAlwaysConnected();
}

void CFormActionSetLastWebAccessSuccessFlagState::Declare(CClassInfo* info) {
    AddBool(info, "New State", OM_FIELD_OFFSET(CFormActionSetLastWebAccessSuccessFlagState, m_NewState), false);
}
OM_IMPLEMENT_CLASS(CFormActionSetLastWebAccessSuccessFlagState, CFormAction, 1.0f,
                   &CFormActionSetLastWebAccessSuccessFlagState::Declare)

bool CFormActionSetLastWebAccessSuccessFlagState::Execute() {
    // Unlike the always-connected setter, this one writes only to the session, not to the
    // registry, and still answers true without a session.
    if (CFormSession* session = Session()) session->SetLastWebAccessSucceeded(m_NewState != 0);
    return true;
}

void CFormActionGetLastWebAccessSuccessFlagState::Declare(CClassInfo*) {}
OM_IMPLEMENT_CLASS(CFormActionGetLastWebAccessSuccessFlagState, CFormAction, 1.0f,
                   &CFormActionGetLastWebAccessSuccessFlagState::Declare)

bool CFormActionGetLastWebAccessSuccessFlagState::Execute() {
    CFormSession* session = Session();
    // As with the other getter, a missing session reads as false.
    return session && session->DidLastWebAccessSucceed();
}

void CFormActionMinimizeApplication::Declare(CClassInfo*) {}
OM_IMPLEMENT_CLASS(CFormActionMinimizeApplication, CFormAction, 1.0f, &CFormActionMinimizeApplication::Declare)

bool CFormActionMinimizeApplication::Execute() {
    // Answers true in every case.
    ActivateDesktop();
    return true;
}
