// The HTTP client's status events: the callback that copies them from any thread into the queue,
// the redirect record, and the main thread's reading of each event into the status text.
#include <cstring>

#include "storefront/core/os/CMutex.h"
#include "storefront/core/text/CLocalizedString.h"
#include "storefront/frontend/http/CHttpClient.h"
#include "storefront/frontend/http/HttpClientShared.h"

namespace {

using platform::HttpHandle;

// The redirect record, shared by the process under the HTTP mutex.
char g_redirectTarget[1024] = {};
// Counts the redirects reported since the last ResetRedirectCount; GetLastRedirect reads it
// together with g_redirectTarget.
uint32_t g_redirectCount = 0;

// Localized format strings. Those with %s take the text copied from the event, and the received
// one takes a %u byte count.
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
const CLocalizedString g_textCreating("Creating Handle", nullptr);
const CLocalizedString g_textHandleClosing("Handle Closing", nullptr);
const CLocalizedString g_textRedirected("Redirected to %s", nullptr);
const CLocalizedString g_textComplete("Transfer Complete", nullptr);

// Copies at most size-1 bytes and stops early at a NUL, so the result is always terminated; size
// must be at least 1. For example, length 10 into size 4 copies 3 bytes and then the terminator.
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
    // Copies only the bytes the event holds, up to four, into a zeroed word; with infoLength 2 the
    // other two bytes stay zero.
    std::memcpy(&word, event.info.bytes, event.infoLength < 4 ? event.infoLength : 4);
    return word;
}

HttpHandle HandleIn(const CHttpStatusEvent& event) {
    HttpHandle handle = nullptr;
    // Null unless the event carried info at least as long as a handle, so a short report never
    // yields a partial pointer.
    if (event.hasInfo && event.infoLength >= sizeof handle) std::memcpy(&handle, event.info.bytes, sizeof handle);
    return handle;
}

}  // namespace

namespace httpclient {

// Zeroes only the count; the last target text stays in place.
void ResetRedirectCount() {
    CMutexHolder& mutex = GetHttpMutex();
    mutex.Lock();
    g_redirectCount = 0;
    mutex.Unlock();
}

const CRefString& TransferCompleteText() { return g_textComplete.Get(); }

const CRefString& ReceivingResponseText() { return g_textReceiving.Get(); }

}  // namespace httpclient

void CHttpClient::GetLastRedirect(CRefString& target, uint32_t& count) {
    CMutexHolder& mutex = GetHttpMutex();
    mutex.Lock();
    // Target and count are read under one lock, so the pair belongs to the same moment.
    target.Set(g_redirectTarget);
    count = g_redirectCount;
    mutex.Unlock();
}

// Runs on whatever thread the transport reports from: copies the event and nothing more.
void CHttpClient::StatusCallback(HttpHandle, void* context, uint32_t status, const void* info, uint32_t length) {
    auto* client = static_cast<CHttpClient*>(context);
    if (!client) return;
    // The event is allocated before the lock is taken, keeping the time the callback holds the
    // mutex short. It is freed by DrainQueue after reading, or just below if its status is not
    // kept.
    auto* event = new CHttpStatusEvent();
    event->status = static_cast<int32_t>(status);
    event->hasInfo = info ? 1 : 0;
    event->infoLength = length;
    CMutexHolder& mutex = GetHttpMutex();
    mutex.Lock();
    // Name and connection statuses copy a bounded, terminated string. Handle and number statuses
    // copy raw bytes. The listed others keep only the status, and any unlisted status is never
    // queued.
    switch (status) {
        case platform::kHttpResolvingName:
        case platform::kHttpNameResolved:
        case platform::kHttpConnectingToServer:
        case platform::kHttpConnectedToServer:
            if (info) CopyText(event->info.text, sizeof event->info.text, info, length);
            break;
        // The process-wide record is updated here on the reporting thread, so GetLastRedirect sees
        // it before the main thread drains the queue.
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
            // Unlisted statuses are freed at once, so TakeEvent never sees them.
            delete event;
            event = nullptr;
            break;
    }
    // Appended under the same mutex that DrainQueue and the destructor take, so the queue is never
    // changed by two threads at once.
    if (event) client->m_Queue.Append(event);
    mutex.Unlock();
}

void CHttpClient::DrainQueue() {
    // Events are moved to a local queue under the lock and read only after unlocking. The callback
    // is then never held up while status text is formatted, and events arriving meanwhile wait for
    // the next drain.
    CHttpStatusQueue taken;
    CMutexHolder& mutex = GetHttpMutex();
    mutex.Lock();
    while (CHttpStatusEvent* event = m_Queue.Pop()) taken.Append(event);
    mutex.Unlock();
    while (CHttpStatusEvent* event = taken.Pop()) {
        // The main thread owns each event once it is popped, and deletes it here after reading.
        TakeEvent(*event);
        delete event;
    }
}

void CHttpClient::TakeEvent(const CHttpStatusEvent& event) {
    // Only the name, connection and redirect statuses filled this text; the other branches ignore
    // it.
    const char* text = event.info.text;
    switch (event.status) {
        case platform::kHttpResolvingName: m_StatusText.Format(g_textResolving.c_str(), text); break;
        case platform::kHttpNameResolved: m_StatusText.Format(g_textResolved.c_str(), text); break;
        case platform::kHttpConnectingToServer: m_StatusText.Format(g_textConnecting.c_str(), text); break;
        case platform::kHttpConnectedToServer: m_StatusText.Format(g_textConnected.c_str(), text); break;
        case platform::kHttpSendingRequest: m_StatusText = g_textSending.Get(); break;
        case platform::kHttpRequestSent: m_StatusText = g_textSent.Get(); break;
        case platform::kHttpReceivingResponse: m_StatusText = g_textReceiving.Get(); break;
        // The byte count is the first word of the info; a report of 512 prints "Response Received
        // ( 512 Bytes )".
        case platform::kHttpResponseReceived: m_StatusText.Format(g_textReceived.c_str(), FirstWord(event)); break;
        case platform::kHttpClosingConnection: m_StatusText = g_textClosing.Get(); break;
        case platform::kHttpConnectionClosed: m_StatusText = g_textClosed.Get(); break;
        case platform::kHttpHandleCreated: {
            const HttpHandle handle = HandleIn(event);
            // The handle stays off the screen: its address would tell where the heap lies.
            m_StatusText = g_textCreating.Get();
            // A handle-making call from an earlier step left m_PendingTarget aimed at the handle
            // field it waits for. The first creation event fills that field and clears the
            // pointer, so later creation events fill nothing.
            if (m_PendingTarget) {
                *m_PendingTarget = handle;
                m_PendingTarget = nullptr;
            }
            break;
        }
        case platform::kHttpHandleClosing: m_StatusText = g_textHandleClosing.Get(); break;
        case platform::kHttpRequestComplete:
            if (m_Request && m_Transport) {
                // The length is asked of the transport on the main thread. Values outside 0 to
                // INT32_MAX become -1, so a 3 GB answer counts as unknown.
                const int64_t length = m_Transport->GetContentLength(m_Request);
                m_ContentLength = length >= 0 && length <= INT32_MAX ? static_cast<int32_t>(length) : -1;
            }
            m_StatusText = g_textSent.Get();
            // Records that the request has finished, while the status text still shows the
            // request-sent wording.
            m_CompletionArrived = 1;
            break;
        case platform::kHttpRedirect: m_StatusText.Format(g_textRedirected.c_str(), text); break;
        // Any other queued status leaves the status text as it was.
        default: break;
    }
}

