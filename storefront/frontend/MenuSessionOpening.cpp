// The session's opening in bounded steps run by the frames: one picture, a few lines of the
// background's scaling, one part of the window's opening.
#include "storefront/frontend/MenuSessionOpening.h"

#include <memory>

#include "platform/process/TraceMarks.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuPreparation.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/FrameCompileSteps.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"

namespace {

// What one frame may spend on the opening after its first step: most of a display frame at 60 Hz,
// the plain page's copy and its present taking the rest, so the window still answers every frame
// while the player waits for nothing but the page. Steps are each far shorter, so a frame takes
// several and ends a step past its budget at most.
constexpr std::chrono::milliseconds kFrameBudget{10};

std::chrono::steady_clock::time_point RealClock() { return std::chrono::steady_clock::now(); }

MenuOpeningClock g_clock = RealClock;

struct Opening {
    bool active = false;
    bool shown = false;  // its first frame was shown
    uint32_t nextPicture = 0;  // the frame library's entries before it are loaded (or failed to)
    std::unique_ptr<FrameCompileSteps> compiling;  // the compiled file of the next picture, in the making
    bool backgroundReady = false;
    std::unique_ptr<ScaledFrameBuild> background;
    std::unique_ptr<MenuSessionWindowOpening> window;
    uint32_t steps = 0;
    bool waitingOnDisk = false;  // the last step left a worker writing: the frame takes no more
};

Opening g_opening;

// The background at the menu's size, a few lines a step; true once it is ready (or cannot be).
bool StepBackground(int32_t width, int32_t height) {
    if (!g_opening.background) {
        // One the preparation ahead of the visit was making at this size goes on from where it stood.
        g_opening.background = TakeMenuPreparedBackground(width, height);
        if (!g_opening.background) g_opening.background = MenuBackgroundBuild(width, height);
        if (!g_opening.background) return true;
    }
    if (!g_opening.background->Step()) {
        g_opening.waitingOnDisk = g_opening.background->IsWaitingOnDisk();
        return false;
    }
    g_opening.background.reset();
    return true;
}

// A step of the next picture not yet loaded: its compiled file made, then its load from that file;
// false once every picture was loaded (or failed to).
bool StepPictures() {
    CFrameLibrary& frames = GetFrameLibrary();
    while (g_opening.nextPicture < frames.GetCount()) {
        const uint32_t i = g_opening.nextPicture;
        if (frames.IsItemLoaded(i)) {
            ++g_opening.nextPicture;
            continue;
        }
        // A picture the preparation ahead of the visit was making goes on from where it stood.
        if (!g_opening.compiling) g_opening.compiling = TakeMenuPreparation(i);
        if (frames.StepEntryLoad(i, g_opening.compiling, g_opening.waitingOnDisk)) ++g_opening.nextPicture;
        return true;
    }
    return false;
}

// One step: the next picture not yet loaded, else the desktop (its window look takes pictures
// loaded by then), else some of the background at the menu's size, else the window. Answers false once nothing is left; kind names the step's part for the timing marks.
bool RunStep(int32_t width, int32_t height, const char*& kind) {
    ++g_opening.steps;
    kind = "opening-picture";
    if (StepPictures()) return true;
    kind = "opening-desktop";
    if (MenuSurface::Instance().GetDesktop() == nullptr) {
        BuildMenuDesktop();
        return true;
    }
    kind = "opening-background";
    if (!g_opening.backgroundReady) {
        g_opening.backgroundReady = StepBackground(width, height);
        return true;
    }
    kind = "opening-window";
    if (!g_opening.window) g_opening.window = std::make_unique<MenuSessionWindowOpening>();
    if (!g_opening.window->Step()) return true;
    g_opening.window.reset();
    g_opening.active = false;
    return false;
}

}  // namespace

void BeginMenuSessionOpening(uint16_t MenuType) {
    g_opening = Opening{};
    g_opening.active = true;
    // The session window is the same for every menu type.
    (void)MenuType;
    // The game asks whether the session is over between frames: it is not while it opens.
    GetKelvaneState().SetSessionActive(true);
}

bool IsMenuSessionOpening() { return g_opening.active; }

bool ContinueMenuSessionOpening(int32_t width, int32_t height) {
    if (!g_opening.shown) {
        g_opening.shown = true;
        return true;
    }
    const auto start = g_clock();
    auto stepStart = start;
    while (g_opening.active) {
        const char* kind = "";
        const bool more = RunStep(width, height, kind);
        const auto now = g_clock();
        // The step's length in microseconds, by its part.
        platform::traceMark(kind,
                            static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(now - stepStart).count()));
        stepStart = now;
        const bool waiting = g_opening.waitingOnDisk;
        g_opening.waitingOnDisk = false;
        if (!more || waiting || now - start >= kFrameBudget) break;
    }
    return false;
}

void DropMenuSessionOpening() { g_opening = Opening{}; }

uint32_t GetMenuOpeningStepCount() { return g_opening.steps; }

void SetMenuOpeningClock(MenuOpeningClock clock) { g_clock = clock != nullptr ? clock : RealClock; }
