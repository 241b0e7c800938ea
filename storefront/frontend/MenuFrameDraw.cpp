// The per-frame life of a menu session: the cursor's owner, the desktop's tick and drawing, and the
// copy of the surface's changed runs into the game's buffer in its own pixel layout.
#include "storefront/frontend/MenuFrameDraw.h"

#include <cstring>

#include "platform/Pointer.h"
#include "platform/process/TraceMarks.h"
#include "storefront/core/os/CHostWindow.h"
#include "storefront/core/os/SystemRoutines.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/GameBufferFrame.h"
#include "storefront/frontend/MenuSessionOpening.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/WindowMessages.h"
#include "storefront/frontend/download/HttpWarmUp.h"
#include "storefront/frontend/update/FrameUpdateSteps.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Proxy/CDirtyRectFrame.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/toolkit/input/CMouseState.h"
#include "storefront/toolkit/screen/CScreenWindow.h"

namespace {

// The plain page the opening shows: the catalogue's own light blue, so the page does not flash dark
// before the catalogue's picture comes.
const CColour kPlainPageColour{226, 236, 245, 255};
// What the surface clears to when the session has no background picture.
const CColour kNoPictureColour{0, 0, 0, 255};

void ShowOwnCursor(bool own) {
    CMouseState& mouse = CMouseState::Instance();
    if (own)
        mouse.UseOwnCursor();
    else
        mouse.UseSystemCursor();
    mouse.SetCursorVisible(own);
}

// The toolkit draws the cursor while it is over the menu area of the game window; elsewhere
// (another window, or the border around a centred menu) the system draws it. The window under the
// cursor comes from the process's display system: the game's window is not in this library's
// window registry.
void FollowCursor(const CKelvaneState& s) {
    HWND game = CHostWindow::Instance().m_HostWindow;
    if (game == nullptr) {
        ShowOwnCursor(true);
        return;
    }
    platform::PointerOver over;
    if (!GetWindowUnderCursor(&over) || over.window != game) {
        ShowOwnCursor(false);
        return;
    }
    const POINT& p = over.client;
    const RECT& client = over.clientRect;
    const bool inside = p.x >= s.GetOffsetX() && p.x < client.right - s.GetOffsetX() && p.y >= s.GetOffsetY() &&
                        p.y < client.bottom - s.GetOffsetY();
    if (inside) SetMenuMousePosition(p.x, p.y);
    ShowOwnCursor(inside);
}

// While the session opens, each frame shows the plain page (the desktop alone, whole on the first
// of them, which comes at once) after its share of the opening; the frame whose share opens the
// session's window shows the session's own first frame instead. A close or Escape ends the session
// at any time (WindowMessages.cpp).
void DrawOpeningFrame(CKelvaneState& s, CDirtyRectFrame& surface, void* buffer, int32_t pitch, uint16_t bufferMode,
                      bool full) {
    if (full) {
        surface.SetBackground(nullptr);
        surface.SetBackgroundColour(kPlainPageColour);
        surface.MarkAllDirty();
        surface.Clear();
    }
    // The desktop is not ticked: with no window on it, it would only drop what the player does.
    CMouseState::Instance().Update(s.GetFrameElapsedSeconds());
    if (buffer == nullptr || IsBadPointer(buffer)) return;
    GameBufferTarget target{static_cast<uint8_t*>(buffer), pitch, bufferMode, s.GetMenuWidth(),
                            s.GetMenuHeight(), s.GetOffsetX(), s.GetOffsetY()};
    if (full) PrepareFullMenuFrame(surface, target);
    if (CScreenWindow* desktop = MenuSurface::Instance().GetDesktop()) desktop->DrawScreen();
    CMouseState::Instance().DrawCursor(surface);
    CopyMenuSurface(surface, target, full, MenuSurface::Instance().TakeUpdateList());
}

}  // namespace

CFrame* MenuBackgroundPicture() {
    CFrameLibrary& frames = GetFrameLibrary();
    const int32_t index = frames.FindIndexByName(CRefString("Referral_Background"), -1);
    return index >= 0 ? frames.GetFrameByIndex(static_cast<uint32_t>(index)) : nullptr;
}

const CFrameInterface* MenuBackground(int32_t width, int32_t height) {
    CFrame* background = MenuBackgroundPicture();
    if (background == nullptr || width <= 0 || height <= 0) return nullptr;
    if (background->GetWidth() == static_cast<uint32_t>(width) && background->GetHeight() == static_cast<uint32_t>(height))
        return background;
    return GetScaledFrame(background, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

std::unique_ptr<ScaledFrameBuild> MenuBackgroundBuild(int32_t width, int32_t height) {
    CFrame* picture = MenuBackgroundPicture();
    if (picture == nullptr || width <= 0 || height <= 0 ||
        (picture->GetWidth() == static_cast<uint32_t>(width) && picture->GetHeight() == static_cast<uint32_t>(height)))
        return nullptr;
    return std::make_unique<ScaledFrameBuild>(picture, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

void PrepareFullMenuFrame(CDirtyRectFrame& surface, const GameBufferTarget& target) {
    if (target.buffer != nullptr && target.pitch > 0 && target.menuHeight > 0)
        std::memset(target.buffer, 0, static_cast<size_t>(target.menuHeight) * static_cast<size_t>(target.pitch));
    surface.MarkAllDirty();
}

void CopyMenuSurface(CDirtyRectFrame& surface, const GameBufferTarget& target, bool full, std::vector<RECT>& updates) {
    uint32_t bits = 0;
    ConverterRegistry* registry = nullptr;
    const bool known = GetBufferModeLayout(target.mode, bits, registry);
    CGameBufferFrame wrapper;
    const bool attached = known && target.menuWidth > 0 && target.menuHeight > 0 &&
                          wrapper.Attach(target.buffer, static_cast<uint32_t>(target.menuWidth),
                                         static_cast<uint32_t>(target.menuHeight), bits, target.pitch);
    updates.clear();
    if (full) {
        updates.push_back(RECT{0, 0, target.menuWidth, target.menuHeight});
    } else if (attached) {
        for (const Rect& r : surface.CollectDirtyRects(wrapper, target.offsetX, target.offsetY))
            updates.push_back(RECT{r.x1, r.y1, r.x2, r.y2});
    }
    if (attached) surface.BlitDirtyTo(wrapper, target.offsetX, target.offsetY, registry);
    surface.Clear();
}

void DrawMenuFrame(void* buffer, int32_t pitch, uint16_t bufferMode, uint16_t drawType, bool skipSharedUpdate,
                   bool showLastUpdateFailed) {
    CKelvaneState& s = GetKelvaneState();
    MenuSurface& menu = MenuSurface::Instance();
    CDirtyRectFrame* surface = menu.GetSurface();
    CScreenWindow* desktop = menu.GetDesktop();
    if (!s.IsSessionActive() || surface == nullptr) return;
    if (WasMenuMouseSeen()) FollowCursor(s);
    if (IsMenuSessionOpening()) {
        // The desktop, made by one of the steps, is of the surface's size.
        const bool full = ContinueMenuSessionOpening(static_cast<int32_t>(surface->GetWidth()),
                                                     static_cast<int32_t>(surface->GetHeight()));
        if (IsMenuSessionOpening()) {
            DrawOpeningFrame(s, *surface, buffer, pitch, bufferMode, full);
            return;
        }
        if (!s.IsSessionActive()) return;
        desktop = menu.GetDesktop();
    }
    if (desktop == nullptr) return;
    bool full = drawType == 0;
    const bool firstFrame = menu.GetFirstFrameBuffer() == nullptr;
    if (firstFrame) {
        // The page whole, the end of the wait a timing script measures from the click.
        platform::traceMark("session-first-frame");
        menu.SetFirstFrameBuffer(buffer);
        full = true;
        surface->SetBackground(MenuBackground(desktop->GetWidth(), desktop->GetHeight()));
        surface->SetBackgroundColour(kNoPictureColour);
        surface->Clear();
    }
    // Loading the web client's library takes tens of milliseconds: it is done on a worker, not in
    // the frame of the first check for updates. Not before the session's first whole frame, whose
    // tick starts the shared update's worker: a thread's start waits while the loader works.
    if (!firstFrame) StartHttpWarmUp();
    s.SetUpdateRequired(false);
    BeforeMenuTick(showLastUpdateFailed, firstFrame);
    const float elapsed = s.GetFrameElapsedSeconds();
    CMouseState::Instance().Update(elapsed);
    desktop->Update(elapsed);
    AfterMenuTick(s, desktop, skipSharedUpdate);
    // The tick may have ended the session (its windows close at their next tick); the frame is still
    // drawn, so that the game's last picture of the menu is whole.
    if (buffer != nullptr && !IsBadPointer(buffer)) {
        GameBufferTarget target{static_cast<uint8_t*>(buffer), pitch, bufferMode, s.GetMenuWidth(),
                                s.GetMenuHeight(), s.GetOffsetX(), s.GetOffsetY()};
        if (full) PrepareFullMenuFrame(*surface, target);
        desktop->DrawScreen();
        CMouseState::Instance().DrawCursor(*surface);
        CopyMenuSurface(*surface, target, full, menu.TakeUpdateList());
    }
}
