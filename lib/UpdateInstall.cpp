// The update installation: the staged files switched in (see StagedInstall.h), the library bound
// again, and the previous files put back when the new library does not bind.
#include "lib/UpdateInstall.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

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

bool ApplyPendingUpdate() {
    BindingState& s = state();
    const std::string& lib = s.libraryFolder;
    StagedInstall installation(lib);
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
    if (repeated || !installation.install()) {
        // Nothing of the installed library was replaced (or it has been put back); the staged files
        // are dropped so the same update is not tried again. A file another game's running
        // transfer holds stays with its folder.
        s.updateFailedArg = true;
        s.showFailurePageArg = true;
        platform::removeUnlessHeld(platform::resolvePath(lib + "Update"));
    } else {
        s.installedFiles.insert(s.installedFiles.end(), staged.begin(), staged.end());
    }
    DeleteFolderTree(platform::resolvePath(lib + "Kelvane"));
    if (LinkStorefrontDLL(s.applicationId, s.applicationName, s.channelId, s.applicationPrice, s.debugBuild) ==
        OM_ERROR_CODE_NONE) {
        installation.finish();
        return true;
    }
    s.updateFailedArg = true;
    s.showFailurePageArg = true;
    installation.rollBack();
    installation.dropRollback();
    CopyFolderFiles(lib, platform::resolvePath(lib + "Backup") + "/");
    return LinkStorefrontDLL(s.applicationId, s.applicationName, s.channelId, s.applicationPrice, s.debugBuild) ==
           OM_ERROR_CODE_NONE;
}

void installPendingUpdate() {
    BindingState& s = state();
    s.updatePending = false;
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
    // has no session, so the visit is complete and the game takes over.
    if (s.leaveAsked) {
        s.leaveAsked = false;
        return;
    }
    OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, s.menuWidth, s.menuHeight);
    if (s.mouseKnown) OM_HandleWindowsMessage(s.mouseWindow, WM_MOUSEMOVE, 0, s.mousePlace);
}

}  // namespace ombinding
