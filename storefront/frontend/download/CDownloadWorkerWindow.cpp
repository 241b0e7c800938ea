// The download worker's frame step and its start.
#include "storefront/frontend/download/CDownloadWorkerWindow.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Path.h"
#include "storefront/frontend/download/HttpWarmUp.h"
#include "storefront/frontend/download/PartFileWriter.h"
#include "storefront/frontend/http/CHttpClient.h"
#include "storefront/frontend/update/DownloadedPack.h"
#include "storefront/frontend/update/OwnFiles.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/StagingJob.h"
#include "storefront/toolkit/controls/CJButton.h"

namespace {

// The suffix of the file a transfer writes until it has succeeded.
constexpr const char* kPartSuffix = ".part";

CWebClient* g_testClient = nullptr;
// The workers whose transfer has not been reported yet; the client runs one transfer at a time,
// so this holds at most one in practice.
std::vector<CDownloadWorkerWindow*>& RunningWorkers() {
    static std::vector<CDownloadWorkerWindow*> workers;
    return workers;
}

void Replace(CJButtonCallback*& slot, CJButtonCallback* callback) {
    if (slot == callback) return;
    delete slot;
    slot = callback;
}

void Run(CJButtonCallback* callback, CJWindow* window) {
    if (callback) callback->Invoke(window);
}

// The file the path names from the current folder, as a path that holds from any folder.
std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(platform::resolvePath(path), ec);
    return ec ? platform::resolvePath(path) : whole.lexically_normal().string();
}

bool IsPartFile(const std::string& name) {
    const size_t n = std::strlen(kPartSuffix);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, kPartSuffix) == 0;
}

// Why a part file was not taken, for the one line that says so.
enum class PartRefusal { None, Held, NotPlain };

// The part file, created if need be, for this transfer alone: never through a link, only a
// regular file (a pipe would block the frame) with no other name (a hard link planted there would
// carry the bytes to a file elsewhere), only when no other transfer (another game in the folder)
// holds it, and still the file at its name once held. Emptied only once it is ours. On a refusal
// errno is EBUSY and `why` tells another transfer's lock from a name that is no plain file.
int OpenPartFile(const platform::Folder& folder, const std::string& name, PartRefusal& why) {
    why = PartRefusal::None;
    const int fd = ::openat(folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A link (ELOOP), a pipe with no reader (ENXIO), a folder or a device: no plain file.
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR || errno == ENODEV || errno == EOPNOTSUPP) {
            why = PartRefusal::NotPlain;
            errno = EBUSY;
        }
        return -1;
    }
    struct stat held {};
    struct stat named {};
    bool ours = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink == 1;
    if (ours && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        why = PartRefusal::Held;
        ours = false;
    }
    ours = ours && ::fstatat(folder.fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino && named.st_nlink == 1;
    if (ours && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!ours) {
        ::close(fd);
        if (why == PartRefusal::None) why = PartRefusal::NotPlain;
        // Another transfer's file, or no plain file of one name: no fault of the disk's.
        errno = EBUSY;
        return -1;
    }
    return fd;
}

// Frame seconds with nothing received before the page calls the transfer stalled.
constexpr float kStallSeconds = 15.0f;
// Frame seconds the disk held the transfer back (the writer's queue full) after which a transfer
// that ends unfinished has ended for the disk: a server drops a client that takes nothing.
constexpr float kDiskHeldSeconds = 5.0f;

// The client's own limit on an answer and the bundle's limit are one.
static_assert(downloadedpack::kMaxBundleBytes == kMaxTransferBytes);

bool TooLarge(CWebClient& client) {
    return static_cast<int64_t>(client.GetContentLength()) > static_cast<int64_t>(downloadedpack::kMaxBundleBytes) ||
           client.GetBytesReceived() > downloadedpack::kMaxBundleBytes;
}

// A create the disk itself refused: this computer's side, whatever is fetched.
bool DiskRefusedIt(int error) {
    return error == ENOSPC || error == EDQUOT || error == EROFS || error == EMFILE || error == ENFILE;
}

// The last descriptor of a removed part file takes the file's pages with it, and the kernel waits
// there for every write of them still under way: on a busy disk over a tenth of a second, which a
// frame, "Back" or a stop signal must not wait. That close is a thread's of its own (the lock it
// holds goes with it, after the file is gone).
void CloseBesideTheFrame(int fd) {
    try {
        // The thread runs the library's code, which must outlive an unloading meanwhile.
        KeepLibraryLoadedForAWorker();
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

std::function<void(const std::string&)>& StaleScanHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Folders of partial files nest no deeper than the transfers' paths; a deeper tree was planted.
constexpr int kDeepestStaleFolder = 16;

// Every name is removed beneath the handle of the folder that was listed, never through a path: a
// folder swapped for a link after its listing is never entered, and what is removed stays inside.
void RemoveStaleBeneath(const platform::Folder& folder, int depth) {
    std::vector<platform::Folder::Entry> entries;
    if (!folder.list(entries)) return;
    if (StaleScanHook()) StaleScanHook()(folder.path());
    for (const platform::Folder::Entry& entry : entries) {
        const std::string shown = folder.pathOf(entry.name);
        if (!IsPartFile(entry.name)) {
            // A link to a folder is no folder of ours and is never entered (the sub refuses it).
            if (entry.kind == platform::EntryKind::Folder && depth < kDeepestStaleFolder) {
                const platform::Folder inner = folder.sub(entry.name);
                if (inner.valid()) RemoveStaleBeneath(inner, depth + 1);
            }
            continue;
        }
        switch (entry.kind) {
            case platform::EntryKind::Missing:
                break;
            case platform::EntryKind::File:
                // A transfer still running (another game in the same folder) holds its file's lock,
                // and a file that cannot be opened to ask stays as well.
                if (folder.clear(entry.name, true))
                    std::fprintf(stderr, "download: removed %s, left by a transfer that never ended\n", shown.c_str());
                break;
            case platform::EntryKind::Folder:
                // A folder may hold the player's files: it goes only when empty (the kernel's own
                // test, beneath the handle), else it stays whole.
                if (::unlinkat(folder.fd(), entry.name.c_str(), AT_REMOVEDIR) == 0)
                    std::fprintf(stderr, "download: removed %s, which no transfer writes\n", shown.c_str());
                else if (errno == ENOTEMPTY || errno == EEXIST)
                    std::fprintf(stderr, "download: '%s' is a folder where a file of ours belongs; it is left as it "
                                 "is\n", shown.c_str());
                break;
            default:
                // Transfers write regular files only: a link (never its target), a pipe or a socket
                // under a partial file's name was planted and goes itself.
                if (folder.clearAtFileName(entry.name))
                    std::fprintf(stderr, "download: removed %s, which no transfer writes\n", shown.c_str());
                break;
        }
    }
}

void Forget(CDownloadWorkerWindow* worker) {
    auto& workers = RunningWorkers();
    workers.erase(std::remove(workers.begin(), workers.end(), worker), workers.end());
}

}  // namespace

CDownloadWorkerWindow::CDownloadWorkerWindow(CJWindow* themeSource) : CJWindow(themeSource, "Download Worker") {}

CDownloadWorkerWindow::~CDownloadWorkerWindow() {
    CancelTransfer();
    DetachCallbacks();
}

void CDownloadWorkerWindow::CancelTransfer() {
    m_Waiting = false;
    // A refused start never reached the client, whose transfer may be someone else's.
    const bool running = !m_Reported && !m_Refused;
    m_Refused = 0;
    if (running)
        if (CWebClient* client = Client()) client->Cancel();
    m_Reported = 1;
    Forget(this);
    if (running)
        CloseFile(false);
    else {
        m_Writer = nullptr;
        m_File.Close();
    }
}

bool CDownloadWorkerWindow::CloseFile(bool keep) {
    m_Writer = nullptr;
    m_File.Close();
    bool kept = false;
    if (!m_PartPath.empty()) {
        m_PartPath.clear();
        kept = keep && m_Folder.rename(m_PartName, m_DestinationName);
        if (!kept && m_Folder.clear(m_PartName) && m_PartLock >= 0) {
            // Released only once the part file is gone, so no clean-up can take it first.
            CloseBesideTheFrame(m_PartLock);
            m_PartLock = -1;
        }
    }
    // Released only once the part file is gone or in its place, so no clean-up can take it first.
    ReleasePartLock();
    return kept;
}

void CDownloadWorkerWindow::ReleasePartLock() {
    if (m_PartLock >= 0) ::close(m_PartLock);
    m_PartLock = -1;
}

CWebClient* CDownloadWorkerWindow::Client() {
    if (g_testClient) return g_testClient;
    // Asked for while its library still loads on the warm-up worker, the client would wait for it.
    return IsHttpWarmingUp() ? nullptr : CHttpClient::Instance();
}

void CDownloadWorkerWindow::SetClientForTesting(CWebClient* client) { g_testClient = client; }

void CDownloadWorkerWindow::SetSuccessCallback(CJButtonCallback* callback) { Replace(m_SuccessCallback, callback); }
void CDownloadWorkerWindow::SetFailureCallback(CJButtonCallback* callback) { Replace(m_FailureCallback, callback); }
void CDownloadWorkerWindow::SetNotStoredCallback(CJButtonCallback* callback) { Replace(m_NotStoredCallback, callback); }
void CDownloadWorkerWindow::SetTooLargeCallback(CJButtonCallback* callback) { Replace(m_TooLargeCallback, callback); }
void CDownloadWorkerWindow::SetProgressCallback(CJButtonCallback* callback) { Replace(m_ProgressCallback, callback); }
void CDownloadWorkerWindow::SetStatusCallback(CJButtonCallback* callback) { Replace(m_StatusCallback, callback); }

void CDownloadWorkerWindow::DetachCallbacks() {
    Replace(m_SuccessCallback, nullptr);
    Replace(m_FailureCallback, nullptr);
    Replace(m_NotStoredCallback, nullptr);
    Replace(m_TooLargeCallback, nullptr);
    Replace(m_ProgressCallback, nullptr);
    Replace(m_StatusCallback, nullptr);
    Replace(m_NextFrameCallback, nullptr);
}

void CDownloadWorkerWindow::RunAtNextFrame(CJButtonCallback* callback) { Replace(m_NextFrameCallback, callback); }

bool CDownloadWorkerWindow::Start(const char* url, const char* path) {
    if (IsHttpWarmingUp()) {
        // The start is made at the first frame after the client's library is ready.
        m_Waiting = true;
        m_WaitingUrl = url ? url : "";
        m_WaitingPath = path ? path : "";
        return true;
    }
    m_Waiting = false;
    m_LastReceived = 0;
    m_QuietSeconds = 0.0f;
    m_DiskHeldSeconds = 0.0f;
    CWebClient* client = Client();
    // A client busy with another transfer would ignore the start; the file is then left alone and
    // the start is not reported as made.
    if (!client || !m_Reported || !client->Poll()) return false;
    m_LastPercent = 0.0f;
    if (!path || !*path) return false;
    // In an install the downloads land in the player's library folder, never in the install. The
    // folder is a handle beneath the one the library writes to: links above that are the system's
    // (a linked home), a link at the staging folder itself is never followed.
    platform::Folder folder;
    std::string leaf;
    const bool foldersOwn = staging::MakeFolderFor(path, folder, leaf);
    // Both names are fixed now, whole: the transfer may end (a closing window, a stop signal) while
    // the current folder is the game's rather than the library's.
    const std::string destination = foldersOwn ? folder.path() + leaf : platform::toSlashes(OwnPlace(path));
    m_Destination = AbsolutePath(destination);
    const std::string part = AbsolutePath(destination + kPartSuffix);
    ReleasePartLock();
    errno = 0;
    PartRefusal why = PartRefusal::None;
    const int fd = foldersOwn ? OpenPartFile(folder, leaf + kPartSuffix, why) : -1;
    const int openError = errno;
    // The bytes go to exactly the file the worker opened and locked itself, never through a name
    // that could have been swapped since, and on a writer thread, so no frame waits on the disk.
    CPartFileWriter* writer = nullptr;
    if (fd >= 0) {
        // A second handle on the same open file keeps the lock until the part file is gone or in place.
        m_PartLock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (m_PartLock >= 0)
            writer = new CPartFileWriter(fd);
        else
            ::close(fd);
    }
    m_Writer = writer;
    if (!writer || !m_File.Attach(writer, kFileCreate | kFileWrite | kFileVerbatim)) {
        m_Writer = nullptr;
        // Nothing is written and nothing is deleted: the file may be another transfer's. The end is
        // reported at the next frame, so the page moves on to its failure text.
        ReleasePartLock();
        m_Reported = 0;
        // Without its staging folder (a link or a file where "Update" belongs), or on a disk that
        // takes no new file (full, out of inodes, over a quota, read-only), nothing can be fetched
        // on this computer; a partial file another transfer holds is only a wait.
        m_Refused = !foldersOwn || DiskRefusedIt(openError) ? 2 : 1;
        // The folder that could not be had was named as it was refused.
        if (!foldersOwn) return true;
        if (m_Refused == 2 || (why == PartRefusal::None && fd < 0)) {
            std::fprintf(stderr, "download: '%s' cannot be made: %s; nothing is fetched\n", part.c_str(),
                         std::strerror(openError));
            return true;
        }
        // A folder there may hold the player's files: it goes only when empty; one with anything in
        // it stays whole, a line names it, and nothing can be stored under its name.
        if (folder.kindOf(leaf + kPartSuffix) == platform::EntryKind::Folder) {
            if (!folder.clearAtFileName(leaf + kPartSuffix)) m_Refused = 2;
            return true;
        }
        if (why == PartRefusal::Held) {
            // Another transfer's file stays.
            std::fprintf(stderr, "download: '%s' is held by another transfer (another game in this folder); nothing "
                         "is fetched\n", part.c_str());
            return true;
        }
        if (why == PartRefusal::None) {
            // Taken and then let go: the file is ours and empty, and goes with the refusal.
            std::fprintf(stderr, "download: '%s' cannot be written through: %s; nothing is fetched\n", part.c_str(),
                         std::strerror(errno));
            folder.clear(leaf + kPartSuffix, true);
            return true;
        }
        // What no transfer holds (a link, a pipe, a socket, a second name of a file) goes, so that
        // the next check for updates can take the name.
        const bool cleared = folder.clear(leaf + kPartSuffix, true);
        std::fprintf(stderr, "download: '%s' is no plain file of its own (a link, a pipe or a second name of a file)%s; "
                     "nothing is fetched\n", part.c_str(), cleared ? " and is removed" : "");
        return true;
    }
    m_PartPath = part;
    m_PartName = leaf + kPartSuffix;
    m_DestinationName = leaf;
    // An earlier answer at the destination must not pass for this transfer's if it fails. A folder
    // there goes only when empty; one with anything in it stays, keeps the answer out of its place,
    // and a line says so.
    folder.clearAtFileName(leaf);
    m_Folder = std::move(folder);
    m_Reported = 0;
    RunningWorkers().push_back(this);
    client->DownloadToFile(url, &m_File, true, nullptr);
    return true;
}

std::string CDownloadWorkerWindow::NoteStall(uint32_t received, float elapsed) {
    // A frame's seconds as the frame counts them: a clock of the game's, never the wall's.
    const float seconds = elapsed > 0.0f && elapsed < 3600.0f ? elapsed : 0.0f;
    if (received != m_LastReceived) {
        m_LastReceived = received;
        m_QuietSeconds = 0.0f;
    } else {
        m_QuietSeconds += seconds;
    }
    m_DiskHeldSeconds = m_Writer && m_Writer->Full() ? m_DiskHeldSeconds + seconds : 0.0f;
    char words[96] = "";
    if (m_DiskHeldSeconds >= kDiskHeldSeconds)
        std::snprintf(words, sizeof words, " - waiting for the disk (held %d s)",
                      static_cast<int>(m_DiskHeldSeconds));
    else if (m_QuietSeconds >= kStallSeconds)
        std::snprintf(words, sizeof words, " - stalled (nothing received for %d s)", static_cast<int>(m_QuietSeconds));
    return words;
}

bool CDownloadWorkerWindow::DiskHeldIt() const { return m_DiskHeldSeconds >= kDiskHeldSeconds; }

void CDownloadWorkerWindow::Finish() {
    m_Reported = 1;
    Forget(this);
    // A transfer whose bytes did not all reach the file, or whose file cannot take the
    // destination's place, has failed all the same, on this computer's side.
    const bool fetched = Client()->Succeeded();
    const bool tooLong = !fetched && Client()->EndedTooLong();
    // A transfer the disk held back until the server gave up on it failed on this computer's side.
    const bool diskHeld = !fetched && !tooLong && DiskHeldIt();
    if (diskHeld)
        std::fprintf(stderr, "download: the disk took no more of '%s' for %.0f s and the transfer ended "
                     "meanwhile; nothing is stored\n", m_Destination.c_str(), static_cast<double>(m_DiskHeldSeconds));
    const bool written = (!m_Writer || !m_Writer->Failed()) && !diskHeld;
    if (CloseFile(fetched && written))
        Run(m_SuccessCallback, this);
    else if (tooLong)
        // The client stopped an answer longer than an update may be, at its announcement.
        Run(m_TooLargeCallback ? m_TooLargeCallback : m_FailureCallback, this);
    else
        // A file the disk refused is this computer's side too, however the transfer ended for it.
        Run((fetched || !written) && m_NotStoredCallback ? m_NotStoredCallback : m_FailureCallback, this);
}

void CDownloadWorkerWindow::Update(float elapsed) {
    if (m_Waiting && !IsHttpWarmingUp()) {
        const std::string url = m_WaitingUrl;
        const std::string path = m_WaitingPath;
        // A client busy with another transfer refuses the start: that ends as a failed transfer.
        if (!Start(url.c_str(), path.c_str())) m_Refused = 1;
    }
    if (CJButtonCallback* callback = m_NextFrameCallback) {
        // Taken first: the callback may switch the page, which detaches this window's callbacks.
        m_NextFrameCallback = nullptr;
        callback->Invoke(this);
        delete callback;
    }
    CWebClient* client = Client();
    if (m_Refused) {
        const bool here = m_Refused == 2;
        m_Refused = 0;
        m_Reported = 1;
        Run(here && m_NotStoredCallback ? m_NotStoredCallback : m_FailureCallback, this);
    } else if (!m_Reported && client && !client->Poll() && TooLarge(*client)) {
        // Judged from the announced length, before the body is taken (or from the bytes taken, when
        // none was announced): an update larger than the player may store is never fetched whole,
        // and fetching it again brings the same.
        std::fprintf(stderr, "download: the server offers more than an update may be (%llu bytes at most); it is not fetched\n",
                     static_cast<unsigned long long>(downloadedpack::kMaxBundleBytes));
        CancelTransfer();
        Run(m_TooLargeCallback ? m_TooLargeCallback : m_FailureCallback, this);
    } else if (!m_Reported && client && !client->Poll()) {
        float percent = 0.0f;
        const int32_t length = client->GetContentLength();
        // A length the server did not send, or one already passed, gives no fraction to show.
        if (length > 0) percent = std::min(100.0f, static_cast<float>(client->GetBytesReceived()) / length * 100.0f);
        const int32_t ticks = static_cast<int32_t>(percent) - static_cast<int32_t>(m_LastPercent);
        m_LastPercent = percent;
        for (int32_t i = 0; i < ticks && m_ProgressCallback; ++i) m_ProgressCallback->Invoke(this);
        CRefString status;
        client->GetStatusText(status);
        const std::string stall = NoteStall(client->GetBytesReceived(), elapsed);
        // One decimal: six flickering digits are no help to read. A stall is said beside the
        // transfer's own status, which stays at its last step while nothing arrives.
        m_StatusText.Format("%s %.1f%s", status.c_str(), static_cast<double>(percent), stall.c_str());
        Run(m_StatusCallback, this);
    } else if (!m_Reported && client) {
        // A success is told once the writer has put every byte in the file; a failure drops the
        // file at once.
        if (!m_Writer || !client->Succeeded() || m_Writer->Settled()) Finish();
    }
    CJWindow::Update(elapsed);
}

bool IsWebDownloadRunning() { return !RunningWorkers().empty(); }

void CancelWebDownloads() {
    const std::vector<CDownloadWorkerWindow*> workers = RunningWorkers();
    for (CDownloadWorkerWindow* worker : workers) worker->CancelTransfer();
}

void SetStaleDownloadScanHookForTesting(std::function<void(const std::string& folder)> hook) {
    StaleScanHook() = std::move(hook);
}

void RemoveStaleDownloads(const char* folder) {
    // A link at the folder's own name leads out of the library's own files: nothing is cleared.
    const platform::Folder root = staging::OpenFolder(folder ? folder : "");
    if (root.valid()) RemoveStaleBeneath(root, 0);
}
