// The session's opening in steps of one picture, the background and the window, run by the frames.
#include "storefront/frontend/MenuSessionOpening.h"

#include <chrono>

#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/graphics/Library/CFrameLibrary.h"

namespace {

// What one frame may spend on the opening after its first step: a picture compiled on a first visit
// takes longer alone, one read from the cache far less, so several of those share a frame.
constexpr std::chrono::milliseconds kFrameBudget{4};

struct Opening {
    bool active = false;
    bool shown = false;  // its first frame was shown
    uint16_t menuType = 0;
    uint32_t nextPicture = 0;  // the frame library's entries before it are loaded (or failed to)
    bool backgroundReady = false;
};

Opening g_opening;

// One step: the next picture not yet loaded, else the background at the menu's size, else the
// window. Answers false once nothing is left.
bool RunStep(int32_t width, int32_t height) {
    CFrameLibrary& frames = GetFrameLibrary();
    while (g_opening.nextPicture < frames.GetCount()) {
        const uint32_t i = g_opening.nextPicture++;
        if (frames.IsItemLoaded(i)) continue;
        (void)frames.GetFrameByIndex(i);
        return true;
    }
    if (!g_opening.backgroundReady) {
        g_opening.backgroundReady = true;
        (void)MenuBackground(width, height);
        return true;
    }
    g_opening.active = false;
    OpenMenuSessionWindow(g_opening.menuType);
    return false;
}

}  // namespace

void BeginMenuSessionOpening(uint16_t MenuType) {
    g_opening = Opening{};
    g_opening.active = true;
    g_opening.menuType = MenuType;
    // The game asks whether the session is over between frames: it is not while it opens.
    GetKelvaneState().SetSessionActive(true);
}

bool IsMenuSessionOpening() { return g_opening.active; }

bool ContinueMenuSessionOpening(int32_t width, int32_t height) {
    if (!g_opening.shown) {
        g_opening.shown = true;
        return true;
    }
    const auto start = std::chrono::steady_clock::now();
    while (g_opening.active && RunStep(width, height))
        if (std::chrono::steady_clock::now() - start >= kFrameBudget) break;
    return false;
}

void DropMenuSessionOpening() { g_opening = Opening{}; }
