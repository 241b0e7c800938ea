// The menu session's form window: the scroll bars' scale, the cursor shapes, the substitution
// table and the catalogue's layout form.
#include "storefront/frontend/MenuSessionWindow.h"

#include "storefront/forms/CForm.h"
#include "storefront/forms/CFormSession.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/VersionText.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/frontend/update/SharedUpdate.h"
#include "storefront/object/CActiveIds.h"
#include "storefront/toolkit/controls/CJScrollBar.h"
#include "storefront/toolkit/screen/CScreenWindow.h"

namespace {

ReferralListFiller g_ReferralListFiller = nullptr;

// What the form actions ask of the session, answered by the session-state record.
class KelvaneFormSession final : public CFormSession {
public:
    void EndMenuSession() override { GetKelvaneState().EndMenuSession(); }
    bool IsAlwaysConnected() const override { return GetKelvaneState().IsAlwaysConnected(); }
    void SetAlwaysConnected(bool on) override { GetKelvaneState().SetAlwaysConnected(on); }
    bool DidLastWebAccessSucceed() const override { return GetKelvaneState().DidLastWebAccessSucceed(); }
    void SetLastWebAccessSucceeded(bool on) override { GetKelvaneState().SetLastWebAccessSucceeded(on); }
};

KelvaneFormSession g_FormSession;

int32_t DesktopWidth() {
    CScreenWindow* desktop = MenuSurface::Instance().GetDesktop();
    return desktop ? desktop->GetWidth() : 0;
}

int32_t DesktopHeight() {
    CScreenWindow* desktop = MenuSurface::Instance().GetDesktop();
    return desktop ? desktop->GetHeight() : 0;
}

CRefString Decimal(int64_t value) {
    CRefString text;
    text.Format("%lld", static_cast<long long>(value));
    return text;
}

void AddSessionSubstitutions(CFormWindow& window) {
    const CKelvaneState& s = GetKelvaneState();
    CRefString price;
    price.Format("$%.2f", static_cast<double>(s.GetApplicationPrice()));
    window.AddSubstitution("<%ApplicationName%>", s.GetApplicationName());
    window.AddSubstitution("<%ApplicationID%>", Decimal(s.GetApplicationID()));
    window.AddSubstitution("<%ApplicationPrice%>", price);
    // Without the manager data the addresses are empty: no page can reach the web then.
    const CKelvaneManagerData* manager = GetManagerData();
    const CRefString none;
    window.AddSubstitution("<%URLRoot%>", manager ? manager->GetUrlRoot() : none);
    window.AddSubstitution("<%URLRedirectAddition%>", manager ? manager->GetRedirectAddition() : none);
    window.AddSubstitution("<%URLRedirectUpdateClientAddition%>", manager ? manager->GetUpdateClientAddition() : none);
    window.AddSubstitution("<%URLRedirectDownloadApplicationAddition%>",
                           manager ? manager->GetDownloadApplicationAddition() : none);
    window.AddSubstitution("<%URLRedirectDownloadFeaturedApplicationAddition%>",
                           manager ? manager->GetDownloadFeaturedApplicationAddition() : none);
    window.AddSubstitution("<%URLRedirectApplicationWebSiteAddition%>",
                           manager ? manager->GetApplicationWebSiteAddition() : none);
    window.AddSubstitution("<%URLRedirectFeaturedApplicationWebSiteAddition%>",
                           manager ? manager->GetFeaturedApplicationWebSiteAddition() : none);
    window.AddSubstitution("<%URLRedirectKelvaneWebSiteAddition%>",
                           manager ? manager->GetKelvaneWebSiteAddition() : none);
    // The versions of the installed packs, as the updates compare them: a loose record beside a pack
    // keeps the first version after every update.
    const CActiveIds& ids = CActiveIds::Instance();
    window.AddSubstitution("<%KelvaneVersionNumber%>", Decimal(InstalledVersion("Kelvane", ids.GetKelvaneId())));
    window.AddSubstitution("<%ApplicationVersionNumber%>",
                           Decimal(InstalledVersion("Application", ids.GetApplicationId())));
    window.AddSubstitution("<%ChannelVersionNumber%>", Decimal(InstalledVersion("Channel", ids.GetChannelId())));
    const int32_t featured = GetFeaturedApplicationID();
    window.AddSubstitution("<%FeaturedApplicationID%>", Decimal(featured));
    // A featured game missing from the catalogue leaves its texts empty rather than naming another.
    const CKelvaneApplicationInformation* game = FindApplicationInformation(featured);
    window.AddSubstitution("<%FeaturedApplicationName%>", game ? game->GetGameDisplayName() : none);
    window.AddSubstitution("<%FeaturedApplicationBitmapName%>", game ? game->GetBitmapName() : none);
    window.AddSubstitution("<%FeaturedApplicationDescriptionShort%>", game ? game->GetDescriptionShort() : none);
    window.AddSubstitution("<%FeaturedApplicationDescriptionMedium%>", game ? game->GetDescriptionMedium() : none);
    window.AddSubstitution("<%FeaturedApplicationDescriptionLong%>", game ? game->GetDescriptionLong() : none);
    window.AddSubstitution("<%LibVersionNumber%>", Decimal(s.GetLibVersion()));
    window.AddSubstitution("<%BuildVersionNumber%>", Decimal(kKelvaneBuildNumber));
}

}  // namespace

void SetReferralListFiller(ReferralListFiller filler) { g_ReferralListFiller = filler; }

CMenuSessionWindow::CMenuSessionWindow(CJWindow* themeSource, uint16_t MenuType, float scale)
    : CMenuSessionWindow(themeSource, scale, true) {
    (void)MenuType;
    while (!ContinueOpening()) {
    }
}

CMenuSessionWindow::CMenuSessionWindow(CJWindow* themeSource, float scale, bool formLater)
    : CFormWindow(themeSource, DesktopWidth(), DesktopHeight(), scale) {
    (void)formLater;
    SetSession(&g_FormSession);
    SetScrollBarScale(scale * 1.5f);
    SetMenuCursorShapes();
    AddSessionSubstitutions(*this);
}

bool CMenuSessionWindow::ContinueOpening() {
    switch (m_OpeningStep) {
    case 0: {
        bool fileFailed = false;
        m_PreparedForm = PrepareForm(kMenuLayoutForm, fileFailed);
        break;
    }
    case 1:
        if (m_PreparedForm) InstallForm(m_PreparedForm, "");
        m_PreparedForm = nullptr;
        // The lists are filled in the same step, a small part of it: a step of their own would end
        // the opening a frame later, and the page whole a display frame later.
        // Looked up again so that the record is loaded before the lists are filled from it.
        (void)GetManagerData();
        if (g_ReferralListFiller) g_ReferralListFiller(0);
        break;
    default:
        return true;
    }
    return ++m_OpeningStep > 1;
}

CMenuSessionWindow::~CMenuSessionWindow() {
    // A form read but not yet shown is still this window's.
    delete m_PreparedForm;
}
