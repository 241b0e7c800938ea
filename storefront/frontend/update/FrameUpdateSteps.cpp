// The update steps of a menu frame.
#include "storefront/frontend/update/FrameUpdateSteps.h"

#include "storefront/core/os/RegistryValues.h"
#include "storefront/forms/CFormWindow.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/download/CDownloadWorkerWindow.h"
#include "storefront/frontend/update/SharedUpdate.h"
#include "storefront/toolkit/screen/CScreenWindow.h"

namespace {

constexpr float kOneTick = 0.033333335f;  // the desktop closes what was asked to close
constexpr uint16_t kCatalogueMenu = 1;

bool g_sharedUpdateDone = false;
SharedUpdateCheck g_check = nullptr;

void ShowPage(const char* page) {
    if (CFormWindow* window = GetFormWindow()) window->SwitchToPage(CRefString(page));
}

void Tick(CScreenWindow* desktop) {
    if (desktop) desktop->Update(kOneTick);
}

}  // namespace

void SetSharedUpdateCheckForTesting(SharedUpdateCheck check) { g_check = check; }

void BeforeMenuTick(bool showLastUpdateFailed, bool firstFrameOfSession) {
    if (firstFrameOfSession) g_sharedUpdateDone = false;
    if (showLastUpdateFailed) ShowPage("LastUpdateFailed");
}

void AfterMenuTick(CKelvaneState& state, CScreenWindow* desktop, bool skipSharedUpdate) {
    bool firstAttempt = false;
    if (!state.IsUpdateRequired() && state.GetMenuType() == kCatalogueMenu && !skipSharedUpdate &&
        !g_sharedUpdateDone && !IsWebDownloadRunning()) {
        g_sharedUpdateDone = true;
        if (g_check ? g_check() : PerformSharedSystemUpdate()) state.SetUpdateRequired(true);
        if (!state.IsFirstSharedUpdateAttemptDone()) {
            firstAttempt = true;
            (void)RegWriteDword(GetGameRegistryKey(static_cast<uint32_t>(state.GetApplicationID())).c_str(),
                                "DoneFirstSharedUpdateAttempt", 1);
            state.SetFirstSharedUpdateAttemptDone(true);
        }
    }
    if (!state.IsUpdateRequired()) return;
    ShowPage(firstAttempt ? "PerformingKelvaneUpdateFullScreen" : "PerformingKelvaneUpdate");
    Tick(desktop);
}

void AfterMenuDraw(CKelvaneState& state, CScreenWindow* desktop) {
    if (!state.IsUpdateRequired()) return;
    state.EndMenuSession();
    Tick(desktop);
}
