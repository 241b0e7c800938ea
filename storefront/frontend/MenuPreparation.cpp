// The first visit's pictures and background made ahead, by the steps the opening takes.
#include "storefront/frontend/MenuPreparation.h"

#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSessionOpening.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/graphics/FrameCompileSteps.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"

namespace {

struct Preparation {
    uint32_t next = 0;     // entries before it are loaded (or cannot be)
    std::unique_ptr<FrameCompileSteps> compiling;  // entry `next`, in the making
    // The surface size the background is made for (0 x 0 before any), whether it is made, and its
    // making under way.
    int32_t width = 0;
    int32_t height = 0;
    bool backgroundReady = false;
    std::unique_ptr<ScaledFrameBuild> background;
};

Preparation g_preparation;

// The pictures, an entry after another; false once all are loaded or the share is spent.
bool StepPictures(Preparation& p, std::chrono::steady_clock::time_point start, std::chrono::microseconds budget) {
    CFrameLibrary& frames = GetFrameLibrary();
    while (p.next < frames.GetCount()) {
        // Loaded already (by a visit, or before a change of size): nothing to spend on it.
        if (frames.IsItemLoaded(p.next)) {
            ++p.next;
            continue;
        }
        bool waiting = false;
        if (frames.StepEntryLoad(p.next, p.compiling, waiting)) ++p.next;
        if (waiting || std::chrono::steady_clock::now() - start >= budget) return true;
    }
    return false;
}

// The background at the surface's size, a few lines a step; false once it is kept or the share is
// spent.
bool StepBackground(Preparation& p, std::chrono::steady_clock::time_point start, std::chrono::microseconds budget) {
    if (p.backgroundReady) return false;
    if (!p.background) p.background = MenuBackgroundBuild(p.width, p.height);
    while (p.background && !p.background->Step())
        if (p.background->IsWaitingOnDisk() || std::chrono::steady_clock::now() - start >= budget) return true;
    p.background.reset();
    p.backgroundReady = true;
    return false;
}

}  // namespace

bool ContinueMenuPreparation(std::chrono::microseconds budget, int32_t displayWidth, int32_t displayHeight) {
    Preparation& p = g_preparation;
    CKelvaneState& s = GetKelvaneState();
    if (!s.IsSetUp() || s.IsSessionActive() || IsMenuSessionOpening()) {
        // The opening took over what it needed; nothing goes on beside a session.
        p.compiling.reset();
        p.background.reset();
        return false;
    }
    // The menu's surface for that display, as the session's geometry makes it.
    int32_t width = 0;
    int32_t height = 0;
    const float scale = CKelvaneState::MenuScaleFor(displayWidth, displayHeight);
    if (scale > 0.0f) MenuSurface::ScaledDesignSize(scale, width, height);
    if (width != p.width || height != p.height) {
        p.width = width;
        p.height = height;
        p.backgroundReady = false;
        p.background.reset();
    }
    if (!s.AreMenuFramesLocated()) {
        // As the first session's set-up gives them, which then leaves them (and the pictures
        // loaded from them) as they are; the list scans its folder at its next use.
        LocateMenuFrames();
        return true;
    }
    const auto start = std::chrono::steady_clock::now();
    return StepPictures(p, start, budget) || StepBackground(p, start, budget);
}

std::unique_ptr<FrameCompileSteps> TakeMenuPreparation(uint32_t index) {
    Preparation& p = g_preparation;
    std::unique_ptr<FrameCompileSteps> taken;
    if (p.compiling && p.next == index) taken = std::move(p.compiling);
    p.compiling.reset();
    return taken;
}

std::unique_ptr<ScaledFrameBuild> TakeMenuPreparedBackground(int32_t width, int32_t height) {
    Preparation& p = g_preparation;
    std::unique_ptr<ScaledFrameBuild> taken;
    if (p.background && p.width == width && p.height == height) taken = std::move(p.background);
    p.background.reset();
    return taken;
}

void DropMenuPreparation() { g_preparation = Preparation{}; }

uint32_t GetMenuPreparationProgress() { return g_preparation.next; }
