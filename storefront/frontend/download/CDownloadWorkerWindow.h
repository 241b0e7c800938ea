// A window without a picture that moves one web download on each frame: it polls the HTTP client,
// runs the progress and status callbacks while the transfer runs and the success or failure
// callback once when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/Folder.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/text/CRefString.h"
#include "storefront/toolkit/window/CJWindow.h"

class CJButtonCallback;
class CPartFileWriter;
class CWebClient;

class CDownloadWorkerWindow : public CJWindow {
public:
    explicit CDownloadWorkerWindow(CJWindow* themeSource);
    // A transfer still running for this worker is cancelled, so nothing writes through its file.
    ~CDownloadWorkerWindow() override;

    void Update(float elapsed) override;

    // Each takes ownership and deletes the previous callback.
    void SetSuccessCallback(CJButtonCallback* callback);
    void SetFailureCallback(CJButtonCallback* callback);
    // Run in place of the failure callback when the transfer failed on this computer's side (its
    // file could not be made or put in place), not over the connection; the failure callback when
    // none is set.
    void SetNotStoredCallback(CJButtonCallback* callback);
    // Run in place of the failure callback when the server announced a file larger than an update
    // may be (downloadedpack::kMaxBundleBytes): the transfer is ended before its body is taken.
    void SetTooLargeCallback(CJButtonCallback* callback);
    void SetProgressCallback(CJButtonCallback* callback);
    void SetStatusCallback(CJButtonCallback* callback);
    // Drops every callback (their owner is going away before this window).
    void DetachCallbacks();
    // Takes ownership and runs the callback once at the next frame, in place of a transfer.
    void RunAtNextFrame(CJButtonCallback* callback);

    // False when the client is busy with another transfer. The answer is written beside the path
    // under a temporary name and takes the path's place only once the transfer succeeded; a file
    // (or folder) already at the path is dropped at the start, so a transfer that fails or is
    // cancelled leaves nothing at either name. A temporary file that another transfer holds, or
    // that is a link, a second name of another file or no plain file, is never written: nothing is
    // fetched and the next frame reports a failure. Another transfer's file is left as it is;
    // anything else there is removed (never through a link), so the next start can take the name.
    bool Start(const char* url, const char* path);
    const CRefString& GetStatusText() const { return m_StatusText; }
    float GetLastPercent() const { return m_LastPercent; }
    // Ends a running transfer without reporting it (no callback runs); the partial file is deleted.
    void CancelTransfer();
    // While the web client's library still loads, a start waits for it (a frame each) and counts as
    // transferring.
    bool IsTransferring() const { return m_Reported == 0 || m_Waiting; }

    // The client the workers use; tests hand in their own (null puts the process's client back).
    static void SetClientForTesting(CWebClient* client);

private:
    static CWebClient* Client();
    void Finish();
    // Closes the temporary file; with keep, puts it in the destination's place (false when that
    // fails), else deletes it.
    bool CloseFile(bool keep);
    void ReleasePartLock();
    // Counts the quiet and the disk's hold of this frame; the words the status ends with.
    std::string NoteStall(uint32_t received, float elapsed);
    // The disk held the transfer back long enough that an end meanwhile is the disk's, not the
    // connection's.
    bool DiskHeldIt() const;

    CJButtonCallback* m_SuccessCallback = nullptr;
    CJButtonCallback* m_FailureCallback = nullptr;
    CJButtonCallback* m_NotStoredCallback = nullptr;
    CJButtonCallback* m_TooLargeCallback = nullptr;
    CJButtonCallback* m_ProgressCallback = nullptr;
    CJButtonCallback* m_StatusCallback = nullptr;
    CJButtonCallback* m_NextFrameCallback = nullptr;
    CFileBuf m_File;
    // The stream m_File writes through while a transfer runs (owned by m_File).
    CPartFileWriter* m_Writer = nullptr;
    std::string m_Destination;
    std::string m_PartPath;
    // The folder both names lie in and their names there: the part file is put in place and
    // cleared through the handle, never through a path that could lead elsewhere since.
    platform::Folder m_Folder;
    std::string m_PartName;
    std::string m_DestinationName;
    // An advisory lock on the part file for as long as the transfer owns it, so that another
    // process's start-up clean-up tells a live transfer from one a killed process left.
    int m_PartLock = -1;
    uint8_t m_Reported = 1;
    // The start could not take its part file; the failure is reported at the next frame.
    uint8_t m_Refused = 0;  // 1: the partial file was refused; 2: the staging folder (a fault here)
    CRefString m_StatusText;
    float m_LastPercent = 0.0f;
    // Frame seconds since the transfer last took a byte, and for which the part file's writer has
    // held it back (its queue full: the disk takes the bytes no faster).
    uint32_t m_LastReceived = 0;
    float m_QuietSeconds = 0.0f;
    float m_DiskHeldSeconds = 0.0f;
    // A start made while the client's library loads, made again by the first frame after.
    bool m_Waiting = false;
    std::string m_WaitingUrl;
    std::string m_WaitingPath;
};

// True while some worker's transfer runs (a download is landing in "Update/").
bool IsWebDownloadRunning();
// Cancels every running download (the library is shutting down).
void CancelWebDownloads();
// Deletes the partial files (".part") under the folder that transfers of an earlier run left when
// that process was killed before it could (a file some transfer still holds, or that cannot be
// opened to look, stays), and whatever else was planted under such names: links (the link itself,
// never what it points at), pipes, sockets, folders (with what is in them, never entering a link).
// None of this run's transfers may be running.
void RemoveStaleDownloads(const char* folder);
// Tests: runs after each folder of the clean-up is listed and before anything in it is removed,
// with the folder's path.
void SetStaleDownloadScanHookForTesting(std::function<void(const std::string& folder)> hook);
