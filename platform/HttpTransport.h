// Web transfers as the storefront's HTTP client drives them: a session per transfer, a request
// opened by URL or by host and path, status events through a callback, and reads that may have to
// wait. Only the curl/ backend sees libcurl; tests may hand the client a scripted transport.
#pragma once

#include <cstdint>

namespace platform {

struct HttpObject;
using HttpHandle = HttpObject*;

// Status events, numbered as the client's status texts are keyed.
enum HttpStatus : uint32_t {
    kHttpResolvingName = 10,
    kHttpNameResolved = 11,
    kHttpConnectingToServer = 20,
    kHttpConnectedToServer = 21,
    kHttpSendingRequest = 30,
    kHttpRequestSent = 31,
    kHttpReceivingResponse = 40,
    kHttpResponseReceived = 41,
    kHttpClosingConnection = 50,
    kHttpConnectionClosed = 51,
    kHttpHandleCreated = 60,
    kHttpHandleClosing = 70,
    kHttpRequestComplete = 100,
    kHttpRedirect = 110,
};

// LastError values.
constexpr uint32_t kHttpErrorNone = 0;
constexpr uint32_t kHttpErrorIoPending = 997;       // the call goes on; a request-complete event follows
constexpr uint32_t kHttpErrorBadScheme = 12006;     // only http and https addresses are fetched
constexpr uint32_t kHttpErrorFailed = 12002;        // the transfer itself failed
constexpr uint32_t kHttpErrorInvalidHandle = 12018;

// info holds the event's data: text for names and redirect targets (with its length, without the
// terminating zero), the new handle's value for handle events, a 32-bit count for received bytes.
// It may be called from any thread; the receiver copies what it needs before returning.
using HttpStatusCallback = void (*)(HttpHandle handle, void* context, uint32_t status, const void* info,
                                    uint32_t length);

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // An asynchronous session reports through its callback and answers kHttpErrorIoPending where a
    // call must wait; a blocking one waits inside each call.
    virtual HttpHandle OpenSession(const char* agent, bool async) = 0;
    virtual bool SetStatusCallback(HttpHandle session, HttpStatusCallback callback) = 0;
    // A GET of the address, redirects followed (http and https only).
    virtual HttpHandle OpenUrl(HttpHandle session, const char* url, void* context) = 0;
    virtual HttpHandle Connect(HttpHandle session, const char* host, uint16_t port, bool secure, void* context) = 0;
    virtual HttpHandle OpenRequest(HttpHandle connection, const char* verb, const char* path, bool secure,
                                   void* context) = 0;
    virtual bool SendRequest(HttpHandle request, const char* headers, const void* body, uint32_t length) = 0;
    // Up to size bytes of the body; got = 0 with true at its end. False with kHttpErrorIoPending
    // when no byte is there yet (nothing is consumed; ask again after the next request-complete).
    virtual bool Read(HttpHandle request, void* buffer, uint32_t size, uint32_t* got) = 0;
    virtual bool Close(HttpHandle handle) = 0;
    // Of the final response: the announced body length (-1 when none) and the status (0 before
    // one arrived).
    virtual int64_t GetContentLength(HttpHandle request) = 0;
    virtual int32_t GetStatusCode(HttpHandle request) = 0;
    // Why the last call failed.
    virtual uint32_t GetLastError() = 0;
    // Moves the session's transfers on and reports their events; asynchronous sessions need it
    // called now and then from the thread that owns them.
    virtual void Pump(HttpHandle session) = 0;
};

// The libcurl transport, made once; null when libcurl cannot start.
HttpTransport* GetDefaultHttpTransport();

}  // namespace platform
