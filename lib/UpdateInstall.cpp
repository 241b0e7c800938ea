// The update installation: verify everything staged, copy it in beside the installed files (each
// with its signature), switch each file over in one step, and put the previous files back when
// anything fails.
#include "lib/UpdateInstall.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>

#include "lib/BindingState.h"
#include "lib/UpdateFiles.h"
#include "platform/ElfCheck.h"
#include "platform/Path.h"
#include "platform/Signature.h"

namespace ombinding {

namespace {

uint8_t g_key[kUpdateKeyBytes];
bool g_keySet = false;

constexpr const char* kSignatureSuffix = ".sig";
constexpr const char* kNewSuffix = ".new";

// The distributor's public update key is a setting of the installation, not of the code: the
// library folder's "UpdateKey.txt" holds it as 64 hexadecimal digits. Without a readable key no
// update is installed.
constexpr const char* kKeyFileName = "UpdateKey.txt";

bool readKeyFile(const std::string& libraryFolder, uint8_t* out) {
    std::FILE* f = std::fopen(platform::resolvePath(libraryFolder + kKeyFileName).c_str(), "rb");
    if (!f) return false;
    char text[160] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    return platform::parseHexKey(std::string_view(text, n), out);
}

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool isLibraryName(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".dll") == 0;
}

// A staged name becomes part of a path in the library folder: it may not name a folder of its own.
bool safeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

struct StagedFile {
    std::string name;
    std::string target;  // the installed file it replaces, under its real case
    bool hadTarget = false;
    bool committed = false;
    std::vector<uint8_t> data;
};

// One installation: what was staged, and the copies of the files it replaced (in "Rollback/"),
// kept until the new library has been bound.
class Installation {
public:
    explicit Installation(const std::string& libraryFolder)
        : lib_(libraryFolder),
          update_(platform::resolvePath(libraryFolder + "Update") + "/"),
          rollback_(libraryFolder + "Rollback/") {}

    bool install();
    void rollBack();
    // The installation stands: drop the previous copies and the installed staged files.
    void finish();
    void dropRollback();

private:
    bool gatherAndVerify();
    void removeNewFiles();

    std::string lib_;
    std::string update_;
    std::string rollback_;
    std::vector<StagedFile> files_;
};

bool Installation::gatherAndVerify() {
    std::vector<FileOps::Entry> entries;
    if (!fileOps().list(update_, entries)) return true;  // nothing staged
    for (const FileOps::Entry& e : entries) {
        if (e.directory || endsWith(e.name, kSignatureSuffix)) continue;
        if (!e.regularFile || !safeName(e.name)) {
            std::fprintf(stderr, "binding: update refused: '%s' is not a plain file name\n", e.name.c_str());
            return false;
        }
        StagedFile f;
        f.name = e.name;
        f.target = platform::resolvePath(lib_ + e.name);
        if (!platform::staysInside(lib_, f.target)) return false;
        std::vector<uint8_t> signature;
        if (!fileOps().readFile(update_ + e.name, f.data) ||
            !fileOps().readFile(update_ + e.name + kSignatureSuffix, signature) ||
            !verifyUpdateSignature(f.data, signature)) {
            std::fprintf(stderr, "binding: update refused: '%s' carries no valid signature\n", e.name.c_str());
            return false;
        }
        // A signature vouches for the sender, not for a whole file: a library cut short would be
        // installed and then fault every later start inside the loader.
        std::string why;
        if (isLibraryName(e.name) &&
            !platform::isLoadableLibraryImage(
                std::string_view(reinterpret_cast<const char*>(f.data.data()), f.data.size()), &why)) {
            std::fprintf(stderr, "binding: update refused: '%s' is not a whole library (%s)\n", e.name.c_str(),
                         why.c_str());
            return false;
        }
        f.hadTarget = fileOps().exists(f.target);
        // The signature is installed with its file: the installed pair must keep agreeing, since the
        // library hands its files on to other games only with a signature that holds.
        StagedFile sig;
        sig.name = e.name + kSignatureSuffix;
        sig.target = platform::resolvePath(lib_ + sig.name);
        if (!platform::staysInside(lib_, sig.target)) return false;
        sig.hadTarget = fileOps().exists(sig.target);
        sig.data = std::move(signature);
        files_.push_back(std::move(f));
        files_.push_back(std::move(sig));
    }
    return true;
}

void Installation::removeNewFiles() {
    for (const StagedFile& f : files_)
        if (fileOps().exists(f.target + kNewSuffix)) DeleteFileForced(f.target + kNewSuffix);
}

bool Installation::install() {
    if (!gatherAndVerify()) return false;
    if (files_.empty()) return true;
    // Every new file is complete on the disk before any installed file is touched.
    for (const StagedFile& f : files_) {
        if (!fileOps().writeFile(f.target + kNewSuffix, f.data)) {
            removeNewFiles();
            return false;
        }
    }
    if (!fileOps().makeDirectory(rollback_)) {
        removeNewFiles();
        return false;
    }
    for (const StagedFile& f : files_) {
        if (f.hadTarget && !CopyFileReplacing(f.target, rollback_ + f.name)) {
            removeNewFiles();
            dropRollback();
            return false;
        }
    }
    for (StagedFile& f : files_) {
        if (!fileOps().rename(f.target + kNewSuffix, f.target)) {
            rollBack();
            removeNewFiles();
            dropRollback();
            return false;
        }
        f.committed = true;
    }
    return true;
}

void Installation::rollBack() {
    for (StagedFile& f : files_) {
        if (!f.committed) continue;
        // Restored by copy: the rollback copy stays until the restore has succeeded.
        bool restored = f.hadTarget ? CopyFileReplacing(rollback_ + f.name, f.target) : DeleteFileForced(f.target);
        if (restored) f.committed = false;
    }
}

void Installation::dropRollback() {
    for (const StagedFile& f : files_)
        if (f.hadTarget && !f.committed) DeleteFileForced(rollback_ + f.name);
    // A copy that could not be put back is kept for the next attempt; the folder then stays.
    for (const StagedFile& f : files_)
        if (f.committed && f.hadTarget) return;
    DeleteFolderTree(rollback_);
}

void Installation::finish() {
    for (StagedFile& f : files_) {
        DeleteFileForced(update_ + f.name);
        f.committed = false;
    }
    DeleteFolderTree(rollback_);
}

}  // namespace

void setUpdatePublicKey(const uint8_t* key) {
    g_keySet = key != nullptr;
    if (key) std::memcpy(g_key, key, sizeof g_key);
}

bool verifyUpdateSignature(const std::vector<uint8_t>& data, const std::vector<uint8_t>& signature) {
    if (signature.size() != kUpdateSignatureBytes) return false;
    uint8_t fromFile[kUpdateKeyBytes];
    if (!g_keySet && !readKeyFile(state().libraryFolder, fromFile)) return false;
    return platform::verifyEd25519(g_keySet ? g_key : fromFile, data.data(), data.size(), signature.data());
}

bool ApplyPendingUpdate() {
    BindingState& s = state();
    const std::string& lib = s.libraryFolder;
    Installation installation(lib);
    if (!installation.install()) {
        // Nothing of the installed library was replaced (or it has been put back); the staged files
        // are dropped so the same update is not tried again.
        s.updateFailedArg = true;
        s.showFailurePageArg = true;
        DeleteFolderTree(platform::resolvePath(lib + "Update"));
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
    OM_EnterMenuSession(OM_MENU_TYPE_REFERRAL, s.menuWidth, s.menuHeight);
}

}  // namespace ombinding
