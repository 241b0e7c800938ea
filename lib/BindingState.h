// The binding's process-wide state, shared by the link step, the wrappers and the update
// installation. Not for use outside lib/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/OmbriskApi.h"
#include "lib/om_apifunctions.h"

namespace ombinding {

// The exports in the order they are bound.
enum Export : int {
    kGetDLLVersionAsString,
    kGetDLLVersionAsInt,
    kInitialize,
    kShutDown,
    kEnterMenuSession,
    kIsTheMenuSessionComplete,
    kDrawNextFrameIntoBuffer,
    kGetNumberOfRectsToUpdate,
    kGetUpdateRect,
    kHandleWindowsMessage,
    kSetPalette,
    kGetValueAsString,
    kGetValueAsInt,
    kGetValueAsFloat,
    kIsASystemUpdateRequired,
    kGetLastErrorInformation,
    kExportCount
};

extern const char* const kExportNames[kExportCount];

// Where an install's swap of libraries stands. The old library's end, its unloading, the switch of
// the files, the new library's loading, its start and its session are each a frame's step, so no
// frame holds them all; the frames between show the last picture. Await: the start's choice of
// library (a check of the player's library) is made on a worker; the visit that meets it polls it
// a frame at a time, then binds and starts the library and enters its session (Enter).
enum class Swap : uint8_t { None, Unload, Switch, Load, Start, Enter, Await };

struct BindingState {
    // binding
    std::string libraryFolder;  // ends in '/'; where updates are staged and installed
    std::string installedLibraryFolder;  // the shipped library's folder (the same in the run folder)
    std::string keyFolder;               // holds "UpdateKey.txt"
    void* module = nullptr;
    bool started = false;
    void* entries[kExportCount] = {};
    const char* lastError = nullptr;
    int32_t applicationId = 0;
    char applicationName[MAX_APPLICATION_NAME_LENGTH] = {};
    int32_t channelId = 0;
    float applicationPrice = 0.0f;
    uint16_t debugBuild = 0;
    int binds = 0;  // successful binds in this run
    // The bound library's preparation of the first visit (null for a library without it), and the
    // display size it last said it was done for (0 x 0 while it is not).
    PFN_ombrisk_PrepareVisit prepareVisit = nullptr;
    int32_t preparedWidth = 0;
    int32_t preparedHeight = 0;

    // wrappers
    int32_t menuWidth = 0;
    int32_t menuHeight = 0;
    uint8_t palette[OM_PALETTE_BYTES] = {};
    bool paletteGiven = false;
    bool failedUpdate = false;
    bool updatePending = false;
    bool updateFailedArg = false;
    bool showFailurePageArg = false;
    Swap swap = Swap::None;
    // The player asked to leave (a close, Escape) while the library was held for an installation:
    // the visit ends once the library is bound again, instead of starting over.
    bool leaveAsked = false;
    // Where the library's page showed its way back when it was taken away (its own words, in the
    // game's window pixels), and whether a press began there: a click there is a way back too.
    RECT wayBack{};
    bool wayBackKnown = false;
    bool wayBackPressed = false;
    // The library is in a menu session: between an OM_EnterMenuSession it took and the
    // omdll_IsTheMenuSessionComplete that answered true (or its unloading). Nothing but a new
    // session is asked of it outside one.
    bool sessionOpen = false;
    // The library ended its session in the draw that reported its staged update, to have it
    // installed: the visit goes on until the draw that installs it.
    bool installAfterSession = false;
    // An update waits in "Update/" for another try (a failed install kept it, the player went back
    // before it was installed, or the start found it kept).
    bool updateKept = false;
    // Armed when a visit ends (or the run starts) with an update kept: the next visit's start tries
    // it again.
    bool retryStagedUpdate = false;
    // The update being installed is a kept one tried again: one whose files have gone since is no
    // install, and the library is not let believe it was.
    bool retryingKeptUpdate = false;
    // The last place of the mouse the library was told of (or would have been, while held), handed
    // to a library started again so it does not draw its cursor at the corner until the mouse moves.
    bool mouseKnown = false;
    HWND mouseWindow = nullptr;
    LPARAM mousePlace = 0;

    // update installation: every file switched in during this run (StagedInstall::fingerprints),
    // so the same staged files are never installed twice
    std::vector<std::string> installedFiles;
};

BindingState& state();

template <class F>
F entry(Export e) {
    return reinterpret_cast<F>(state().entries[e]);
}

// Takes the next step of the install's swap of libraries (starting it when none is under way); true
// while the swap goes on after it.
bool stepPendingUpdate();
// Binds and starts the library the start's choice made (it must be over: libraryChoiceOver()); on
// failure the game goes on without a library, told so on standard error and by the corruption box.
bool bindChosenLibrary();
// The game ends during a swap: what its steps left is settled at once (see UpdateInstall.cpp).
void endSwapAtExit();

struct ChosenLibrary;
// The link step's halves: the module loaded and its exports bound, then the library started. The
// library loaded is `chosen` (a choice a worker made), else the one chosen now on this thread.
int16_t loadLibraryModule(ChosenLibrary* chosen = nullptr);
int16_t startLibraryModule(int32_t ApplicationID, const char* pApplicationName, int32_t ChannelID,
                           float ApplicationPrice, uint16_t DebugBuild);
// Frees the module and forgets its entry points without calling into it.
void unbindLibrary();

}  // namespace ombinding
