// Switching staged update files in: verify every file the library staged, copy it in beside the installed
// files (each with its signature), switch each file over in one step, and put the previous files back when anything fails.
#include "lib/StagedInstall.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/UpdateFiles.h"
#include "lib/UpdateInstall.h"
#include "platform/libs/ElfCheck.h"
#include "platform/HeldFiles.h"
#include "platform/Path.h"
#include "platform/files/Folder.h"

namespace ombinding {

namespace {

constexpr const char* kSignatureSuffix = ".sig";
constexpr const char* kNewSuffix = ".new";
// What a running or broken-off transfer writes into.
constexpr const char* kPartialSuffix = ".part";
// Names the files being switched in, each with whether a previous copy waits in "Rollback/".
constexpr const char* kJournalName = "Switching";
// The journal written whole (and to the disk) while the library still runs, renamed to its name
// when the switching begins: the switch itself never waits for the disk.
constexpr const char* kJournalAsideName = "Switching.next";
// The kept update's count of failed tries, beside its files.
constexpr const char* kTriesName = "Install.tries";

std::string leafOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string triesPath(const std::string& lib) { return platform::resolvePath(lib + "Update") + "/" + kTriesName; }

bool writeTries(const std::string& lib, int tries) {
    const std::string text = std::to_string(tries) + "\n";
    return fileOps().makeDirectory(platform::resolvePath(lib + "Update")) &&
           fileOps().writeFile(triesPath(lib), std::vector<uint8_t>(text.begin(), text.end()));
}

bool endsWithNoCase(const std::string& name, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

bool isLibraryName(const std::string& name) { return endsWithNoCase(name, ".dll"); }

// The name of an update's own file that a staged name stands for, whatever its case; null when none.
// The library folder's install lock, held by a game from the first new file its install writes to
// the install's end: two games may share a player's folder, and one starting meanwhile must not take
// the files the other has at work for a killed install's leftovers. An advisory lock on the folder
// itself, which the kernel lets go when its holder dies, so a kill leaves no stale lock.
int lockInstallFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    ::close(fd);
    return -1;
}

// Whether a name in the library folder is a new file an install writes beside an installed one
// (its file or signature, in any case, with ".new" added).
bool isNewFileName(const std::string& name) {
    for (const char* own : kStagedFileNames)
        for (const char* tail : {".new", ".sig.new"})
            if (strcasecmp(name.c_str(), (std::string(own) + tail).c_str()) == 0) return true;
    return false;
}

const char* ownName(const std::string& name) {
    for (const char* own : kStagedFileNames)
        if (strcasecmp(own, name.c_str()) == 0) return own;
    return nullptr;
}

std::string lowered(const std::string& name) {
    std::string out = name;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Names equal but for case stand for one installed file: the one under the update's own spelling
// is taken, else the first in byte order, so the same folder always gives the same choice.
void sortForChoice(std::vector<FileOps::Entry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const FileOps::Entry& a, const FileOps::Entry& b) {
        const std::string la = lowered(a.name), lb = lowered(b.name);
        if (la != lb) return la < lb;
        const char* own = ownName(a.name);
        const bool aExact = own && a.name == own, bExact = own && b.name == own;
        if (aExact != bExact) return aExact;
        return a.name < b.name;
    });
}

// True when an installed file is there to be copied aside before it is replaced. A link, pipe,
// socket or folder at the name, or a file the player cannot read, is no installed copy: it is said
// on a line and replaced by the new file with nothing to put back, rather than refusing every
// update for good.
bool installedCopy(const std::string& target) {
    std::string leaf;
    const platform::Folder folder = platform::Folder::holding(target, leaf);
    const platform::EntryKind kind = folder.kindOf(leaf);
    if (kind == platform::EntryKind::Missing) return false;
    if (kind == platform::EntryKind::File) {
        const int fd = folder.openRead(leaf);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        std::fprintf(stderr, "binding: '%s' cannot be read (%s); the update replaces it without a copy to put back\n",
                     target.c_str(), std::strerror(errno));
        return false;
    }
    std::fprintf(stderr, "binding: %s stands at '%s'; the update replaces it\n", platform::describeKind(kind),
                 target.c_str());
    return false;
}

}  // namespace

StagedInstall::StagedInstall(const std::string& libraryFolder)
    : lib_(libraryFolder),
      update_(platform::resolvePath(libraryFolder + "Update") + "/"),
      rollback_(libraryFolder + "Rollback/") {}

StagedInstall::~StagedInstall() {
    if (journal_ >= 0) ::close(journal_);
    releaseFolder();
}

void StagedInstall::releaseFolder() {
    if (folderLock_ >= 0) ::close(folderLock_);
    folderLock_ = -1;
}

int StagedInstall::keptTries(const std::string& libraryFolder) {
    std::vector<uint8_t> text;
    if (!fileOps().exists(triesPath(libraryFolder)) || !fileOps().readFile(triesPath(libraryFolder), text))
        return -1;
    return parseTries(std::string(text.begin(), text.end()));
}

int StagedInstall::parseTries(const std::string& text) {
    int tries = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        tries = std::min(tries * 10 + (c - '0'), kMaxInstallTries);
    }
    return tries;
}

std::vector<StagedInstall::JournalEntry> StagedInstall::parseJournal(const std::string& all) {
    std::vector<JournalEntry> entries;
    const auto isLeaf = [](const std::string& n) {
        return !n.empty() && n != "." && n != ".." && n.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
    };
    size_t at = 0;
    while (at < all.size()) {
        const size_t end = all.find('\n', at);
        const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? all.size() : end + 1;
        const size_t tab1 = line.find('\t'), tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab1 != 1 || tab2 == std::string::npos || (line[0] != '0' && line[0] != '1')) continue;
        JournalEntry e;
        e.hadCopy = line[0] == '1';
        e.name = line.substr(tab1 + 1, tab2 - tab1 - 1);
        e.target = line.substr(tab2 + 1);
        if (isLeaf(e.name) && isLeaf(e.target)) entries.push_back(std::move(e));
    }
    return entries;
}

int StagedInstall::noteFailedTry(const std::string& libraryFolder) {
    const int tries = std::max(keptTries(libraryFolder), 0) + 1;
    // Without its count on the disk the update is not kept: the next start would not know it, and
    // the library's own check would clear the folder it waits in.
    return writeTries(libraryFolder, tries) ? tries : -1;
}

void StagedInstall::keep(const std::string& libraryFolder) {
    if (keptTries(libraryFolder) < 0) writeTries(libraryFolder, 0);
}

bool StagedInstall::writeJournalAside() {
    std::string text;
    for (const StagedFile& f : files_)
        text += std::string(f.hadTarget ? "1" : "0") + "\t" + f.name + "\t" + leafOf(f.target) + "\n";
    return fileOps().writeFile(rollback_ + kJournalAsideName, std::vector<uint8_t>(text.begin(), text.end()));
}

bool StagedInstall::takeJournal() {
    // Locked before it takes its name, and held for as long as files are being switched: another
    // game starting meanwhile sees an install at work, never one broken off.
    const std::string aside = rollback_ + kJournalAsideName;
    journal_ = ::open(aside.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (journal_ >= 0 && ::flock(journal_, LOCK_EX | LOCK_NB) == 0 && fileOps().rename(aside, rollback_ + kJournalName))
        return true;
    dropJournal();
    return false;
}

void StagedInstall::dropJournal() {
    DeleteFileForced(rollback_ + kJournalName);
    if (fileOps().exists(rollback_ + kJournalAsideName)) DeleteFileForced(rollback_ + kJournalAsideName);
    if (journal_ >= 0) ::close(journal_);
    journal_ = -1;
}

bool StagedInstall::recoverBrokenOff(const std::string& libraryFolder) {
    const std::string rollback = libraryFolder + "Rollback/";
    const std::string journal = rollback + kJournalName;
    std::vector<uint8_t> text;
    if (!fileOps().exists(journal) || platform::isHeld(journal) || !fileOps().readFile(journal, text)) return false;
    bool whole = true;
    for (const JournalEntry& e : parseJournal(std::string(text.begin(), text.end()))) {
        const std::string target = libraryFolder + e.target;
        if (e.hadCopy)
            whole = CopyFileReplacing(rollback + e.name, target) && whole;
        else
            whole = (DeleteFileForced(target) || !fileOps().exists(target)) && whole;
        DeleteFileForced(target + kNewSuffix);
    }
    if (!whole) {
        // The copies are the only previous files left: they and the journal naming them stay.
        std::fprintf(stderr,
                     "binding: an update's install was broken off, and the previous files cannot all be put back "
                     "in '%s'; the next start tries again\n",
                     libraryFolder.c_str());
        return false;
    }
    DeleteFileForced(journal);
    DeleteFolderTree(rollback);
    const int tries = noteFailedTry(libraryFolder);
    if (tries < 0)
        std::fprintf(stderr, "binding: an update's install was broken off; the previous files are put back\n");
    else
        std::fprintf(stderr,
                     "binding: an update's install was broken off; the previous files are put back, and the update "
                     "is kept for another try (%d of %d tries failed)\n",
                     tries, kMaxInstallTries);
    return true;
}

void StagedInstall::dropFinishedLeftovers(const std::string& libraryFolder) {
    // Nothing of an install another game has at work in the same folder.
    const int lock = lockInstallFolder(libraryFolder);
    if (lock < 0) return;
    const std::string rollback = libraryFolder + "Rollback/";
    // Copies a journal names wait to be put back, with the new files beside them.
    if (!fileOps().exists(rollback + kJournalName)) {
        // New files a game killed in its install's preparation left (a large library's worth):
        // never switched in, as no journal names them.
        std::vector<FileOps::Entry> entries;
        if (fileOps().list(libraryFolder, entries))
            for (const FileOps::Entry& e : entries)
                if (isNewFileName(e.name)) DeleteFileForced(libraryFolder + e.name);
        // Only a folder of our own: whatever else stands at the name is the install's to refuse.
        struct stat st {};
        if (::lstat((libraryFolder + "Rollback").c_str(), &st) == 0 && S_ISDIR(st.st_mode)) DeleteFolderTree(rollback);
    }
    ::close(lock);
}

bool StagedInstall::prepare() {
    if (!prepared_) {
        prepared_ = true;
        verified_ = gatherAndVerify();
        if (!verified_) files_.clear();
    }
    return verified_;
}

std::vector<std::string> StagedInstall::fingerprints() const {
    std::vector<std::string> prints;
    for (const StagedFile& f : files_) {
        if (!endsWithNoCase(f.name, kSignatureSuffix)) continue;
        std::string print = lowered(f.name);
        print += '\0';
        print.append(f.data.begin(), f.data.end());
        prints.push_back(std::move(print));
    }
    return prints;
}

bool StagedInstall::gatherAndVerify() {
    std::vector<FileOps::Entry> entries;
    if (!fileOps().list(update_, entries)) return true;  // nothing staged
    sortForChoice(entries);
    std::string previous;
    for (const FileOps::Entry& e : entries) {
        // A signature goes with its file.
        if (endsWithNoCase(e.name, kSignatureSuffix)) continue;
        const std::string key = lowered(e.name);
        if (key == previous) continue;  // a second spelling of a name already taken
        previous = key;
        const char* own = ownName(e.name);
        if (!e.regularFile) {
            if (!own) continue;  // a folder, link or pipe is no file of an update
            std::fprintf(stderr, "binding: update refused: '%s' is not a plain file\n", e.name.c_str());
            return false;
        }
        // The folder is shared: another game's download may be landing beside the staged files.
        if (endsWithNoCase(e.name, kPartialSuffix)) continue;
        std::vector<uint8_t> signature;
        const std::string signatureName = e.name + kSignatureSuffix;
        // A file of no update's own name is installed only when it comes with a signature.
        if (!own && !fileOps().exists(update_ + signatureName)) continue;
        // An update is installed whole or not at all: a file of its own that a transfer still
        // holds keeps the rest back too, until the next attempt finds it finished. A held file of
        // no known name is another game's transfer finishing, and stays.
        if (platform::isHeld(update_ + e.name)) {
            if (!own) continue;
            held_ = true;
            std::fprintf(stderr, "binding: update not installed yet: '%s' is held by a transfer still writing it\n",
                         e.name.c_str());
            return false;
        }
        StagedFile f;
        f.name = e.name;
        f.target = platform::resolvePath(lib_ + (own ? own : e.name.c_str()));
        if (!platform::staysInside(lib_, f.target)) return false;
        errno = 0;
        if (!fileOps().readFile(update_ + e.name, f.data) || !fileOps().readFile(update_ + signatureName, signature)) {
            // A read stopped or cut short says nothing of the file: it stays for the next try.
            if (errno == ECANCELED || errno == ESTALE) {
                held_ = true;
                return false;
            }
            std::fprintf(stderr, "binding: update refused: '%s' %s\n", e.name.c_str(),
                         errno == EFBIG ? "is larger than an update's file may be" : "carries no valid signature");
            return false;
        }
        if (!verifyUpdateSignature(f.data, signature)) {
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
        f.hadTarget = installedCopy(f.target);
        // The signature is installed with its file: the installed pair must keep agreeing, since the
        // library hands its files on to other games only with a signature that holds.
        StagedFile sig;
        sig.name = signatureName;
        sig.target = platform::resolvePath(f.target + kSignatureSuffix);
        if (!platform::staysInside(lib_, sig.target)) return false;
        sig.hadTarget = installedCopy(sig.target);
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

bool StagedInstall::makeReady(const std::atomic<bool>* stop) {
    if (ready_) return true;
    if (!prepare()) return false;
    if (files_.empty()) return ready_ = true;
    // The copies an install could not put back wait in "Rollback/" under their journal (or another
    // game's install is at work there): nothing may be copied over them until they are back.
    if (fileOps().exists(rollback_ + kJournalName)) {
        std::fprintf(stderr, "binding: update not installed yet: an earlier install's previous files wait in '%s'\n",
                     rollback_.c_str());
        return false;
    }
    const auto stopped = [stop] { return stop != nullptr && stop->load(); };
    if (folderLock_ < 0) folderLock_ = lockInstallFolder(lib_);
    if (folderLock_ < 0) {
        std::fprintf(stderr, "binding: update not installed yet: another game is installing it in '%s'\n", lib_.c_str());
        return false;
    }
    // Every new file is complete on the disk before any installed file is touched.
    for (const StagedFile& f : files_) {
        if (stopped() || !fileOps().writeFile(f.target + kNewSuffix, f.data)) {
            removeNewFiles();
            releaseFolder();
            return false;
        }
    }
    if (!fileOps().makeDirectory(rollback_)) {
        // A link there would carry the previous files out of the folder. What stands at the name
        // goes itself (a link's target stays), so the next attempt finds the name free.
        std::fprintf(stderr, "binding: update not installed: '%s' is not a folder of its own\n", rollback_.c_str());
        removeNewFiles();
        platform::removeUnlessHeld(rollback_);
        releaseFolder();
        return false;
    }
    for (const StagedFile& f : files_) {
        if (stopped() || (f.hadTarget && !CopyFileReplacing(f.target, rollback_ + f.name))) {
            discard();
            return false;
        }
    }
    if (stopped() || !writeJournalAside()) {
        if (!stopped())
            std::fprintf(stderr, "binding: update not installed: its journal cannot be written in '%s'\n",
                         rollback_.c_str());
        discard();
        return false;
    }
    return ready_ = true;
}

void StagedInstall::discard() {
    removeNewFiles();
    dropRollback();
    releaseFolder();
    ready_ = false;
}

bool StagedInstall::install() {
    if (!makeReady()) return false;
    if (files_.empty()) return true;
    if (!takeJournal()) {
        std::fprintf(stderr, "binding: update not installed: its journal cannot be put in place in '%s'\n",
                     rollback_.c_str());
        discard();
        return false;
    }
    for (StagedFile& f : files_) {
        if (!fileOps().rename(f.target + kNewSuffix, f.target)) {
            std::fprintf(stderr, "binding: update not installed: '%s' cannot be replaced\n", f.target.c_str());
            if (!rollBack())
                std::fprintf(stderr,
                             "binding: the previous files cannot all be put back in '%s'; they wait in '%s' for the "
                             "next start\n",
                             lib_.c_str(), rollback_.c_str());
            discard();
            return false;
        }
        f.committed = true;
    }
    return true;
}

std::vector<std::string> StagedInstall::switchedIn() const {
    std::vector<std::string> targets;
    for (const StagedFile& f : files_)
        if (f.committed) targets.push_back(f.target);
    return targets;
}

bool StagedInstall::rollBack() {
    bool whole = true;
    for (StagedFile& f : files_) {
        if (!f.committed) continue;
        // Restored by copy: the rollback copy stays until the restore has succeeded.
        bool restored = f.hadTarget ? CopyFileReplacing(rollback_ + f.name, f.target) : DeleteFileForced(f.target);
        if (restored) f.committed = false;
        whole = whole && restored;
    }
    return whole;
}

void StagedInstall::dropRollback() {
    // A copy that could not be put back is kept, with the journal naming it and every other copy
    // it names, for the next start to put back; the folder then stays.
    for (const StagedFile& f : files_)
        if (f.committed) return;
    for (const StagedFile& f : files_)
        if (f.hadTarget) DeleteFileForced(rollback_ + f.name);
    dropJournal();
    DeleteFolderTree(rollback_);
}

std::string StagedInstall::finish() {
    // The install stands from the moment its journal is gone; what follows is clean-up, which a
    // kill may leave to the next install.
    dropJournal();
    DeleteFileForced(triesPath(lib_));
    for (StagedFile& f : files_) {
        // Moved beside the previous copies in one step each (a large file's removal is the disk's
        // work): the library's next look finds nothing staged.
        if (!fileOps().rename(update_ + f.name, rollback_ + f.name + ".installed")) DeleteFileForced(update_ + f.name);
        f.committed = false;
    }
    return files_.empty() ? std::string() : rollback_;
}

}  // namespace ombinding
