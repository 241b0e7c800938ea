// Building a menu session: the one-time resource set-up, the menu's geometry, surface and desktop,
// the cursor and the session window.
#pragma once

#include <cstdint>

class CFont;
class CJThemeWindow;
class CMenuSessionWindow;
class CSequence;

// The font every menu window draws with by default: "Kelvane Main 1024"; null when the data lacks it.
CFont* GetMenuMainFont();
// The skin theme the session window wears.
constexpr const char* kMenuSessionTheme = "Plain";
// The sequences of the toolkit's cursor (its image and shape 0), of its text shape (1) and of its
// finger shape (23).
constexpr const char* kMenuPointerSequence = "MousePointer";
constexpr const char* kMenuTextSequence = "MouseText";
constexpr const char* kMenuFingerSequence = "MouseFinger";

// The resource locations, load filters, skin manager, default font and texture source, once after
// each omdll_Initialize.
void RunMenuFirstSetUp();

// The frame library's folder and load filters, unless given since the last omdll_Initialize.
void LocateMenuFrames();

// The sequence library's entry of that name; null when there is none.
CSequence* FindMenuSequence(const char* name);

// The toolkit's cursor shapes 0 (pointer), 1 (text) and 23 (finger) from the sequence library.
void SetMenuCursorShapes();

// The work of omdll_EnterMenuSession after its usage checks, for an area of at least one pixel:
// the three steps below in order.
void BuildMenuSession(uint16_t MenuType, int32_t width, int32_t height);
// The work of omdll_EnterMenuSession in a game's frame loop: the first two steps below, the window
// opened by the frames that follow (MenuSessionOpening.h), so the click that enters is answered at once.
void StartMenuSession(uint16_t MenuType, int32_t width, int32_t height);
// The session's state, the first set-up when pending, the surface and desktop for the area (kept
// from the last session of the same size) and the toolkit's cursor; with desktopLater a new
// desktop waits for BuildMenuDesktop (the opening's step), as its window look loads pictures.
void PrepareMenuSession(uint16_t MenuType, int32_t width, int32_t height, bool desktopLater = false);
// The desktop over the session's surface, unless there is one.
void BuildMenuDesktop();
// Every font of the font library, loaded and scaled to the session's scale.
void LoadMenuFonts();
// The session window with the catalogue's layout form on the desktop; the session is active then.
void OpenMenuSessionWindow(uint16_t MenuType);
// OpenMenuSessionWindow's work a part a step: the window made, its form read, then shown with its
// lists filled and the window put on the desktop. Dropped before its end, it frees what it made.
class MenuSessionWindowOpening {
public:
    MenuSessionWindowOpening() = default;
    ~MenuSessionWindowOpening();
    MenuSessionWindowOpening(const MenuSessionWindowOpening&) = delete;
    MenuSessionWindowOpening& operator=(const MenuSessionWindowOpening&) = delete;
    // True once the window is on the desktop and the session active.
    bool Step();

private:
    CJThemeWindow* m_carrier = nullptr;
    CMenuSessionWindow* m_window = nullptr;
    bool m_done = false;
};

// Frees the surface and the desktop with its windows, and drops the toolkit's pointers into the
// resource libraries, before the libraries release their items at omdll_ShutDown.
void ReleaseMenuSession();
