// The first visit's set-up, lists, pictures and background made ahead, by the steps the opening
// takes.
#include "storefront/frontend/MenuPreparation.h"

#include <iterator>
#include <vector>

#include "storefront/forms/CForm.h"
#include "storefront/forms/FormLookup.h"
#include "storefront/forms/controls/CFormImageButtonControl.h"
#include "storefront/frontend/CKelvaneState.h"
#include "storefront/frontend/MenuFrameDraw.h"
#include "storefront/frontend/MenuSession.h"
#include "storefront/frontend/MenuSessionOpening.h"
#include "storefront/frontend/MenuSessionWindow.h"
#include "storefront/frontend/MenuSurface.h"
#include "storefront/frontend/catalogue/CatalogueLists.h"
#include "storefront/frontend/catalogue/CatalogueScreens.h"
#include "storefront/graphics/FrameCompileSteps.h"
#include "storefront/graphics/Library/CFontLibrary.h"
#include "storefront/graphics/Library/CFrameLibrary.h"
#include "storefront/graphics/Library/CSequenceList.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/graphics/Proxy/PreparedScales.h"
#include "storefront/toolkit/theme/CSkinManager.h"

namespace {

// What the opening reads from the lists, in its order.
enum class ListPart { Fonts, CursorSequences, SessionTheme, LayoutForm, Catalogue, Games, Done };

struct Preparation {
    ListPart list = ListPart::Fonts;
    uint32_t listEntry = 0;  // the part's entries before it are loaded (or were already)
    uint32_t next = 0;     // entries before it are loaded (or cannot be)
    std::unique_ptr<FrameCompileSteps> compiling;  // entry `next`, in the making
    // The surface size the background is made for (0 x 0 before any), whether it is made, and its
    // making under way.
    int32_t width = 0;
    int32_t height = 0;
    bool backgroundReady = false;
    std::unique_ptr<ScaledFrameBuild> background;
    // The front page's pictures before it are scaled to their buttons' size (or need not be); a
    // visit begun scales its own.
    uint32_t nextFrontPagePicture = 0;
    bool visitBegun = false;
};

Preparation g_preparation;

// Entry `index` of `list` loaded as its first use loads it, unless it is loaded already or there
// is none; true when this loaded it.
bool LoadEntry(CResourceListBase& list, int32_t index) {
    const uint32_t i = static_cast<uint32_t>(index);
    if (index < 0 || i >= list.GetCount() || list.IsItemLoaded(i)) return false;
    (void)list.GetAt(i);
    return true;
}

bool LoadNamed(CResourceListBase& list, const char* name) {
    return LoadEntry(list, list.FindIndexByName(CRefString(name), -1));
}

// Entry `index` of a part of what the opening reads: `loaded` says whether this loaded it. False
// past the part's last entry.
bool ListEntry(ListPart part, uint32_t index, bool& loaded) {
    static const char* const kCursorSequences[] = {kMenuPointerSequence, kMenuTextSequence, kMenuFingerSequence};
    const int32_t i = static_cast<int32_t>(index);
    loaded = false;
    switch (part) {
    case ListPart::Fonts:
        if (index >= GetFontLibrary().GetCount()) return false;
        loaded = LoadEntry(GetFontLibrary(), i);
        return true;
    case ListPart::CursorSequences:
        if (index >= std::size(kCursorSequences)) return false;
        loaded = LoadNamed(GetSequenceList(), kCursorSequences[index]);
        return true;
    case ListPart::SessionTheme:
        if (index > 0) return false;
        loaded = LoadNamed(GetSkinManager(), kMenuSessionTheme);
        return true;
    case ListPart::LayoutForm:
        // Its copy waits for the visit that would make it.
        if (index > 0) return false;
        loaded = PrepareListFormCopy(kMenuLayoutForm);
        return true;
    case ListPart::Catalogue:
        if (index > 1) return false;
        loaded = index == 0 ? LoadNamed(GetManagerInformationFiles(), "OMManagerData")
                            : LoadNamed(GetApplicationListFiles(), "Main");
        return true;
    case ListPart::Games:
        if (index >= GetGameInformationFiles().GetCount()) return false;
        loaded = LoadEntry(GetGameInformationFiles(), i);
        return true;
    case ListPart::Done:
        break;
    }
    return false;
}

// The session's first set-up, then what its opening reads from the lists, one entry a step: each
// is loaded as the visit loads it and stays loaded for the library's life, as after a visit.
// False once all are.
bool StepLists(Preparation& p) {
    CKelvaneState& s = GetKelvaneState();
    if (s.IsFirstSetUpPending()) {
        s.SetFirstSetUpPending(false);
        RunMenuFirstSetUp();
        return true;
    }
    if (!s.AreMenuFramesLocated()) {
        LocateMenuFrames();
        return true;
    }
    while (p.list != ListPart::Done) {
        bool loaded = false;
        if (!ListEntry(p.list, p.listEntry, loaded)) {
            p.list = static_cast<ListPart>(static_cast<int>(p.list) + 1);
            p.listEntry = 0;
            continue;
        }
        ++p.listEntry;
        if (loaded) return true;
    }
    return false;
}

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

// The front page's game pictures at the size its image buttons will show them on a visit at
// `scale`, a picture a step, as the page's entry scales them; false once all are made.
bool StepFrontPagePictures(Preparation& p, float scale) {
    if (p.visitBegun) return false;
    const CKelvaneApplicationList* layout = GetMainApplicationList();
    if (layout == nullptr) return false;
    const std::vector<FrontPagePicture> pictures = FrontPagePictures(*layout);
    if (p.nextFrontPagePicture >= pictures.size()) return false;
    const FrontPagePicture& picture = pictures[p.nextFrontPagePicture++];
    // The list's form: the visit's copy of it has the same buttons.
    if (CForm* form = FindListForm(kMenuLayoutForm)) {
        CFormControl* control = form->FindControl(picture.control);
        if (control != nullptr && control->IsKindOf(CFormImageButtonControl::GetStaticClassInfo()))
            static_cast<CFormImageButtonControl*>(control)->PrepareDefaultImage(GameImageName(picture.applicationId),
                                                                                scale);
    }
    return true;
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
        p.nextFrontPagePicture = 0;
        DropPreparedScaledCopies();
    }
    // The set-up locates the frames as the first session's does, which then leaves them (and the
    // pictures loaded from them) as they are; a list scans its folder at its next use.
    const auto start = std::chrono::steady_clock::now();
    while (StepLists(p))
        if (std::chrono::steady_clock::now() - start >= budget) return true;
    if (StepPictures(p, start, budget) || StepBackground(p, start, budget)) return true;
    while (StepFrontPagePictures(p, scale))
        if (std::chrono::steady_clock::now() - start >= budget) return true;
    return false;
}

void NoteMenuVisitBegins() { g_preparation.visitBegun = true; }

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

void DropMenuPreparation() {
    g_preparation = Preparation{};
    DropPreparedListFormCopy();
    DropPreparedScaledCopies();
}

uint32_t GetMenuPreparationProgress() { return g_preparation.next; }
