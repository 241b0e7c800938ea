// The frame library's compiled files made ahead of the first visit, by the steps the opening takes.
#include "storefront/frontend/MenuPreparation.h"

#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuSessionOpening.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/FrameCompileSteps.h"
#include "storefront/graphics/Library/CFrameLibrary.h"

namespace {

struct Preparation {
    bool located = false;  // the frame library has its folder and filters
    bool over = false;
    uint32_t next = 0;  // entries before it are compiled (or cannot be)
    std::unique_ptr<FrameCompileSteps> compiling;  // entry `next`, in the making
};

Preparation g_preparation;

}  // namespace

bool ContinueMenuPreparation(std::chrono::microseconds budget) {
    Preparation& p = g_preparation;
    CKelvaneState& s = GetKelvaneState();
    if (p.over || !s.IsSetUp() || s.IsSessionActive() || IsMenuSessionOpening()) {
        DropMenuPreparation();
        g_preparation.over = true;
        return false;
    }
    CFrameLibrary& frames = GetFrameLibrary();
    if (!p.located) {
        // As the first session's set-up gives them, which gives them again (the same folder, the
        // same filters); a list given its folder scans it at its next use.
        p.located = true;
        frames.SetLocation("Frames", "Resources", 0);
        frames.SetLoadFilters(*BuildFrameLoadFilterChain());
        return true;
    }
    const auto start = std::chrono::steady_clock::now();
    while (p.next < frames.GetCount()) {
        if (!p.compiling) p.compiling = frames.CompileEntrySteps(p.next);
        if (p.compiling && !p.compiling->Step()) {
            if (p.compiling->IsWaitingOnDisk() || std::chrono::steady_clock::now() - start >= budget) return true;
            continue;
        }
        p.compiling.reset();
        ++p.next;
        if (std::chrono::steady_clock::now() - start >= budget) return p.next < frames.GetCount();
    }
    p.over = true;
    return false;
}

std::unique_ptr<FrameCompileSteps> TakeMenuPreparation(uint32_t index) {
    std::unique_ptr<FrameCompileSteps> taken;
    if (g_preparation.compiling && g_preparation.next == index) taken = std::move(g_preparation.compiling);
    DropMenuPreparation();
    g_preparation.over = true;
    return taken;
}

void DropMenuPreparation() { g_preparation = Preparation{}; }

uint32_t GetMenuPreparationProgress() { return g_preparation.next; }
