// The session state as the form session: what form actions run in a form window change in it.
#include <gtest/gtest.h>

#include <memory>

#include "storefront/forms/CFormWindow.h"
#include "storefront/forms/actions/SessionActions.h"
#include "storefront/frontend/CKelvaneState.h"

namespace {

TEST(FormSession, SessionActionsReachTheSessionState) {
    CKelvaneState& s = GetKelvaneState();
    // The actions take no window or state argument. Their effects show up in s once the window
    // holds s as its session.
    auto window = std::make_unique<CFormWindow>(nullptr, 64, 48, 1.0f);
    window->SetSession(&s);
    s.SetSessionActive(true);
    s.SetLastWebAccessSucceeded(true);

    CFormActionSetLastWebAccessSuccessFlagState setWeb;
    CFormActionGetLastWebAccessSuccessFlagState getWeb;
    EXPECT_TRUE(getWeb.Execute());
    // Execute answers true, and the new state it sets is false, so the flag is cleared.
    EXPECT_TRUE(setWeb.Execute()) << "New State defaults to false";
    EXPECT_FALSE(s.DidLastWebAccessSucceed());
    EXPECT_FALSE(getWeb.Execute());

    CFormActionGetAlwaysConnectedToInternetFlagState getConnected;
    s.SetAlwaysConnected(true);
    EXPECT_TRUE(getConnected.Execute());
    s.SetAlwaysConnected(false);
    EXPECT_FALSE(getConnected.Execute());

    CFormActionReturnToGame back;
    // Returning to the game ends the active session.
    EXPECT_TRUE(back.Execute());
    EXPECT_FALSE(s.IsSessionActive());

    // The window goes first, and then the flag is restored so the shared state is left as it was
    // found.
    window.reset();
    s.SetLastWebAccessSucceeded(true);
}

}  // namespace
