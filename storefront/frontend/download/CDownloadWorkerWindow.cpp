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
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/HeldFiles.h"
#include "platform/Path.h"
#include "storefront/core/files/DiskPaths.h"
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

bool IsPartFile(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const size_t n = std::strlen(kPartSuffix);
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, kPartSuffix) == 0;
}

// The part file, created if need be, for this transfer alone: never through a link, only a
// regular file (a pipe would block the frame) with no other name (a hard link planted there would
// carry the bytes to a file elsewhere), only when no other transfer (another game in the folder)
// holds it, and still the file at its name once held. Emptied only once it is ours.
int OpenPartFile(const platform::Folder& folder, const std::string& name) {
    const int fd = ::openat(folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat held {};
    struct stat named {};
    const bool ours = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink == 1 &&
                      ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                      ::fstatat(folder.fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                      named.st_dev == held.st_dev && named.st_ino == held.st_ino && named.st_nlink == 1 &&
                      ::ftruncate(fd, 0) == 0;
    if (!ours) {
        ::close(fd);
        // Another transfer's file, or no plain file of one name: no fault of the disk's.
        errno = EBUSY;
        return -1;
    }
    return fd;
}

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
    const int fd = foldersOwn ? OpenPartFile(folder, leaf + kPartSuffix) : -1;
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
        if (foldersOwn && m_Refused == 2) {
            std::fprintf(stderr, "download: '%s' cannot be made: %s; nothing is fetched\n", part.c_str(),
                         std::strerror(openError));
            return true;
        }
        // A folder there may hold the player's files: it goes only when empty; one with anything in
        // it stays whole, a line names it, and nothing can be stored under its name.
        if (foldersOwn && folder.kindOf(leaf + kPartSuffix) == platform::EntryKind::Folder) {
            if (!folder.clearAtFileName(leaf + kPartSuffix)) m_Refused = 2;
            return true;
        }
        std::fprintf(stderr, "download: '%s' is held by another transfer or is not a plain file; nothing is fetched\n",
                     part.c_str());
        // What no transfer holds (a link, a pipe, a socket, a second name of a file) goes, so that
        // the next check for updates can take the name; another transfer's file stays.
        if (foldersOwn) folder.clear(leaf + kPartSuffix, true);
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

void CDownloadWorkerWindow::Finish() {
    m_Reported = 1;
    Forget(this);
    // A transfer whose bytes did not all reach the file, or whose file cannot take the
    // destination's place, has failed all the same, on this computer's side.
    const bool fetched = Client()->Succeeded();
    const bool written = !m_Writer || !m_Writer->Failed();
    const bool tooLong = !fetched && Client()->EndedTooLong();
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
        // One decimal: six flickering digits are no help to read.
        m_StatusText.Format("%s %.1f", status.c_str(), static_cast<double>(percent));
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

void RemoveStaleDownloads(const char* folder) {
    std::error_code ec;
    const std::filesystem::path root = platform::resolvePath(OwnPlace(folder ? folder : ""));
    // A folder put in place as a link leads out of the library's own files.
    if (std::filesystem::is_symlink(root, ec) || !std::filesystem::is_directory(root, ec)) return;
    std::vector<std::filesystem::path> stale;
    std::vector<std::filesystem::path> planted;
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // Never through a link: symlink_status does not follow one. Transfers write regular files
        // only, so anything else under a partial file's name (a link, a pipe, a socket, a folder)
        // was planted and goes itself: a link's target stays, a folder goes whole without a link
        // inside it being followed.
        const std::filesystem::file_status status = it->symlink_status(ec);
        if (ec || !IsPartFile(it->path())) continue;
        if (std::filesystem::is_regular_file(status)) {
            stale.push_back(it->path());
        } else {
            if (std::filesystem::is_directory(status)) it.disable_recursion_pending();
            planted.push_back(it->path());
        }
    }
    for (const std::filesystem::path& path : planted) {
        // A folder may hold the player's files: it goes only when empty, else it stays whole.
        if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
            if (std::filesystem::remove(path, ec))
                std::fprintf(stderr, "download: removed %s, which no transfer writes\n", path.c_str());
            else
                std::fprintf(stderr, "download: '%s' is a folder where a file of ours belongs; it is left as it is\n",
                             path.c_str());
            continue;
        }
        if (platform::removeUnlessHeld(path.string()))
            std::fprintf(stderr, "download: removed %s, which no transfer writes\n", path.c_str());
    }
    for (const std::filesystem::path& path : stale) {
        // A transfer still running (another game in the same folder) holds its file's lock.
        if (DeleteFileUnlessLocked(path.c_str()))
            std::fprintf(stderr, "download: removed %s, left by a transfer that never ended\n", path.c_str());
    }
}
