// The HTTP client's transfers: start, the step that drains the status events and runs the state
// machine, the end with its checks, and the blocking forms.
#include "storefront/frontend/http/CHttpClient.h"

#include <strings.h>

#include <cstring>
#include <memory>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/os/CMutex.h"
#include "storefront/core/text/CLocalizedString.h"
#include "storefront/frontend/VersionText.h"

namespace {

using platform::HttpHandle;

const char* const kFormHeader = "Content-Type: application/x-www-form-urlencoded";

// The redirect record, shared by the process under the HTTP mutex.
char g_redirectTarget[1024] = {};
uint32_t g_redirectCount = 0;

const CLocalizedString g_textResolving("Resolving name %s", nullptr);
const CLocalizedString g_textResolved("Resolved name %s", nullptr);
const CLocalizedString g_textConnecting("Connecting to Server %s", nullptr);
const CLocalizedString g_textConnected("Connected to Server %s", nullptr);
const CLocalizedString g_textSending("Sending Request", nullptr);
const CLocalizedString g_textSent("Request Sent", nullptr);
const CLocalizedString g_textReceiving("Receiving Response", nullptr);
const CLocalizedString g_textReceived("Response Received ( %u Bytes )", nullptr);
const CLocalizedString g_textClosing("Closing Connection to Server", nullptr);
const CLocalizedString g_textClosed("Connection Closed", nullptr);
const CLocalizedString g_textCreating("Creating Handle %s", nullptr);
const CLocalizedString g_textHandleClosing("Handle Closing", nullptr);
const CLocalizedString g_textRedirected("Redirected to %s", nullptr);
const CLocalizedString g_textComplete("Transfer Complete", nullptr);

bool IsWebAddress(const char* url) {
    return url && (strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0);
}

void CopyText(char* to, size_t size, const void* info, uint32_t length) {
    const size_t n = length < size - 1 ? length : size - 1;
    const char* from = static_cast<const char*>(info);
    size_t i = 0;
    while (i < n && from[i]) {
        to[i] = from[i];
        ++i;
    }
    to[i] = 0;
}

uint32_t FirstWord(const CHttpStatusEvent& event) {
    uint32_t word = 0;
    std::memcpy(&word, event.info.bytes, event.infoLength < 4 ? event.infoLength : 4);
    return word;
}

HttpHandle HandleIn(const CHttpStatusEvent& event) {
    HttpHandle handle = nullptr;
    if (event.hasInfo && event.infoLength >= sizeof handle) std::memcpy(&handle, event.info.bytes, sizeof handle);
    return handle;
}

std::unique_ptr<CHttpClient>& TheClient() {
    static std::unique_ptr<CHttpClient> client;
    return client;
}

}  // namespace

CHttpClient::CHttpClient(platform::HttpTransport* transport) : m_Transport(transport) {
    m_Loaded = transport ? 1 : 0;
    m_Async = transport ? 1 : 0;
}

CHttpClient::~CHttpClient() {
    CloseHandles();
    CMutexHolder& mutex = GetHttpMutex();
    mutex.Lock();
    m_Queue.Clear();
    mutex.Unlock();
}

CHttpClient* CHttpClient::Instance() {
    CMutexHolder& mutex = GetHttpMutex();
    mutex.Lock();
    if (!TheClient()) TheClient() = std::make_unique<CHttpClient>(platform::GetDefaultHttpTransport());
    CHttpClient* client = TheClient().get();
    mutex.Unlock();
    return client;
}

void CHttpClient::GetLastRedirect(CRefString& target, uint32_t& count) {
    CMutexHolder& mutex = GetHttpMutex();
    mutex.Lock();
    target.Set(g_redirectTarget);
    count = g_redirectCount;
    mutex.Unlock();
}

// Runs on whatever thread the transport reports from: copies the event and nothing more.
void CHttpClient::StatusCallback(HttpHandle, void* context, uint32_t status, const void* info, uint32_t length) {
    auto* client = static_cast<CHttpClient*>(context);
    if (!client) return;
    auto* event = new CHttpStatusEvent();
    event->status = static_cast<int32_t>(status);
    event->hasInfo = info ? 1 : 0;
    event->infoLength = length;
    CMutexHolder& mutex = GetHttpMutex();
    mutex.Lock();
    switch (status) {
        case platform::kHttpResolvingName:
        case platform::kHttpNameResolved:
        case platform::kHttpConnectingToServer:
        case platform::kHttpConnectedToServer:
            if (info) CopyText(event->info.text, sizeof event->info.text, info, length);
            break;
        case platform::kHttpRedirect:
            if (info) {
                CopyText(g_redirectTarget, sizeof g_redirectTarget, info, length);
                g_redirectCount += 1;
                CopyText(event->info.text, sizeof event->info.text, info, length);
            }
            break;
        case platform::kHttpRequestSent:
        case platform::kHttpResponseReceived:
        case platform::kHttpHandleCreated:
        case platform::kHttpHandleClosing:
        case platform::kHttpRequestComplete:
            // Only what the transport gave: a shorter value is not read past its end.
            if (info) std::memcpy(event->info.bytes, info, length < 8 ? length : 8);
            break;
        case platform::kHttpSendingRequest:
        case platform::kHttpReceivingResponse:
        case 42:
        case 43:
        case platform::kHttpClosingConnection:
        case platform::kHttpConnectionClosed:
        case 120:
        case 200:
            break;
        default:
            delete event;
            event = nullptr;
            break;
    }
    if (event) client->m_Queue.Append(event);
    mutex.Unlock();
}

void CHttpClient::DrainQueue() {
    CHttpStatusQueue taken;
    CMutexHolder& mutex = GetHttpMutex();
    mutex.Lock();
    while (CHttpStatusEvent* event = m_Queue.Pop()) taken.Append(event);
    mutex.Unlock();
    while (CHttpStatusEvent* event = taken.Pop()) {
        TakeEvent(*event);
        delete event;
    }
}

void CHttpClient::TakeEvent(const CHttpStatusEvent& event) {
    const char* text = event.info.text;
    switch (event.status) {
        case platform::kHttpResolvingName: m_StatusText.Format(g_textResolving.c_str(), text); break;
        case platform::kHttpNameResolved: m_StatusText.Format(g_textResolved.c_str(), text); break;
        case platform::kHttpConnectingToServer: m_StatusText.Format(g_textConnecting.c_str(), text); break;
        case platform::kHttpConnectedToServer: m_StatusText.Format(g_textConnected.c_str(), text); break;
        case platform::kHttpSendingRequest: m_StatusText = g_textSending.Get(); break;
        case platform::kHttpRequestSent: m_StatusText = g_textSent.Get(); break;
        case platform::kHttpReceivingResponse: m_StatusText = g_textReceiving.Get(); break;
        case platform::kHttpResponseReceived: m_StatusText.Format(g_textReceived.c_str(), FirstWord(event)); break;
        case platform::kHttpClosingConnection: m_StatusText = g_textClosing.Get(); break;
        case platform::kHttpConnectionClosed: m_StatusText = g_textClosed.Get(); break;
        case platform::kHttpHandleCreated: {
            const HttpHandle handle = HandleIn(event);
            CRefString shown;
            shown.Format("(%p)", static_cast<void*>(handle));
            m_StatusText.Format(g_textCreating.c_str(), shown.c_str());
            if (m_PendingTarget) {
                *m_PendingTarget = handle;
                m_PendingTarget = nullptr;
            }
            break;
        }
        case platform::kHttpHandleClosing: m_StatusText = g_textHandleClosing.Get(); break;
        case platform::kHttpRequestComplete:
            if (m_Request && m_Transport) {
                const int64_t length = m_Transport->GetContentLength(m_Request);
                m_ContentLength = length >= 0 && length <= INT32_MAX ? static_cast<int32_t>(length) : -1;
            }
            m_StatusText = g_textSent.Get();
            m_CompletionArrived = 1;
            break;
        case platform::kHttpRedirect: m_StatusText.Format(g_textRedirected.c_str(), text); break;
        default: break;
    }
}

void CHttpClient::DownloadToFile(const char* url, CFileBuf* file, bool direct, CHttpSecurityInfo* security) {
    CRefString address(url ? url : "");
    if (!direct) BuildRedirectUrl(address, url ? url : "");
    if (!m_Async) {
        m_Success = FetchUrlToFile(address.c_str(), file, true, security) ? 1 : 0;
        return;
    }
    if (!Poll()) return;
    StartGet(address, file, security, true);
}

void CHttpClient::StartTransfer(uint32_t state, CFileBuf* file, CHttpSecurityInfo* security, bool mayRestart) {
    m_File = file;
    m_Security = security;
    m_Started = 0;
    m_State = state;
    m_ContentLength = -1;
    m_BytesReceived = 0;
    m_WriteFailed = 0;
    m_MayRestart = mayRestart ? 1 : 0;
    StepTransfer(false);
}

void CHttpClient::StartGet(const CRefString& address, CFileBuf* file, CHttpSecurityInfo* security, bool mayRestart) {
    m_Url = address;
    m_PostHost.Empty();
    m_PostPath.Empty();
    m_PostForm.Empty();
    m_PostPort = 0;
    m_Secure = 0;
    StartTransfer(kGet, file, security, mayRestart);
}

void CHttpClient::PostToFile(const char* host, int32_t port, bool secure, const char* path, const char* form,
                             CFileBuf* file, CHttpSecurityInfo* security) {
    if (port == -1) port = secure ? 443 : 80;
    if (!m_Async) {
        m_Success = PostFormToFile(host, port, secure, path, form, file, security) ? 1 : 0;
        return;
    }
    if (!Poll()) return;
    m_PostHost.Set(host ? host : "");
    m_PostPath.Set(path ? path : "");
    m_PostPort = static_cast<uint16_t>(port);
    m_Secure = secure ? 1 : 0;
    m_PostForm.Set(form ? form : "");
    m_Url.Empty();
    StartTransfer(kPostConnect, file, security, true);
}

bool CHttpClient::Poll() {
    if (Running()) StepTransfer(false);
    return !Running();
}

void CHttpClient::Cancel() {
    if (!Poll()) StepTransfer(true);
}

void CHttpClient::GetStatusText(CRefString& out) {
    if (Poll())
        out = g_textComplete.Get();
    else
        out = m_StatusText;
}

bool CHttpClient::BeginTransfer() {
    if (!m_Loaded) return false;
    CMutexHolder& mutex = GetHttpMutex();
    mutex.Lock();
    g_redirectCount = 0;
    mutex.Unlock();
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
                    const bool sent = m_Transport->SendRequest(m_Request, kFormHeader, m_PostForm.c_str(),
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
                m_BytesReceived += got;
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
    if (redirects == 0 || !IsWebAddress(target.c_str()) || !m_File) return;
    // The retry starts the file afresh rather than appending to what the failed answer left.
    m_File->Seek(0);
    m_File->SetSize(0);
    StartGet(target, m_File, m_Security, false);
}

bool CHttpClient::ReadResponseToFile(HttpHandle request, CFileBuf* file) {
    uint32_t total = 0;
    bool wroteAll = true;
    for (;;) {
        uint32_t got = 0;
        if (!m_Transport->Read(request, m_ReadBuffer, 1024, &got)) return false;
        if (got == 0) break;
        total += got;
        if (!WriteToFile(file, m_ReadBuffer, got)) wroteAll = false;
    }
    const int32_t status = m_Transport->GetStatusCode(request);
    const int64_t length = m_Transport->GetContentLength(request);
    return wroteAll && total > 0 && status >= 200 && status <= 299 && (length < 0 || length == total);
}

// The session names the library by its version line.
HttpHandle CHttpClient::OpenAgentSession(bool async) {
    if (!m_Loaded) return nullptr;
    CRefString agent;
    BuildVersionString(agent);
    return m_Transport->OpenSession(agent.c_str(), async);
}

bool CHttpClient::FetchUrlToFile(const char* url, CFileBuf* file, bool direct, CHttpSecurityInfo* security) {
    CRefString address(url ? url : "");
    if (!direct) BuildRedirectUrl(address, url ? url : "");
    HttpHandle session = OpenAgentSession(false);
    if (!session) return false;
    bool ok = false;
    if (HttpHandle request = m_Transport->OpenUrl(session, address.c_str(), this)) {
        if (security) security->Reset();
        ok = ReadResponseToFile(request, file);
        m_Transport->Close(request);
    }
    m_Transport->Close(session);
    return ok;
}

bool CHttpClient::PostFormToFile(const char* host, int32_t port, bool secure, const char* path, const char* form,
                                 CFileBuf* file, CHttpSecurityInfo* security) {
    if (port == -1) port = secure ? 443 : 80;
    HttpHandle session = OpenAgentSession(false);
    if (!session) return false;
    bool ok = false;
    HttpHandle connection = m_Transport->Connect(session, host, static_cast<uint16_t>(port), secure, this);
    HttpHandle request = connection ? m_Transport->OpenRequest(connection, "POST", path, secure, this) : nullptr;
    const char* body = form ? form : "";
    if (request &&
        m_Transport->SendRequest(request, kFormHeader, body, static_cast<uint32_t>(std::strlen(body)))) {
        if (security) security->Reset();
        ok = ReadResponseToFile(request, file);
    }
    if (request) m_Transport->Close(request);
    if (connection) m_Transport->Close(connection);
    m_Transport->Close(session);
    return ok;
}

void CHttpClient::AppendFormField(CRefString& form, const char* name, const char* value) {
    if (!m_Loaded) return;
    // Both halves are encoded, so a "&", "=" or "+" in either cannot start another field.
    CRefString encodedName;
    CRefString encodedValue;
    EncodeText(encodedName, name ? name : "");
    EncodeText(encodedValue, value ? value : "");
    if (!form.IsEmpty()) form += '&';
    form += encodedName;
    form += '=';
    form += encodedValue;
}

void CHttpClient::DecodeUrl(CRefString& out, const char* text) {
    std::string decoded;
    const char* p = text ? text : "";
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    while (*p) {
        if (p[0] == '%' && hex(p[1]) >= 0 && hex(p[2]) >= 0) {
            const char c = static_cast<char>(hex(p[1]) * 16 + hex(p[2]));
            // A decoded zero would cut the text short; it stays written as it was.
            if (c != 0) {
                decoded += c;
                p += 3;
                continue;
            }
        }
        decoded += *p++;
    }
    out.Set(decoded.c_str());
}

bool CHttpClient::GetConnectedState(bool& connected, CRefString* description) {
    // The platform offers no connection query, as a system without the optional call would.
    connected = false;
    return false;
}

bool CHttpClient::NeedsDial() { return false; }

bool CHttpClient::Dial() { return false; }
