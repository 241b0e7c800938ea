// The update installation: the staged files switched in (see StagedInstall.h), the library bound
// again, and the previous files put back when the new library does not bind.
#include "lib/UpdateInstall.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "lib/BindingState.h"
#include "lib/StagedInstall.h"
#include "lib/UpdateFiles.h"
#include "platform/HeldFiles.h"
#include "platform/Path.h"
#include "platform/RegularFile.h"
#include "platform/Signature.h"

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
struct Preparation {
    std::thread worker;
    std::atomic<bool> stop{false};
    std::atomic<bool> over{false};
    bool ready = false;  // read once over
    std::unique_ptr<StagedInstall> installation;
};

Preparation g_preparation;
// The preparation an installation took over, before the library was unloaded.
std::unique_ptr<StagedInstall> g_taken;
bool g_takenReady = false;

// Waits for the worker and takes what it left; a stopped or unused preparation is taken back.
void joinPreparation(bool keep) {
    Preparation& p = g_preparation;
    if (p.worker.joinable()) p.worker.join();
    if (!keep && p.installation) {
        if (p.ready) p.installation->discard();
        p.installation.reset();
    }
    p.ready = p.ready && keep;
}

// A staged update that failed for a reason that may pass (a file that could not be written or
// switched in, one a transfer still held) stays where the library staged it, and the next visit
// tries it again, kMaxInstallTries times in all; the failure page says so. Refused files, a repeat
// of an installed update, a library that would not start and an update that failed its last try
// are dropped, or every visit would meet them again.
void dropStagedUpdate(const std::string& lib) { platform::removeUnlessHeld(platform::resolvePath(lib + "Update")); }

}  // namespace

void startUpdatePreparation() {
    joinPreparation(false);
    Preparation& p = g_preparation;
    p.stop = false;
    p.over = false;
    p.ready = false;
    p.installation = std::make_unique<StagedInstall>(state().libraryFolder);
    StagedInstall* installation = p.installation.get();
    p.worker = std::thread([installation, installed = state().installedFiles, lib = state().libraryFolder] {
        Preparation& q = g_preparation;
        // A stop (the player going back, the game ending) cuts a file's read short between blocks.
        setReadStopForThisThread(&q.stop);
        // A repeat of an update this run installed already is refused at the install; nothing of
        // it is written meanwhile.
        bool repeated = installation->prepare();
        const std::vector<std::string> staged = installation->fingerprints();
        repeated = repeated && !staged.empty();
        for (const std::string& file : staged)
            repeated = repeated && std::find(installed.begin(), installed.end(), file) != installed.end();
        q.ready = !repeated && installation->makeReady(&q.stop) && !q.stop;
        // Stopped (the player went back, the game ends): the staged update is kept for the next
        // start as for the next visit, the few bytes that say so written here, beside the frames.
        if (q.stop && !repeated && !installation->refused()) StagedInstall::keep(lib);
        q.over = true;
    });
}

bool updatePreparationReady() {
    Preparation& p = g_preparation;
    // Without a preparation (a binding driven another way) the installation makes itself ready.
    return !p.installation || p.over;
}

void dropUpdatePreparation() {
    g_preparation.stop = true;
    // The worker stops at its next file; what it made is taken back when it is joined (at the next
    // preparation, or before the library is unloaded).
    if (!g_preparation.over) return;
    const bool keep = g_preparation.ready;
    joinPreparation(false);
    if (keep) StagedInstall::keep(state().libraryFolder);
}

void waitForUpdatePreparation() {
    if (g_preparation.installation) joinPreparation(!g_preparation.stop);
}

void endUpdatePreparation() {
    g_preparation.stop = true;
    joinPreparation(false);
}

bool ApplyPendingUpdate() {
    BindingState& s = state();
    const std::string& lib = s.libraryFolder;
    std::unique_ptr<StagedInstall> prepared = std::move(g_taken);
    // A preparation that failed is not done over again here, while the library is unloaded.
    const bool preparationFailed = prepared && !g_takenReady;
    g_takenReady = false;
    StagedInstall& installation = prepared ? *prepared : *(prepared = std::make_unique<StagedInstall>(lib));
    const std::vector<std::string> staged =
        installation.prepare() ? installation.fingerprints() : std::vector<std::string>();
    // An update is installed once: files staged again that this run has installed already mean the
    // library took its own files for newer ones, and each round would start it again. The second
    // round ends it.
    bool repeated = !staged.empty();
    for (const std::string& file : staged)
        repeated = repeated && std::find(s.installedFiles.begin(), s.installedFiles.end(), file) !=
                                   s.installedFiles.end();
    if (repeated)
        std::fprintf(stderr, "binding: the staged update was installed once already in this run; it is not "
                             "installed again\n");
    if (repeated) installation.discard();
    const bool failed = repeated || preparationFailed || !installation.install();
    if (failed) {
        // Nothing of the installed library was replaced (or it has been put back).
        s.updateFailedArg = true;
        s.showFailurePageArg = true;
        if (repeated || installation.refused()) {
            std::fprintf(stderr, "binding: the staged update is dropped\n");
            s.updateKept = false;
            dropStagedUpdate(lib);
        } else if (const int tries = StagedInstall::noteFailedTry(lib); tries >= kMaxInstallTries) {
            std::fprintf(stderr, "binding: the staged update failed %d tries; it is dropped\n", tries);
            s.updateKept = false;
            dropStagedUpdate(lib);
        } else {
            std::fprintf(stderr,
                         "binding: the staged update is kept; the catalogue tries it again at its next visit (%d of "
                         "%d tries failed)\n",
                         tries, kMaxInstallTries);
            s.updateKept = true;
        }
    } else {
        s.installedFiles.insert(s.installedFiles.end(), staged.begin(), staged.end());
        s.updateFailedArg = false;
        s.updateKept = false;
    }
    DeleteFolderTree(platform::resolvePath(lib + "Kelvane"));
    if (LinkStorefrontDLL(s.applicationId, s.applicationName, s.channelId, s.applicationPrice, s.debugBuild) ==
        OM_ERROR_CODE_NONE) {
        if (!failed) installation.finish();
        return true;
    }
    s.updateFailedArg = true;
    s.showFailurePageArg = true;
    installation.rollBack();
    installation.dropRollback();
    std::fprintf(stderr, "binding: the updated library does not start; the previous files are put back and the "
                         "staged update is dropped\n");
    s.updateKept = false;
    dropStagedUpdate(lib);
    CopyFolderFiles(lib, platform::resolvePath(lib + "Backup") + "/");
    return LinkStorefrontDLL(s.applicationId, s.applicationName, s.channelId, s.applicationPrice, s.debugBuild) ==
           OM_ERROR_CODE_NONE;
}

void installPendingUpdate() {
    BindingState& s = state();
    s.updatePending = false;
    s.installAfterSession = false;
    joinPreparation(!g_preparation.stop);
    g_taken = std::move(g_preparation.installation);
    g_takenReady = g_taken && g_preparation.ready;
    g_preparation.ready = false;
    OM_ShutDown();
    const std::string update = platform::resolvePath(s.libraryFolder + "Update") + "/";
    for (const char* leftover : {"Kelvane.red", "Application.red", "Channel.red"})
        DeleteFileForced(platform::resolvePath(update + leftover));
    if (!ApplyPendingUpdate()) {
        s.failedUpdate = true;
        ShowCorruptionMessage();
        return;
    }
    if (s.paletteGiven) OM_SetPalette(s.palette);
    // The player's way back, asked for while the library was held, is honoured: the fresh library
    // has no session, so the visit is complete and the game takes over, and nothing more is asked
    // of the library until a session is entered.
    if (s.leaveAsked) {
        s.leaveAsked = false;
        return;
    }
    OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, s.menuWidth, s.menuHeight);
    if (s.mouseKnown) OM_HandleWindowsMessage(s.mouseWindow, WM_MOUSEMOVE, 0, s.mousePlace);
}

}  // namespace ombinding
