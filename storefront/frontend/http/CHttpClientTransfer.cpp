// The HTTP client's transfer state: the step that drains the events and runs the states of a GET or
// a POST, the reads into the file, and the end of a transfer with its checks and its one retry.
#include <strings.h>

#include <cstdio>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/frontend/http/CHttpClient.h"
#include "storefront/frontend/http/HttpClientShared.h"

using platform::HttpHandle;

namespace httpclient {

bool IsWebAddress(const char* url) {
    return url && (strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0);
}

}  // namespace httpclient

bool CHttpClient::BeginTransfer() {
    if (!m_Loaded) return false;
    httpclient::ResetRedirectCount();
    m_Session = OpenAgentSession(true);
    if (!m_Session) return false;
    if (!m_Transport->SetStatusCallback(m_Session, &CHttpClient::StatusCallback)) {
        m_Transport->Close(m_Session);
        m_Session = nullptr;
        return false;
    }
    m_Connection = nullptr;
    m_Request = nullptr;
    m_PendingTarget = nullptr;
    m_StatusText.Empty();
    m_CompletionArrived = 1;
    return true;
}

void CHttpClient::StepTransfer(bool abort) {
    if (m_Transport && m_Session) m_Transport->Pump(m_Session);
    DrainQueue();
    if (!m_Started && !Running()) {
        if (!BeginTransfer()) {
            m_Success = 0;
            return;
        }
    }
    if (!m_CompletionArrived && !abort) return;
    if (!Running()) {
        m_ReadRecord = 1;
        m_Success = 1;
    }
    if (abort) {
        m_Success = 0;
        m_MayRestart = 0;
        EndTransfer();
        return;
    }
    RunStates();
}

bool CHttpClient::HandleCall(bool takeResult, HttpHandle* target, HttpHandle made) {
    if (takeResult) {
        if (*target) return true;
        m_Success = 0;
        EndTransfer();
        return false;
    }
    if (made) {
        *target = made;
        return true;
    }
    if (m_Transport->GetLastError() == platform::kHttpErrorIoPending) {
        m_PendingTarget = target;
        m_CompletionArrived = 0;
        return false;
    }
    m_Success = 0;
    EndTransfer();
    return false;
}

void CHttpClient::EnterRead() {
    m_State = kRead;
    // An empty response counts as failed: the first bytes read make it a success.
    m_Success = 0;
}

void CHttpClient::RunStates() {
    bool first = true;
    for (;;) {
        const bool takeResult = first && m_Started;
        first = false;
        switch (m_State) {
            case kGet:
                if (!takeResult) m_Started = 1;
                if (!HandleCall(takeResult, &m_Request,
                                takeResult ? nullptr : m_Transport->OpenUrl(m_Session, m_Url.c_str(), this)))
                    return;
                EnterRead();
                break;
            case kPostConnect:
                if (!takeResult) m_Started = 1;
                if (!HandleCall(takeResult, &m_Connection,
                                takeResult ? nullptr
                                           : m_Transport->Connect(m_Session, m_PostHost.c_str(), m_PostPort,
                                                                  m_Secure != 0, this)))
                    return;
                m_State = kPostOpen;
                break;
            case kPostOpen:
                if (!HandleCall(takeResult, &m_Request,
                                takeResult ? nullptr
                                           : m_Transport->OpenRequest(m_Connection, "POST", m_PostPath.c_str(),
                                                                      m_Secure != 0, this)))
                    return;
                m_State = kPostSend;
                break;
            case kPostSend:
                if (!takeResult) {
                    const bool sent = m_Transport->SendRequest(m_Request, httpclient::kFormHeader, m_PostForm.c_str(),
                                                               static_cast<uint32_t>(m_PostForm.Length()));
                    if (!sent) {
                        if (m_Transport->GetLastError() == platform::kHttpErrorIoPending) {
                            m_CompletionArrived = 0;
                            return;
                        }
                        m_Success = 0;
                        EndTransfer();
                        return;
                    }
                }
                EnterRead();
                break;
            case kRead: {
                uint32_t got = 0;
                if (!WithinTransferLimit(0)) {
                    FailTooLong();
                    return;
                }
                // A file whose writer is behind takes nothing this frame: the bytes wait in the
                // transport (which holds the server back) rather than the frame on the disk.
                if (m_File && m_File->RoomWithoutWait() < sizeof m_ReadBuffer) return;
                if (!m_Transport->Read(m_Request, m_ReadBuffer, 1024, &got)) {
                    if (m_Transport->GetLastError() == platform::kHttpErrorIoPending) {
                        m_CompletionArrived = 0;
                        return;
                    }
                    m_Success = 0;
                    EndTransfer();
                    return;
                }
                if (got == 0) {
                    EndTransfer();
                    return;
                }
                if (!WithinTransferLimit(got)) {
                    FailTooLong();
                    return;
                }
                m_BytesReceived += got;
                // The transport's last word on a download is its request's completion ("Request
                // Sent"); with the body arriving that reads as stuck at the start, stalls included.
                m_StatusText = httpclient::ReceivingResponseText();
                if (!WriteToFile(m_File, m_ReadBuffer, got)) {
                    m_WriteFailed = 1;
                    m_Success = 0;
                    EndTransfer();
                    return;
                }
                m_Success = 1;
                break;
            }
            default:
                m_Success = 0;
                EndTransfer();
                return;
        }
    }
}

bool CHttpClient::WriteToFile(CFileBuf* file, const uint8_t* bytes, uint32_t n) {
    return file && file->Write(bytes, n) == n;
}

bool CHttpClient::WithinTransferLimit(uint32_t more) const {
    if (static_cast<uint64_t>(m_BytesReceived) + more > kMaxTransferBytes) return false;
    const int64_t announced = m_Request ? m_Transport->GetContentLength(m_Request) : -1;
    return announced <= static_cast<int64_t>(kMaxTransferBytes);
}

void CHttpClient::FailTooLong() {
    std::fprintf(stderr, "http: the answer from %s is longer than %u bytes; the transfer is stopped\n",
                 m_Url.Length() != 0 ? m_Url.c_str() : m_PostHost.c_str(),
                 kMaxTransferBytes);
    // Asking again, at a redirect's target or anywhere, would only bring the same flood.
    m_WriteFailed = 1;
    m_TooLong = 1;
    m_MayRestart = 0;
    m_Success = 0;
    EndTransfer();
}

// A success is a 2xx answer whose announced length all arrived.
bool CHttpClient::FinalAnswerIsComplete(HttpHandle request) const {
    if (!request || !m_Transport) return false;
    const int32_t status = m_Transport->GetStatusCode(request);
    if (status < 200 || status > 299) return false;
    const int64_t length = m_Transport->GetContentLength(request);
    return length < 0 || static_cast<uint64_t>(length) == m_BytesReceived;
}

void CHttpClient::CloseHandles() {
    if (!m_Transport) return;
    if (m_Request) m_Transport->Close(m_Request);
    if (m_Connection) m_Transport->Close(m_Connection);
    if (m_Session) m_Transport->Close(m_Session);
    m_Request = nullptr;
    m_Connection = nullptr;
    m_Session = nullptr;
    m_PendingTarget = nullptr;
}

void CHttpClient::EndTransfer() {
    if (m_Success && (m_WriteFailed || !FinalAnswerIsComplete(m_Request))) m_Success = 0;
    m_ReadRecord = 0;
    CloseHandles();
    m_Started = 0;
    // Events still queued belong to the handles just closed.
    DrainQueue();
    if (m_Success || !m_MayRestart) return;
    CRefString target;
    uint32_t redirects = 0;
    GetLastRedirect(target, redirects);
    if (redirects == 0 || !httpclient::IsWebAddress(target.c_str()) || !m_File) return;
    // The retry starts the file afresh rather than appending to what the failed answer left.
    m_File->Seek(0);
    m_File->SetSize(0);
    StartGet(target, m_File, m_Security, false);
}

