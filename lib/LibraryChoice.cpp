// The binding's choice of library folder and file by the program's layout and the version rule;
// the player's library read once into sealed memory, checked there, and its failed checks kept.
#include "lib/LibraryChoice.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "lib/BindingState.h"
#include "lib/RunningWorkers.h"
#include "lib/UpdateInstall.h"
#include "platform/Path.h"
#include "platform/process/StopSignals.h"
#include "platform/Signature.h"
#include "platform/files/BlockRead.h"
#include "platform/files/Folder.h"
#include "platform/files/UserFolders.h"
#include "platform/files/VersionRecord.h"

namespace ombinding {

namespace {

constexpr const char* kLibraryName = "Ombrisk.dll";
constexpr const char* kServicePack = "Kelvane.dat";
constexpr const char* kServiceVersionEntry = "Resources/Kelvane.version.txt";
// Packs beside the library are small; anything larger is not one of them. A library is checked
// whole in memory, so it is held to the bound of every signed file.
constexpr uint64_t kMaxPackBytes = 64u << 20;
constexpr uint64_t kMaxLibraryBytes = platform::kMaxSignedFileBytes;
constexpr uint64_t kMaxSignatureBytes = 1024;

// The first bytes of a pack (a zip's first local header).
constexpr uint8_t kPackMagic[] = {'P', 'K', 3, 4};

platform::StopCheck g_checkHook;

// The four files the player's choice stands on, opened once: the identity taken of each is that of
// the very file then read.
enum SetFile { kLibrary, kLibrarySignature, kPack, kPackSignature, kSetFiles };
constexpr const char* kSetNames[kSetFiles] = {"Ombrisk.dll", "Ombrisk.dll.sig", "Kelvane.dat", "Kelvane.dat.sig"};
constexpr uint64_t kSetLimits[kSetFiles] = {kMaxLibraryBytes, kMaxSignatureBytes, kMaxPackBytes, kMaxSignatureBytes};

struct PlayersSet {
    platform::BlockFile files[kSetFiles];
    platform::FileIdentity identities[kSetFiles];  // zero for a file that is not there
    std::string key;                               // the key's digits, "none" without one
};

std::string hexOf(const uint8_t* bytes, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < n; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// The record of a failed check: the key and the four files' identities, a line each. Text, so a
// damaged record is simply one that matches nothing.
std::string recordText(const PlayersSet& set) {
    std::string text = "key " + set.key + "\n";
    for (int i = 0; i < kSetFiles; ++i) {
        const platform::FileIdentity& f = set.identities[i];
        char line[256];
        std::snprintf(line, sizeof line, "%s %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 "\n",
                      kSetNames[i], f.device, f.inode, f.size, f.modifiedNs, f.changedNs);
        text += line;
    }
    return text;
}

bool failedBefore(const platform::Folder& folder, const PlayersSet& set) {
    std::vector<uint8_t> kept;
    if (!folder.readFile(kFailedCheckRecord, kept, 4096)) return false;
    const std::string now = recordText(set);
    return kept.size() == now.size() && std::memcmp(kept.data(), now.data(), now.size()) == 0;
}

// The signature file's 64 bytes, read whole; empty when it is missing or not a signature.
std::vector<uint8_t> signatureOf(platform::BlockFile& file) {
    std::vector<uint8_t> signature;
    if (!file.valid() || !file.readAll(signature) || signature.size() != kUpdateSignatureBytes) signature.clear();
    return signature;
}

// The sealed bytes checked where they lie: mapped, never copied, and no one can change them.
bool sealedBytesVerify(const platform::SealedBytes& image, const uint8_t* key, const std::vector<uint8_t>& signature) {
    if (signature.size() != kUpdateSignatureBytes) return false;
    if (image.size() == 0) return platform::verifyEd25519(key, nullptr, 0, signature.data());
    void* bytes = ::mmap(nullptr, image.size(), PROT_READ, MAP_SHARED | MAP_POPULATE, image.fd(), 0);
    if (bytes == MAP_FAILED) return false;
    const bool ok = platform::verifyEd25519(key, bytes, image.size(), signature.data());
    ::munmap(bytes, image.size());
    return ok;
}

enum class Verdict { Holds, Refused, Unread };

// Why the set does not hold, in `why`; Refused is a verdict on the files as they stand (kept), Unread
// one that says nothing of them (a stop, a cut, a failed read).
Verdict judgeRead(platform::BlockFile& file, const std::string& path, uint64_t limit, std::string& why) {
    why = "'" + path + "' ";
    const platform::ReadFailure f = file.failure();
    if (f == platform::ReadFailure::TooLarge) {
        why += "is larger than " + std::to_string(limit >> 20) + " MiB, the most it may hold";
        return Verdict::Refused;
    }
    if (f == platform::ReadFailure::Missing || f == platform::ReadFailure::NotAFile) {
        why += platform::describeReadFailure(f);
        return Verdict::Refused;
    }
    if (f != platform::ReadFailure::None) {
        why += platform::describeReadFailure(f);
        return Verdict::Unread;
    }
    why += "carries no valid signature";
    return Verdict::Refused;
}

Verdict checkSet(PlayersSet& set, const std::string& folder, const uint8_t* key, bool keyKnown,
                 const platform::StopCheck& stop, platform::SealedBytes& image, std::string& why) {
    platform::BlockFile& library = set.files[kLibrary];
    if (!library.valid()) return judgeRead(library, folder + kLibraryName, kMaxLibraryBytes, why);
    // Without a key or a signature nothing can hold: the library is not read.
    const std::vector<uint8_t> signature = signatureOf(set.files[kLibrarySignature]);
    if (!keyKnown || signature.empty()) return judgeRead(library, folder + kLibraryName, kMaxLibraryBytes, why);
    image = library.readSealed(kLibraryName, stop);
    if (!image.valid() || !sealedBytesVerify(image, key, signature)) {
        image = platform::SealedBytes{};
        return judgeRead(library, folder + kLibraryName, kMaxLibraryBytes, why);
    }
    platform::BlockFile& pack = set.files[kPack];
    const std::string packPath = folder + kServicePack;
    const std::vector<uint8_t> packSignature = signatureOf(set.files[kPackSignature]);
    if (!pack.valid() || !pack.startsWith(kPackMagic, sizeof kPackMagic) || packSignature.empty() ||
        !platform::verifyEd25519File(key, pack, packSignature.data(), stop)) {
        image = platform::SealedBytes{};
        return judgeRead(pack, packPath, kMaxPackBytes, why);
    }
    return Verdict::Holds;
}

}  // namespace

void setLibraryCheckHookForTesting(platform::StopCheck hook) { g_checkHook = std::move(hook); }

LibraryChoiceInputs libraryChoiceInputs(const BindingState& s) {
    LibraryChoiceInputs in;
    in.installedFolder = s.installedLibraryFolder;
    in.playersFolder = s.libraryFolder;
    in.keyFolder = s.keyFolder;
    in.keyGiven = givenUpdateKey(in.key);
    return in;
}

ChosenLibrary chooseLibrary(const LibraryChoiceInputs& in, const platform::StopCheck& stop) {
    ChosenLibrary installed{in.installedFolder + kLibraryName, {}};
    if (in.playersFolder == in.installedFolder) return installed;
    const std::string players = in.playersFolder + kLibraryName;
    std::string leaf;
    const platform::Folder folder = platform::Folder::holding(players, leaf);
    if (!folder.valid() || folder.kindOf(leaf) == platform::EntryKind::Missing) return installed;
    uint8_t key[kUpdateKeyBytes] = {};
    bool keyKnown = in.keyGiven;
    if (keyKnown)
        std::memcpy(key, in.key, sizeof key);
    else
        keyKnown = readUpdateKeyFile(in.keyFolder, key);
    PlayersSet set;
    set.key = keyKnown ? hexOf(key, sizeof key) : "none";
    for (int i = 0; i < kSetFiles; ++i)
        if (set.files[i].open(folder, kSetNames[i], kSetLimits[i])) set.files[i].identity(set.identities[i]);
    std::string why;
    Verdict verdict = Verdict::Refused;
    platform::SealedBytes image;
    if (failedBefore(folder, set)) {
        why = "'" + players + "' failed an earlier check and has not changed since";
    } else {
        const auto stopped = [&stop] {
            return (stop && stop()) || (g_checkHook && g_checkHook()) || platform::stopSignalled();
        };
        verdict = checkSet(set, in.playersFolder, key, keyKnown, stopped, image, why);
        // Kept only as a verdict on the files as they stood: a stop or a cut says nothing of them.
        if (verdict == Verdict::Refused) {
            const std::string record = recordText(set);
            if (!folder.replaceFile(kFailedCheckRecord, record.data(), record.size()))
                std::fprintf(stderr, "Pelmo: the failed check of '%s' cannot be kept: %s\n", players.c_str(),
                             std::strerror(errno));
        }
    }
    // A check a stop or a failed read cut short found nothing wrong with the files: it says so.
    if (verdict == Verdict::Unread) {
        std::fprintf(stderr, "Pelmo: the updated storefront library in %s was not checked (%s); the installed one is used\n",
                     in.playersFolder.c_str(), why.c_str());
        return installed;
    }
    if (verdict != Verdict::Holds) {
        std::fprintf(stderr, "Pelmo: the updated storefront library in %s does not verify (%s); the installed one is used\n",
                     in.playersFolder.c_str(), why.c_str());
        return installed;
    }
    const int32_t offered = packVersion(in.playersFolder + kServicePack, kServiceVersionEntry);
    const int32_t shipped = packVersion(in.keyFolder + kServicePack, kServiceVersionEntry);
    // The one version rule of every update path: only a larger version is taken.
    if (shipped < offered) return ChosenLibrary{players, std::move(image)};
    std::fprintf(stderr, "Pelmo: the installed storefront library (%d) is as new as the update in %s (%d); it is used\n",
                 shipped, in.playersFolder.c_str(), offered);
    return installed;
}

namespace {

// One choice on its worker. The worker holds its share until it ends; the frames look at `over`.
struct ChoiceWork {
    std::atomic<bool> stop{false};
    std::atomic<bool> over{false};
    ChosenLibrary result;  // the worker's until `over`
};
std::shared_ptr<ChoiceWork> g_choice;
// The worker's nice value (per thread on Linux), above the frames' 0.
constexpr int kChoiceNice = 10;

RunningWorkers& running() {
    static RunningWorkers* const r = new RunningWorkers;
    return *r;
}

}  // namespace

void startLibraryChoice(LibraryChoiceInputs in) {
    dropLibraryChoice();
    auto work = std::make_shared<ChoiceWork>();
    g_choice = work;
    running().started();
    std::thread([work, in = std::move(in)] {
        // What the player has not asked for yet gives way to what they see: on a core shared
        // with the frames, the check takes what they leave.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kChoiceNice);
        work->result = chooseLibrary(in, [&work] { return work->stop.load(std::memory_order_relaxed); });
        work->over.store(true, std::memory_order_release);
        running().ended();
    }).detach();
}

bool libraryChoiceOver() { return g_choice && g_choice->over.load(std::memory_order_acquire); }

ChosenLibrary takeLibraryChoice() {
    if (!libraryChoiceOver()) return {};
    ChosenLibrary chosen = std::move(g_choice->result);
    g_choice.reset();
    return chosen;
}

void dropLibraryChoice() {
    if (g_choice) g_choice->stop = true;
    g_choice.reset();
}

void waitForLibraryChoices() { running().waitForNone(); }

namespace {

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

int32_t packVersion(const std::string& packPath, const char* entryName) {
    std::string leaf;
    const platform::Folder folder = platform::Folder::holding(platform::toSlashes(packPath), leaf);
    uint64_t size = 0;
    const int fd = folder.valid() ? folder.openRead(leaf, &size) : -1;
    if (fd < 0) return 0;
    int32_t v = 0;
    const bool read = size <= kMaxPackBytes && platform::readPackVersion(fd, size, entryName, v);
    ::close(fd);
    return read && v > 0 && v < INT32_MAX ? v : 0;
}

void chooseLibraryFolders(BindingState& s, const std::string& executableFolder) {
    const platform::InstallPlaces& places = platform::installPlaces();
    if (places.layout != platform::Layout::Installed) {
        s.libraryFolder = executableFolder + "Ombrisk/";
        s.installedLibraryFolder = s.libraryFolder;
        s.keyFolder = s.libraryFolder;
        return;
    }
    s.installedLibraryFolder = withSlash(places.library) + "Ombrisk/";
    s.keyFolder = withSlash(places.data) + "Ombrisk/";
    std::string folder, why;
    if (platform::makeUserFolder(platform::UserKind::Data, "Ombrisk", folder, why)) {
        s.libraryFolder = folder;
    } else {
        // Without the player's folder the installed library runs, and its updates cannot be kept.
        std::fprintf(stderr, "Pelmo: the storefront's updates cannot be kept: %s\n", why.c_str());
        s.libraryFolder = s.installedLibraryFolder;
    }
}

}  // namespace ombinding
