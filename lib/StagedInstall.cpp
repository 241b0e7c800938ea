// Switching staged update files in: verify every file the library staged, copy it in beside the installed
// files (each with its signature), switch each file over in one step, and put the previous files back when anything fails.
#include "lib/StagedInstall.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "lib/UpdateFiles.h"
#include "lib/UpdateInstall.h"
#include "platform/libs/ElfCheck.h"
#include "platform/Path.h"

namespace ombinding {

namespace {

constexpr const char* kSignatureSuffix = ".sig";
constexpr const char* kNewSuffix = ".new";

bool isLibraryName(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".dll") == 0;
}

// The entry of the listing that a staged name stands for, under its real case; null when none.
const FileOps::Entry* findEntry(const std::vector<FileOps::Entry>& entries, const char* name) {
    for (const FileOps::Entry& e : entries)
        if (e.name == name) return &e;
    for (const FileOps::Entry& e : entries)
        if (strcasecmp(e.name.c_str(), name) == 0) return &e;
    return nullptr;
}

}  // namespace

StagedInstall::StagedInstall(const std::string& libraryFolder)
    : lib_(libraryFolder),
      update_(platform::resolvePath(libraryFolder + "Update") + "/"),
      rollback_(libraryFolder + "Rollback/") {}

bool StagedInstall::gatherAndVerify() {
    std::vector<FileOps::Entry> entries;
    if (!fileOps().list(update_, entries)) return true;  // nothing staged
    // Only what the library stages is taken: the folder is shared, and another game's download
    // may be landing beside the staged files.
    for (const char* staged : kStagedFileNames) {
        const FileOps::Entry* found = findEntry(entries, staged);
        if (!found) continue;
        const FileOps::Entry& e = *found;
        if (!e.regularFile) {
            std::fprintf(stderr, "binding: update refused: '%s' is not a plain file\n", e.name.c_str());
            return false;
        }
        StagedFile f;
        f.name = e.name;
        f.target = platform::resolvePath(lib_ + staged);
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
        sig.target = platform::resolvePath(lib_ + staged + kSignatureSuffix);
        if (!platform::staysInside(lib_, sig.target)) return false;
        sig.hadTarget = fileOps().exists(sig.target);
        sig.data = std::move(signature);
        files_.push_back(std::move(f));
        files_.push_back(std::move(sig));
    }
    return true;
}

void StagedInstall::removeNewFiles() {
    for (const StagedFile& f : files_)
        if (fileOps().exists(f.target + kNewSuffix)) DeleteFileForced(f.target + kNewSuffix);
}

bool StagedInstall::install() {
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

void StagedInstall::rollBack() {
    for (StagedFile& f : files_) {
        if (!f.committed) continue;
        // Restored by copy: the rollback copy stays until the restore has succeeded.
        bool restored = f.hadTarget ? CopyFileReplacing(rollback_ + f.name, f.target) : DeleteFileForced(f.target);
        if (restored) f.committed = false;
    }
}

void StagedInstall::dropRollback() {
    for (const StagedFile& f : files_)
        if (f.hadTarget && !f.committed) DeleteFileForced(rollback_ + f.name);
    // A copy that could not be put back is kept for the next attempt; the folder then stays.
    for (const StagedFile& f : files_)
        if (f.committed && f.hadTarget) return;
    DeleteFolderTree(rollback_);
}

void StagedInstall::finish() {
    for (StagedFile& f : files_) {
        DeleteFileForced(update_ + f.name);
        f.committed = false;
    }
    DeleteFolderTree(rollback_);
}

}  // namespace ombinding
