// A menu session from its entry: first set-up, geometry reused or rebuilt, the toolkit's own
// cursor, and the session window on the desktop.
#include "storefront/frontend/MenuSession.h"

#include "platform/Pointer.h"
#include "storefront/forms/FormLookup.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuPreparation.h"
#include "storefront/frontend/MenuSessionOpening.h"
#include "storefront/frontend/MenuSessionWindow.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/MenuToolkitGraphics.h"
#include "storefront/frontend/WindowMessages.h"
#include "storefront/graphics/Font/CFont.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Library/CSequenceList.h"
#include "storefront/toolkit/controls/CJThemeWindow.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/input/CursorShapes.h"
#include "storefront/toolkit/screen/CScreenWindow.h"
#include "storefront/toolkit/theme/CSkinManager.h"
#include "storefront/toolkit/window/WindowLook.h"

namespace {

constexpr const char* kMainFontName = "Kelvane Main 1024";
// Placement mode of the session window: the desktop's top-left inner corner.
constexpr int32_t kPlaceAtTopLeft = 5;

// The toolkit's own cursor: the pointer sequence, looping forwards.
void SetMenuCursorImage() {
    CMouseState::Instance().SetCursorImage(FindMenuSequence(kMenuPointerSequence), true, false);
}

}  // namespace

CFont* GetMenuMainFont() { return GetFontLibrary().GetFontByName(kMainFontName); }

void LocateMenuFrames() {
    CKelvaneState& s = GetKelvaneState();
    if (s.AreMenuFramesLocated()) return;
    s.SetMenuFramesLocated(true);
    CFrameLibrary& frames = GetFrameLibrary();
    frames.SetLocation("Frames", "Resources", 0);
    frames.SetLoadFilters(*BuildFrameLoadFilterChain());
}

void RunMenuFirstSetUp() {
    LocateMenuFrames();
    CFrameLibrary& frames = GetFrameLibrary();
    ScanFontFiles();
    GetFontLibrary().SetLocation("Fonts", "Resources", 0);
    CSequenceList& sequences = GetSequenceList();
    sequences.SetLocation("Sequences", "Resources", 0);
    sequences.CheckDuplicateNames();
    GetSkinManager().SetLocation("Skin Themes", "Resources", 0);
    // The layout forms are looked up in this list; it is made on first use, after the start-up
    // relocation of the registered lists, so it is given its folder here.
    GetGuiFormsList().SetLocation(nullptr, "Resources", 0);
    // Its forms are read afresh: a copy made ahead of one read before is of none of them.
    DropPreparedListFormCopy();
    UseMenuToolkitGraphics();
    SetDefaultWindowFont(GetMenuMainFont());
    CJWindow::SetWindowTextureSource(&frames, &frames);
}

CSequence* FindMenuSequence(const char* name) {
    CSequenceList& sequences = GetSequenceList();
    const int32_t index = sequences.FindIndexByName(CRefString(name), -1);
    return index >= 0 ? sequences.GetSequence(static_cast<uint32_t>(index)) : nullptr;
}

void SetMenuCursorShapes() {
    CJWindow::SetCursorShapeFrame(0, FindMenuSequence(kMenuPointerSequence));
    CJWindow::SetCursorShapeFrame(1, FindMenuSequence(kMenuTextSequence));
    CJWindow::SetCursorShapeFrame(23, FindMenuSequence(kMenuFingerSequence));
}

void PrepareMenuSession(uint16_t MenuType, int32_t width, int32_t height, bool desktopLater) {
    CKelvaneState& s = GetKelvaneState();
    MenuSurface& menu = MenuSurface::Instance();
    s.SetInMenu(true);
    s.NoteSessionEntered();
    NoteMenuVisitBegins();
    if (s.IsFirstSetUpPending()) {
        s.SetFirstSetUpPending(false);
        RunMenuFirstSetUp();
    }
    s.SetMenuType(MenuType);
    menu.SetFirstFrameBuffer(nullptr);
    SetMenuMouseSeen(false);
    // A session of the size of the last one keeps its surface and desktop.
    if (menu.GetSurface() == nullptr || width != s.GetMenuWidth() || height != s.GetMenuHeight()) {
        s.SetMenuGeometry(width, height);
        int32_t scaledWidth = 0;
        int32_t scaledHeight = 0;
        MenuSurface::ScaledDesignSize(s.GetScale(), scaledWidth, scaledHeight);
        menu.BuildSurface(scaledWidth, scaledHeight);
        // The pointer is the toolkit's from the plain page on.
        SetMenuCursorImage();
    }
    if (!desktopLater) BuildMenuDesktop();
    // The game's cursor is reached through the process's display system (this library has no
    // window backend of its own); tests may have put in a source of their own before.
    if (platform::currentPointerSource() == nullptr) platform::startPointerSource(nullptr);
    CMouseState& mouse = CMouseState::Instance();
    mouse.UseOwnCursor();
    mouse.SetCursorVisible(true);
    // Also when the toolkit thought it hidden already: the last session may have ended unseen.
    mouse.RefreshSystemCursor();
}

void BuildMenuDesktop() {
    MenuSurface& menu = MenuSurface::Instance();
    if (menu.GetDesktop() != nullptr) return;
    menu.BuildDesktop(GetMenuMainFont());
}

void LoadMenuFonts() {
    const float scale = GetKelvaneState().GetScale();
    CFontLibrary& fonts = GetFontLibrary();
    for (uint32_t i = 0; i < fonts.GetCount(); ++i)
        if (CFont* font = fonts.GetFontByIndex(i)) font->SetScale(scale);
}

void OpenMenuSessionWindow(uint16_t MenuType) {
    CKelvaneState& s = GetKelvaneState();
    // The carrier only lends its theme to the session window.
    CJThemeWindow* carrier = new CJThemeWindow(kMenuSessionTheme);
    CMenuSessionWindow* window = new CMenuSessionWindow(carrier, MenuType, s.GetScale());
    MenuSurface::Instance().GetDesktop()->AddChild(window, kPlaceAtTopLeft, nullptr, 0, 0, 0);
    delete carrier;
    s.SetSessionActive(true);
}

MenuSessionWindowOpening::~MenuSessionWindowOpening() {
    delete m_window;
    delete m_carrier;
}

bool MenuSessionWindowOpening::Step() {
    if (m_done) return true;
    if (m_window == nullptr) {
        // The carrier lends its theme to the window, and stays until the window is on the desktop,
        // as it does in the opening in one go.
        m_carrier = new CJThemeWindow(kMenuSessionTheme);
        m_window = new CMenuSessionWindow(m_carrier, GetKelvaneState().GetScale(), true);
        return false;
    }
    if (!m_window->ContinueOpening()) return false;
    MenuSurface::Instance().GetDesktop()->AddChild(m_window, kPlaceAtTopLeft, nullptr, 0, 0, 0);
    m_window = nullptr;
    delete m_carrier;
    m_carrier = nullptr;
    GetKelvaneState().SetSessionActive(true);
    m_done = true;
    return true;
}

void BuildMenuSession(uint16_t MenuType, int32_t width, int32_t height) {
    PrepareMenuSession(MenuType, width, height, false);
    LoadMenuFonts();
    OpenMenuSessionWindow(MenuType);
}

void StartMenuSession(uint16_t MenuType, int32_t width, int32_t height) {
    PrepareMenuSession(MenuType, width, height, true);
    LoadMenuFonts();
    BeginMenuSessionOpening(MenuType);
}

void ReleaseMenuSession() {
    DropMenuSessionOpening();
    // A game that shuts the library down in the middle of a session gets its cursor back.
    CMouseState& mouse = CMouseState::Instance();
    mouse.UseSystemCursor();
    mouse.SetCursorVisible(false);
    mouse.RefreshSystemCursor();
    MenuSurface::Instance().Destroy();
    CMouseState::Instance().SetCursorImage(nullptr, true, false);
    ClearCursorShapes();
    SetDefaultWindowFont(nullptr);
    // The look keeps the window textures it took from the frame library, which lets them go next.
    CJWindow::SetWindowTextureSource(nullptr, nullptr);
    ResetWindowLook();
    DropMenuToolkitGraphics();
}
