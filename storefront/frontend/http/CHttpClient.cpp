// The HTTP client's lifetime and its public face: the process's client, starting transfers, polling
// and cancelling them, and the connection queries the platform cannot answer.
#include "storefront/frontend/http/CHttpClient.h"

#include <memory>

#include "storefront/core/os/CMutex.h"
#include "storefront/frontend/http/HttpClientShared.h"

namespace {

// A function-local static: Instance fills it lazily under the HTTP mutex, and the unique_ptr owns
// the client until static destruction.
std::unique_ptr<CHttpClient>& TheClient() {
    static std::unique_ptr<CHttpClient> client;
    return client;
}

}  // namespace

// Both flags follow whether a transport was given. With null, IsLoaded reports false, and
// DownloadToFile and PostToFile take their synchronous branches.
CHttpClient::CHttpClient(platform::HttpTransport* transport) : m_Transport(transport) {
    m_Loaded = transport ? 1 : 0;
    m_Async = transport ? 1 : 0;
}

// Handles are closed first. The queue is then cleared under the HTTP mutex, because the status
// callback appends to it from other threads.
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
    // Made once per process. A null default transport still yields a client, one with m_Loaded at
    // 0.
    if (!TheClient()) TheClient() = std::make_unique<CHttpClient>(platform::GetDefaultHttpTransport());
    CHttpClient* client = TheClient().get();
    mutex.Unlock();
    return client;
}

void CHttpClient::DownloadToFile(const char* url, CFileBuf* file, bool direct, CHttpSecurityInfo* security) {
    CRefString address(url ? url : "");
    if (!direct) BuildRedirectUrl(address, url ? url : "");
    if (!m_Async) {
        m_Success = FetchUrlToFile(address.c_str(), file, true, security) ? 1 : 0;
        return;
    }
    // A transfer still running is only moved on one step, and the new request is dropped. A new
    // GET starts only once Poll reports the client idle.
    if (!Poll()) return;
    StartGet(address, file, security, true);
}

void CHttpClient::StartTransfer(uint32_t state, CFileBuf* file, CHttpSecurityInfo* security, bool mayRestart) {
    m_File = file;
    m_Security = security;
    m_Started = 0;
    m_State = state;
    // -1 means the length is not known yet. TakeEvent sets it when the request-complete event is
    // read.
    m_ContentLength = -1;
    m_BytesReceived = 0;
    m_WriteFailed = 0;
    m_TooLong = 0;
    m_MayRestart = mayRestart ? 1 : 0;
    // The first step runs inside this call, before the caller's next Poll.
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
    // -1 picks the scheme's default port: secure gives 443, plain gives 80.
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
    // An empty m_Url together with the POST fields marks a POST; StartGet does the reverse and
    // empties the POST fields.
    m_Url.Empty();
    StartTransfer(kPostConnect, file, security, true);
}

bool CHttpClient::Poll() {
    // Running means m_ReadRecord is set. The return is true only when no transfer remains in
    // progress after this step.
    if (Running()) StepTransfer(false);
    return !Running();
}

void CHttpClient::Cancel() {
    // Poll steps the transfer normally first; only a transfer still running after that is stepped
    // with abort.
    if (!Poll()) StepTransfer(true);
}

void CHttpClient::GetStatusText(CRefString& out) {
    // An idle client reports the fixed completion text whatever the last event said, so Succeeded
    // must be asked for the outcome.
    if (Poll())
        out = httpclient::TransferCompleteText();
    else
        out = m_StatusText;
}

bool CHttpClient::GetConnectedState(bool& connected, CRefString* description) {
    // The platform offers no connection query, as a system without the optional call would.
    connected = false;
    return false;
}

// Neither needs nor makes a dial, so CFormActionAutoDialWeb's call has no effect.
bool CHttpClient::NeedsDial() { return false; }

bool CHttpClient::Dial() { return false; }
