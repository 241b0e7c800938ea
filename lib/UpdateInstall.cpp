// The update installation: the staged files switched in (see StagedInstall.h), the library bound
// again, and the previous files put back when the new library does not bind.
#include "lib/UpdateInstall.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "lib/BindingState.h"
#include "lib/LibraryChoice.h"
#include "lib/RunningWorkers.h"
#include "lib/StagedInstall.h"
#include "lib/UpdateFiles.h"
#include "platform/HeldFiles.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "platform/Signature.h"
#include "platform/files/BlockRead.h"
#include "platform/files/Folder.h"
#include "platform/process/TraceMarks.h"

namespace ombinding {

namespace {

uint8_t g_key[kUpdateKeyBytes];
bool g_keySet = false;

// The distributor's public update key is a setting of the installation, not of the code: the
// library folder's "UpdateKey.txt" (in an install, the installed data's, never the player's) holds
// it as 64 hexadecimal digits. Without a readable key no update is installed.
constexpr const char* kKeyFileName = "UpdateKey.txt";
// 64 digits with room for blanks and line ends; anything longer is not a key.
constexpr size_t kMaxKeyFileBytes = 256;

bool readKeyFile(const std::string& libraryFolder, uint8_t* out) {
    // Regular files only: a pipe at the key's name would hold the install for ever.
    std::FILE* f = platform::openRegularStream(platform::resolvePath(libraryFolder + kKeyFileName), "rb");
    if (!f) return false;
    // The same bound as the library's own reading of this file: both must take the same key.
    char text[kMaxKeyFileBytes + 1] = {};
    const size_t n = std::fread(text, 1, sizeof text, f);
    std::fclose(f);
    return n <= kMaxKeyFileBytes && platform::parseHexKey(std::string_view(text, n), out);
}

}  // namespace

bool givenUpdateKey(uint8_t* out) {
    if (g_keySet) std::memcpy(out, g_key, sizeof g_key);
    return g_keySet;
}

bool readUpdateKeyFile(const std::string& keyFolder, uint8_t* out) { return readKeyFile(keyFolder, out); }

void setUpdatePublicKey(const uint8_t* key) {
    g_keySet = key != nullptr;
    if (key) std::memcpy(g_key, key, sizeof g_key);
}

bool verifyUpdateSignature(const std::vector<uint8_t>& data, const std::vector<uint8_t>& signature) {
    return verifyUpdateSignature(data.data(), data.size(), signature);
}

bool verifyUpdateSignature(const uint8_t* data, size_t size, const std::vector<uint8_t>& signature) {
    if (signature.size() != kUpdateSignatureBytes) return false;
    uint8_t fromFile[kUpdateKeyBytes];
    if (!g_keySet && !readKeyFile(state().keyFolder, fromFile)) return false;
    return platform::verifyEd25519(g_keySet ? g_key : fromFile, data, size, signature.data());
}

bool verifyUpdateSignature(platform::BlockFile& file, const std::vector<uint8_t>& signature,
                           const platform::StopCheck& stop) {
    if (signature.size() != kUpdateSignatureBytes) return false;
    uint8_t fromFile[kUpdateKeyBytes];
    if (!g_keySet && !readKeyFile(state().keyFolder, fromFile)) return false;
    return platform::verifyEd25519File(g_keySet ? g_key : fromFile, file, signature.data(), stop);
}

namespace {

// The part of an installation that runs while the library still draws: the staged files checked,
// the new files written beside the installed ones and the rollback copies made, on a thread of its
// own so the game keeps presenting frames. The main thread then only unloads the library, renames
// the new files in and loads it again.
//
// No frame, way back or shut-down waits for a worker: a preparation given up is told to stop and
// takes back what it made on its own thread, and the game's end leaves it to finish or be ended
// with the process. Workers run one after another (each waits for the one before), so a new
// preparation never writes a name an earlier one is still taking back.
struct Preparation {
    std::atomic<bool> stop{false};  // also asked between the blocks of a read
    std::atomic<bool> over{false};
    bool ready = false;  // read once over
    std::unique_ptr<StagedInstall> installation;
    // Held while the worker ends and while the preparation is given up: one of the two takes back
    // what was made, never neither.
    std::mutex ending;
};

// The current preparation (null when none), and the newest worker, which holds the one before it.
std::shared_ptr<Preparation> g_preparation;
std::thread g_lastWorker;
RunningWorkers& running() {
    static RunningWorkers* const r = new RunningWorkers;
    return *r;
}

// The preparation an installation took over, before the library was unloaded.
std::unique_ptr<StagedInstall> g_taken;
bool g_takenReady = false;

// Runs `work` on a thread of its own once every earlier worker is over, with the file operations
// in force now: the worker's inputs are fixed when it is started, whatever is set meanwhile.
void afterEarlierWorkers(std::function<void()> work) {
    running().started();
    g_lastWorker = std::thread([earlier = std::move(g_lastWorker), work = std::move(work), ops = &fileOps()]() mutable {
        if (earlier.joinable()) earlier.join();
        setFileOpsForThisThread(ops);
        work();
        setFileOpsForThisThread(nullptr);
        running().ended();
    });
}

// Gives the current preparation up: told to stop, it takes back what it made on its worker; one
// that was over already has that done on a worker of its own. `keep`: the staged update is kept for
// the next visit (the player left before the install).
void abandonPreparation(bool keep) {
    std::shared_ptr<Preparation> p = std::move(g_preparation);
    if (!p) return;
    {
        std::lock_guard<std::mutex> lock(p->ending);
        p->stop = true;
        if (!p->over) return;  // the worker keeps and takes back on its own
    }
    if (!p->ready) return;
    afterEarlierWorkers([p, keep, lib = state().libraryFolder] {
        p->installation->discard();
        if (keep) StagedInstall::keep(lib);
    });
}

// A staged update that failed for a reason that may pass (a file that could not be written or
// switched in, one a transfer still held) stays where the library staged it, and the next visit
// tries it again, kMaxInstallTries times in all; the failure page says so. Refused files, a repeat
// of an installed update, a library that would not start and an update that failed its last try
// are dropped, or every visit would meet them again.
void dropStagedUpdate(const std::string& lib) {
    const std::string update = platform::resolvePath(lib + "Update");
    platform::removeUnlessHeld(update);
    // The line that said "dropped" must not stand alone when the folder would not let go of it.
    for (const char* name : kStagedFileNames)
        if (fileOps().exists(update + "/" + name)) {
            std::fprintf(stderr, "binding: the dropped update's files cannot be removed from '%s'\n", update.c_str());
            return;
        }
}

}  // namespace

void clearInstallLeftovers(const std::string& libraryFolder) {
    afterEarlierWorkers([libraryFolder] { StagedInstall::dropFinishedLeftovers(libraryFolder); });
}

void startUpdatePreparation() {
    abandonPreparation(false);
    auto p = std::make_shared<Preparation>();
    p->installation = std::make_unique<StagedInstall>(state().libraryFolder);
    g_preparation = p;
    afterEarlierWorkers([p, installed = state().installedFiles, lib = state().libraryFolder,
                         retry = state().retryingKeptUpdate] {
        StagedInstall* installation = p->installation.get();
        // Said here, where its count is read beside the frames: the try begins now, at this visit.
        if (retry)
            std::fprintf(stderr, "binding: the kept update is tried again at this visit (try %d of at most %d)\n",
                         std::max(StagedInstall::keptTries(lib), 0) + 1, kMaxInstallTries);
        // A stop (the player going back, the game ending) cuts a file's read short between blocks.
        setReadStopForThisThread(&p->stop);
        // A repeat of an update this run installed already is refused at the install; nothing of
        // it is written meanwhile.
        bool repeated = installation->prepare();
        const std::vector<std::string> staged = installation->fingerprints();
        repeated = repeated && !staged.empty();
        for (const std::string& file : staged)
            repeated = repeated && std::find(installed.begin(), installed.end(), file) != installed.end();
        const bool made = !repeated && installation->makeReady(&p->stop);
        setReadStopForThisThread(nullptr);
        {
            std::lock_guard<std::mutex> lock(p->ending);
            if (!p->stop) {
                p->ready = made;
                p->over = true;
                return;
            }
        }
        // Stopped (the player went back, the game ends): what was made is taken back here, and the
        // staged update is kept for the next start as for the next visit, the few bytes that say so
        // written here, beside the frames.
        if (made) installation->discard();
        if (!repeated && !installation->refused()) StagedInstall::keep(lib);
        p->over = true;
    });
}

bool updatePreparationReady() {
    // Without a preparation (a binding driven another way) the installation makes itself ready.
    return !g_preparation || g_preparation->over;
}

void dropUpdatePreparation() { abandonPreparation(true); }

bool waitForUpdatePreparation(std::chrono::seconds bound) { return running().waitForNone(bound); }

void endUpdatePreparation() {
    abandonPreparation(false);
    // The last worker holds every earlier one; none is waited for.
    if (g_lastWorker.joinable()) g_lastWorker.detach();
}

namespace {

// The switch of the files, taken on a worker while the library is unloaded and the frames go on:
// the worker has plain inputs and hands back plain results, read by the main thread once `done`.
struct Switch {
    // inputs
    std::string lib;
    std::vector<std::string> installedFiles;
    bool preparationFailed = false;
    std::shared_ptr<StagedInstall> installation;
    // results
    std::vector<std::string> staged;
    bool repeated = false;
    bool failed = false;
    bool refused = false;
    int tries = 0;  // the failed tries counted (-1: the count could not be written)
    bool dropped = false;
    std::vector<std::string> switchedIn;
    // The game ends before the results are taken: the worker lets a switch it made stand.
    std::mutex ending;
    std::atomic<bool> endAsked{false};
    std::atomic<bool> done{false};
    std::atomic<bool> readAhead{false};  // the library to load next has been chosen (and read)
    LibraryChoiceInputs choice;         // input
    ChosenLibrary library;              // result, once readAhead
};

// What the swap's steps hand on to one another.
struct SwapInProgress {
    std::shared_ptr<Switch> files;
    bool failed = false;
};
SwapInProgress g_swap;

void switchOnWorker(Switch& w) {
    const std::string update = platform::resolvePath(w.lib + "Update") + "/";
    for (const char* leftover : {"Kelvane.red", "Application.red", "Channel.red"})
        DeleteFileForced(platform::resolvePath(update + leftover));
    StagedInstall& installation = *w.installation;
    if (installation.prepare()) w.staged = installation.fingerprints();
    // An update is installed once: files staged again that this run has installed already mean the
    // library took its own files for newer ones, and each round would start it again. The second
    // round ends it.
    w.repeated = !w.staged.empty();
    for (const std::string& file : w.staged)
        w.repeated = w.repeated && std::find(w.installedFiles.begin(), w.installedFiles.end(), file) !=
                                       w.installedFiles.end();
    if (w.repeated) installation.discard();
    w.failed = w.repeated || w.preparationFailed || !installation.install();
    if (w.failed) {
        w.refused = w.repeated || installation.refused();
        if (!w.refused) w.tries = StagedInstall::noteFailedTry(w.lib);
        w.dropped = w.refused || w.tries < 0 || w.tries >= kMaxInstallTries;
        if (w.dropped) dropStagedUpdate(w.lib);
    } else {
        w.switchedIn = installation.switchedIn();
    }
    DeleteFolderTree(platform::resolvePath(w.lib + "Kelvane"));
    {
        std::lock_guard<std::mutex> lock(w.ending);
        if (w.endAsked && !w.failed) installation.finish();
        w.done = true;
    }
    // The library to load next chosen here, the player's read and checked into sealed memory, so the
    // frame that loads it neither waits for the disk nor maps bytes other than those checked.
    if (w.endAsked) return;
    w.library = chooseLibrary(w.choice, [&w] { return w.endAsked.load(); });
}

// The switch handed to its worker; the library is unloaded meanwhile.
void startSwitch() {
    BindingState& s = state();
    auto w = std::make_shared<Switch>();
    w->lib = s.libraryFolder;
    w->installedFiles = s.installedFiles;
    std::unique_ptr<StagedInstall> prepared = std::move(g_taken);
    // A preparation that failed is not done over again here, while the library is unloaded.
    w->preparationFailed = prepared && !g_takenReady;
    g_takenReady = false;
    if (prepared)
        w->installation = std::move(prepared);
    else
        w->installation = std::make_shared<StagedInstall>(w->lib);
    w->choice = libraryChoiceInputs(s);
    g_swap = SwapInProgress{};
    g_swap.files = w;
    afterEarlierWorkers([w] {
        switchOnWorker(*w);
        w->readAhead = true;
    });
}

// The switch's results taken in: the update's fate said, the binding's state set.
void takeSwitch() {
    BindingState& s = state();
    const Switch& w = *g_swap.files;
    if (w.repeated)
        std::fprintf(stderr, "binding: the staged update was installed once already in this run; it is not "
                             "installed again\n");
    const bool retried = s.retryingKeptUpdate;
    s.retryingKeptUpdate = false;
    // A kept update whose files went meanwhile (another game, or the player, cleared the folder)
    // installs nothing: the library must not take the empty folder for an install that took place.
    if (retried && !w.failed && w.staged.empty()) {
        std::fprintf(stderr, "binding: the kept update is no longer staged; nothing is installed\n");
        s.showFailurePageArg = true;
    }
    g_swap.failed = w.failed;
    if (!w.failed) {
        s.installedFiles.insert(s.installedFiles.end(), w.staged.begin(), w.staged.end());
        s.updateFailedArg = false;
        s.updateKept = false;
        return;
    }
    // Nothing of the installed library was replaced (or it has been put back).
    s.updateFailedArg = true;
    s.showFailurePageArg = true;
    s.updateKept = !w.dropped;
    if (w.refused)
        std::fprintf(stderr, "binding: the staged update is dropped\n");
    else if (w.tries < 0)
        std::fprintf(stderr, "binding: the staged update cannot be kept (its count of tries cannot be written); "
                             "it is dropped\n");
    else if (w.tries >= kMaxInstallTries)
        std::fprintf(stderr, "binding: the staged update failed %d tries; it is dropped\n", w.tries);
    else
        std::fprintf(stderr,
                     "binding: the staged update is kept; the catalogue tries it again at its next visit (%d of "
                     "%d tries failed)\n",
                     w.tries, kMaxInstallTries);
}

int16_t startSwappedLibrary() {
    const BindingState& s = state();
    return startLibraryModule(s.applicationId, s.applicationName, s.channelId, s.applicationPrice, s.debugBuild);
}

// The new library started (or not): the install stands, or is taken back and the previous library
// bound again (that rare way is taken in one step). False when no library could be bound.
bool settleSwap(bool started) {
    BindingState& s = state();
    const std::string& lib = s.libraryFolder;
    const std::shared_ptr<StagedInstall> installation = g_swap.files->installation;
    const bool failed = g_swap.failed;
    g_swap = SwapInProgress{};
    if (started) {
        // The install stands once its journal is gone; that and the clean-up are the disk's work.
        if (!failed)
            afterEarlierWorkers([installation] {
                const std::string left = installation->finish();
                if (!left.empty()) DeleteFolderTree(left);
            });
        return true;
    }
    s.updateFailedArg = true;
    s.showFailurePageArg = true;
    if (failed) {
        // The update was not switched in: the library that does not start is the previous one, and
        // the update stays as it was said to (kept, or dropped).
        std::fprintf(stderr, "binding: the library does not start again after the failed install\n");
    } else {
        const bool putBack = installation->rollBack();
        installation->dropRollback();
        std::fprintf(stderr, "binding: the updated library does not start; %s, and the staged update is dropped\n",
                     putBack ? "the previous files are put back"
                             : "the previous files cannot all be put back now (the next start puts them back)");
        s.updateKept = false;
        dropStagedUpdate(lib);
    }
    CopyFolderFiles(lib, platform::resolvePath(lib + "Backup") + "/");
    return LinkStorefrontDLL(s.applicationId, s.applicationName, s.channelId, s.applicationPrice, s.debugBuild) ==
           OM_ERROR_CODE_NONE;
}

void failSwap() {
    BindingState& s = state();
    s.swap = Swap::None;
    s.failedUpdate = true;
    ShowCorruptionMessage();
}

}  // namespace

namespace {

long threadCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return long(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

bool bindChosenLibrary() {
    BindingState& s = state();
    ChosenLibrary chosen = takeLibraryChoice();
    if (loadLibraryModule(&chosen) == OM_ERROR_CODE_NONE &&
        startLibraryModule(s.applicationId, s.applicationName, s.channelId, s.applicationPrice, s.debugBuild) ==
            OM_ERROR_CODE_NONE)
        return true;
    // As a start that could not bind the library: the game goes on without it.
    s.swap = Swap::None;
    std::fprintf(stderr, "Pelmo: running without the storefront library: %s\n",
                 lastError() ? lastError() : "it refused to start");
    ShowCorruptionMessage();
    return false;
}

bool stepPendingUpdate() {
    BindingState& s = state();
    // Each step's processor time is marked beside it (under the trace setting): with the machine
    // busy the game gets a fraction of a core, and a step's cost is what holds the frame.
    const long cpuBefore = platform::traceMarksOn() ? threadCpuMicroseconds() : 0;
    switch (s.swap) {
    case Swap::None:
        s.updatePending = false;
        s.installAfterSession = false;
        // The preparation is over (its worker touches it no more): the installation takes it over.
        if (std::shared_ptr<Preparation> p = std::move(g_preparation)) {
            g_taken = std::move(p->installation);
            g_takenReady = g_taken && p->ready;
        }
        endUpdatePreparation();
        s.sessionOpen = false;
        if (auto fn = entry<PFN_omdll_ShutDown>(kShutDown)) fn();
        s.swap = Swap::Unload;
        break;
    case Swap::Unload:
        unbindLibrary();
        s.swap = Swap::Switch;
        break;
    case Swap::Switch:
        startSwitch();
        s.swap = Swap::Load;
        break;
    case Swap::Load:
        // The frames go on while the worker switches the files and reads the new library.
        if (!g_swap.files->readAhead) return true;
        takeSwitch();
        if (loadLibraryModule(&g_swap.files->library) != OM_ERROR_CODE_NONE) {
            if (!settleSwap(false)) {
                failSwap();
                return false;
            }
            s.swap = Swap::Enter;
            break;
        }
        s.swap = Swap::Start;
        break;
    case Swap::Start:
        if (!settleSwap(startSwappedLibrary() == OM_ERROR_CODE_NONE)) {
            failSwap();
            return false;
        }
        s.swap = Swap::Enter;
        break;
    case Swap::Await:
        // The frames go on while the worker checks the player's library.
        if (!libraryChoiceOver()) return true;
        if (!bindChosenLibrary()) return false;
        s.swap = Swap::Enter;
        break;
    case Swap::Enter:
        s.swap = Swap::None;
        if (s.paletteGiven) OM_SetPalette(s.palette);
        // The player's way back, asked for while the library was held, is honoured: the fresh
        // library has no session, so the visit is complete and the game takes over, and nothing more
        // is asked of the library until a session is entered.
        if (s.leaveAsked) {
            s.leaveAsked = false;
            break;
        }
        OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, s.menuWidth, s.menuHeight);
        if (s.mouseKnown) OM_HandleWindowsMessage(s.mouseWindow, WM_MOUSEMOVE, 0, s.mousePlace);
        break;
    }
    platform::traceMark("swap-step", static_cast<long>(s.swap));
    if (platform::traceMarksOn()) platform::traceMark("swap-step-cpu-us", threadCpuMicroseconds() - cpuBefore);
    return s.swap != Swap::None;
}

void endSwapAtExit() {
    BindingState& s = state();
    const Swap at = s.swap;
    s.swap = Swap::None;
    s.sessionOpen = false;
    // The start's choice is left to end on its worker; nothing was bound.
    if (at == Swap::Await) {
        dropLibraryChoice();
        return;
    }
    // Once started, the new library ends as any library does; before that it is not called again.
    if (at == Swap::Enter) return;
    unbindLibrary();
    if (at == Swap::Unload || at == Swap::Switch) {
        // Nothing was switched: what the preparation made is taken back, and the update waits for
        // the next start as after a way back.
        const bool refused = g_taken && g_taken->refused();
        if (g_taken) g_taken->discard();
        g_taken.reset();
        g_takenReady = false;
        if (!refused) StagedInstall::keep(s.libraryFolder);
        return;
    }
    // The files are switched (or being switched) and were checked whole: the install stands, and
    // the next start binds the new library as any start does. A switch still on its worker is let
    // stand there; what is left over goes with the next install.
    if (const std::shared_ptr<Switch> w = g_swap.files) {
        std::lock_guard<std::mutex> lock(w->ending);
        if (!w->done)
            w->endAsked = true;
        else if (!w->failed)
            w->installation->finish();
    }
    g_swap = SwapInProgress{};
}

}  // namespace ombinding
