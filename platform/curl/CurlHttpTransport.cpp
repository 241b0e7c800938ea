// The HTTP transport on libcurl's multi interface: every transfer of a session moves on when the
// session is pumped from its owner's thread, and its events are reported from there.
#include <curl/curl.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/HttpTransport.h"
#include "platform/curl/CurlApi.h"

namespace platform {

// Every handle handed out is one of these, and the kind tag is checked before any static_cast, so
// a handle of the wrong kind is refused with kHttpErrorInvalidHandle instead of being cast to the
// wrong type.
struct HttpObject {
    enum Kind { kSession, kConnection, kRequest };
    explicit HttpObject(Kind k) : kind(k) {}
    Kind kind;
};

namespace {

// libcurl's functions, bound when the first transport is asked for; every caller comes after.
CurlApi g_curl{};
// g_curl is filled by startCurl in GetDefaultHttpTransport before the transport is handed out, so
// every call through here sees a bound table.
const CurlApi& Curl() { return g_curl; }

// The body is held back from the server once this much waits unread.
constexpr size_t kPauseAbove = 1u << 20;
// Half the pause threshold: reading must bring the backlog under 512 KiB before curl is resumed,
// so a read of a few bytes does not resume a transfer that would pause again at once.
constexpr size_t kResumeBelow = 1u << 19;
// Passed to CURLOPT_MAXREDIRS; a chain longer than this ends the transfer with an error result.
constexpr long kMaxRedirects = 10;

// Why the last call failed. The transport is driven from one thread, and a thread-local would
// leave the unloaded library's storage behind in every thread that called it.
uint32_t g_lastError = kHttpErrorNone;

// Records the error and answers false, so callers can end with `return Fail(...)`.
bool Fail(uint32_t error) {
    g_lastError = error;
    return false;
}

// Case-insensitive prefix test; a null address and any other scheme are refused before a curl
// handle is made.
bool IsWebAddress(const char* url) {
    return url && (strncasecmp(url, "http://", 7) == 0 || strncasecmp(url, "https://", 8) == 0);
}

struct Request;

// Owns the multi handle that drives every transfer of the session; closing the session closes each
// request still listed before the multi handle is cleaned up.
struct Session : HttpObject {
    Session() : HttpObject(kSession) {}
    CURLM* multi = nullptr;
    bool async = false;
    std::string agent;
    HttpStatusCallback callback = nullptr;
    // NewRequest adds each request here and CloseRequest removes it; Perform finds finished
    // transfers by searching this list for their easy handle.
    std::vector<Request*> requests;
};

// Holds only what OpenRequest needs to build an address; no curl handle and no network activity
// belong to it.
struct Connection : HttpObject {
    Connection() : HttpObject(kConnection) {}
    Session* session = nullptr;
    std::string host;
    uint16_t port = 0;
    bool secure = false;
    void* context = nullptr;
};

// An event queued inside a curl callback and delivered by Report, after curl has returned, from
// Pump.
struct PendingEvent {
    uint32_t status;
    std::string text;
};

// One transfer: its easy handle, the body it sends, the bytes received but not yet read, and the
// flags that make Report announce each event once.
struct Request : HttpObject {
    Request() : HttpObject(kRequest) {}
    Session* session = nullptr;
    void* context = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string body;
    // Bytes are appended at the end while readAt marks how far Read has taken them; OnBody empties
    // the string only once everything has been read.
    std::string received;  // bytes not read yet
    size_t readAt = 0;
    std::vector<PendingEvent> events;
    // The response being received: its status, announced length and redirect target.
    int32_t blockStatus = 0;
    // -1 while no valid Content-Length has been seen in the current response's headers.
    int64_t blockLength = -1;
    std::string location;
    // Copied from the block values only when a final response's headers end, so interim and
    // redirect responses never show through.
    int32_t status = 0;
    int64_t length = -1;
    CURLcode result = CURLE_OK;
    bool added = false;
    bool headersDone = false;
    bool done = false;
    bool paused = false;
    bool createdReported = false;
    bool completeReported = false;
    // Set when an asynchronous Read found nothing to give; Report then emits kHttpRequestComplete
    // once bytes or the end arrive.
    bool readWaiting = false;

    size_t Unread() const { return received.size() - readAt; }
};

// Strips trailing CR, LF and spaces and leading spaces; e.g. " 200 \r\n" gives "200".
std::string Trimmed(const char* data, size_t n) {
    while (n > 0 && (data[n - 1] == '\r' || data[n - 1] == '\n' || data[n - 1] == ' ')) --n;
    size_t start = 0;
    while (start < n && data[start] == ' ') ++start;
    return std::string(data + start, n - start);
}

// Matches `name` case-insensitively followed directly by a colon, and returns the trimmed rest;
// e.g. "content-length: 42" gives "42", while "Content-Length-X: 1" fails because the character
// after the name is '-'.
bool HeaderIs(const std::string& line, const char* name, std::string* value) {
    const size_t n = std::strlen(name);
    if (line.size() <= n || strncasecmp(line.c_str(), name, n) != 0 || line[n] != ':') return false;
    *value = Trimmed(line.c_str() + n + 1, line.size() - n - 1);
    return true;
}

// The redirect target made absolute against the address that answered it.
std::string ResolveAgainst(CURL* easy, const std::string& target) {
    char* base = nullptr;
    Curl().easyGetinfo(easy, CURLINFO_EFFECTIVE_URL, &base);
    CURLU* u = Curl().url();
    std::string out = target;
    if (u && base && Curl().urlSet(u, CURLUPART_URL, base, 0) == CURLUE_OK &&
        Curl().urlSet(u, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK) {
        char* full = nullptr;
        if (Curl().urlGet(u, CURLUPART_URL, &full, 0) == CURLUE_OK && full) {
            out = full;
            Curl().free(full);
        }
    }
    if (u) Curl().urlCleanup(u);
    return out;
}

// Called for each header line of every response on the transfer, interim and redirect responses
// included; each status line starts a new block of values.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Request*>(user);
    const size_t n = size * count;
    const std::string line = Trimmed(data, n);
    std::string value;
    if (line.compare(0, 5, "HTTP/") == 0) {
        const size_t space = line.find(' ');
        // The number after the first space; e.g. "HTTP/1.1 301 Moved" gives 301, and a line
        // without a space gives 0.
        r->blockStatus = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
        // Reset so a length or Location from an earlier response in the same transfer does not
        // carry over.
        r->blockLength = -1;
        r->location.clear();
    } else if (HeaderIs(line, "Content-Length", &value)) {
        char* end = nullptr;
        const long long length = std::strtoll(value.c_str(), &end, 10);
        // Only a value that is digits to its end counts; e.g. "12abc" leaves the length unknown at
        // -1.
        r->blockLength = (end && *end == 0 && length >= 0) ? length : -1;
    } else if (HeaderIs(line, "Location", &value)) {
        r->location = value;
    } else if (line.empty()) {
        // The end of one response's headers: an interim, a redirect that will be followed, or
        // the final response whose body follows.
        if (r->blockStatus >= 100 && r->blockStatus < 200) return n;
        // Only 3xx other than 304, and only with a Location, is a redirect; a 3xx without one is
        // taken as the final response.
        const bool redirect = r->blockStatus >= 300 && r->blockStatus < 400 && r->blockStatus != 304 &&
                              !r->location.empty();
        if (redirect) {
            // curl follows the redirect itself through CURLOPT_FOLLOWLOCATION; the event only
            // tells the receiver where, and the next response's headers arrive later on the same
            // request.
            r->events.push_back({kHttpRedirect, ResolveAgainst(r->easy, r->location)});
        } else {
            // Publishing status and length and setting headersDone is what ends a blocking Start's
            // wait and lets Report announce the response.
            r->status = r->blockStatus;
            r->length = r->blockLength;
            r->headersDone = true;
        }
    }
    // Returning the whole count tells curl the line was taken; any other count would make curl
    // abort the transfer.
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Request*>(user);
    const size_t n = size * count;
    // Over 1 MiB unread: curl is told to pause and keeps this chunk to hand in again on resume, so
    // nothing is appended now.
    if (r->Unread() > kPauseAbove) {
        r->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // Once every byte has been read, the buffer is emptied instead of grown, so a long download
    // read as it arrives does not keep its old bytes.
    if (r->readAt > 0 && r->readAt == r->received.size()) {
        r->received.clear();
        r->readAt = 0;
    }
    r->received.append(data, n);
    // Body bytes mean the headers are over, also when OnHeader never saw their blank line.
    r->headersDone = true;
    return n;
}

class CurlHttpTransport : public HttpTransport {
public:
    // A null agent becomes an empty user-agent string; a session without a multi handle is never
    // handed out.
    HttpHandle OpenSession(const char* agent, bool async) override {
        auto* s = new Session();
        s->multi = Curl().multiInit();
        if (!s->multi) {
            delete s;
            Fail(kHttpErrorFailed);
            return nullptr;
        }
        s->async = async;
        s->agent = agent ? agent : "";
        return s;
    }

    bool SetStatusCallback(HttpHandle session, HttpStatusCallback callback) override {
        Session* s = AsSession(session);
        if (!s) return Fail(kHttpErrorInvalidHandle);
        s->callback = callback;
        return true;
    }

    // Refuses anything but http and https before making a curl handle; Start then adds the
    // transfer at once.
    HttpHandle OpenUrl(HttpHandle session, const char* url, void* context) override {
        Session* s = AsSession(session);
        if (!s) return FailHandle(kHttpErrorInvalidHandle);
        if (!IsWebAddress(url)) return FailHandle(kHttpErrorBadScheme);
        Request* r = NewRequest(s, url, context);
        if (!r) return FailHandle(kHttpErrorFailed);
        return Start(r);
    }

    HttpHandle Connect(HttpHandle session, const char* host, uint16_t port, bool secure, void* context) override {
        Session* s = AsSession(session);
        if (!s) return FailHandle(kHttpErrorInvalidHandle);
        if (!host || !*host) return FailHandle(kHttpErrorFailed);
        auto* c = new Connection();
        c->session = s;
        c->host = host;
        c->port = port;
        c->secure = secure;
        c->context = context;
        return c;
    }

    HttpHandle OpenRequest(HttpHandle connection, const char* verb, const char* path, bool secure,
                           void* context) override {
        auto* c = connection && connection->kind == HttpObject::kConnection ? static_cast<Connection*>(connection)
                                                                           : nullptr;
        if (!c) return FailHandle(kHttpErrorInvalidHandle);
        std::string url = secure ? "https://" : "http://";
        url += c->host;
        // Eight bytes hold ":65535" and its terminator, the longest this format can produce.
        char port[8];
        std::snprintf(port, sizeof port, ":%u", static_cast<unsigned>(c->port));
        url += port;
        const char* p = path ? path : "/";
        if (*p != '/') url += '/';
        url += p;
        Request* r = NewRequest(c->session, url.c_str(), context);
        if (!r) return FailHandle(kHttpErrorFailed);
        // Only the verb "POST" is given to curl explicitly here.
        if (verb && std::strcmp(verb, "POST") == 0) Curl().easySetopt(r->easy, CURLOPT_POST, 1L);
        return r;
    }

    bool SendRequest(HttpHandle request, const char* headers, const void* body, uint32_t length) override {
        Request* r = AsRequest(request);
        // A request already added to the multi handle, as every one from OpenUrl is, cannot be
        // sent again.
        if (!r || r->added) return Fail(kHttpErrorInvalidHandle);
        if (headers && *headers) r->headers = Curl().slistAppend(r->headers, headers);
        if (r->headers) Curl().easySetopt(r->easy, CURLOPT_HTTPHEADER, r->headers);
        // The body is copied into the request because CURLOPT_POSTFIELDS keeps only the pointer,
        // which must stay valid for the whole transfer.
        if (body && length > 0) r->body.assign(static_cast<const char*>(body), length);
        // The size is given explicitly so a body with zero bytes inside is sent whole, not cut at
        // the first zero.
        Curl().easySetopt(r->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->body.size()));
        Curl().easySetopt(r->easy, CURLOPT_POSTFIELDS, r->body.c_str());
        if (!Start(r)) {
            // Start has already set the error (pending for an asynchronous session).
            return false;
        }
        return true;
    }

    // A blocking session waits here until bytes arrive or the transfer ends; an asynchronous one
    // gives what is there or answers kHttpErrorIoPending.
    bool Read(HttpHandle request, void* buffer, uint32_t size, uint32_t* got) override {
        Request* r = AsRequest(request);
        if (got) *got = 0;
        if (!r || !got || !buffer) return Fail(kHttpErrorInvalidHandle);
        if (!r->session->async) WaitUntil(r, [](const Request* q) { return q->Unread() > 0 || q->done; });
        if (r->Unread() > 0) {
            const size_t n = r->Unread() < size ? r->Unread() : size;
            std::memcpy(buffer, r->received.data() + r->readAt, n);
            r->readAt += n;
            *got = static_cast<uint32_t>(n);
            // The transfer was paused by OnBody; it is resumed only once the backlog falls under
            // kResumeBelow.
            if (r->paused && r->Unread() < kResumeBelow) {
                r->paused = false;
                Curl().easyPause(r->easy, CURLPAUSE_CONT);
            }
            return true;
        }
        // At the end with nothing left, success with `*got` at 0 marks the end of the body; a
        // transfer that failed answers kHttpErrorFailed.
        if (r->done) return r->result == CURLE_OK ? true : Fail(kHttpErrorFailed);
        // Makes a later Pump emit kHttpRequestComplete once there is something to read.
        r->readWaiting = true;
        return Fail(kHttpErrorIoPending);
    }

    bool Close(HttpHandle handle) override {
        if (!handle) return Fail(kHttpErrorInvalidHandle);
        switch (handle->kind) {
            case HttpObject::kRequest:
                CloseRequest(static_cast<Request*>(handle));
                return true;
            case HttpObject::kConnection:
                delete static_cast<Connection*>(handle);
                return true;
            case HttpObject::kSession: {
                auto* s = static_cast<Session*>(handle);
                while (!s->requests.empty()) CloseRequest(s->requests.back());
                Curl().multiCleanup(s->multi);
                delete s;
                return true;
            }
        }
        return Fail(kHttpErrorInvalidHandle);
    }

    int64_t GetContentLength(HttpHandle request) override {
        Request* r = AsRequest(request);
        // -1 until the headers are done, and also when no valid length was announced.
        return r && r->headersDone ? r->length : -1;
    }

    int32_t GetStatusCode(HttpHandle request) override {
        Request* r = AsRequest(request);
        return r && r->headersDone ? r->status : 0;
    }

    uint32_t GetLastError() override { return g_lastError; }

    // Moves every transfer of the session on, then delivers each request's queued events through
    // the session's callback.
    void Pump(HttpHandle session) override {
        Session* s = AsSession(session);
        if (!s) return;
        Perform(s);
        // Events are reported after curl has returned, so a receiver may call back in.
        const std::vector<Request*> requests = s->requests;
        for (Request* r : requests) Report(r);
    }

private:
    static Session* AsSession(HttpHandle h) {
        return h && h->kind == HttpObject::kSession ? static_cast<Session*>(h) : nullptr;
    }
    static Request* AsRequest(HttpHandle h) {
        return h && h->kind == HttpObject::kRequest ? static_cast<Request*>(h) : nullptr;
    }
    static HttpHandle FailHandle(uint32_t error) {
        g_lastError = error;
        return nullptr;
    }

    // Made on the session's list but not yet added to its multi handle; OpenUrl adds it at once,
    // OpenRequest's only at SendRequest.
    static Request* NewRequest(Session* s, const char* url, void* context) {
        CURL* easy = Curl().easyInit();
        if (!easy) return nullptr;
        auto* r = new Request();
        r->session = s;
        r->context = context;
        r->easy = easy;
        r->url = url;
        Curl().easySetopt(easy, CURLOPT_URL, r->url.c_str());
        Curl().easySetopt(easy, CURLOPT_USERAGENT, s->agent.c_str());
        // Only http and https are allowed, for the first address and for every redirect followed.
        Curl().easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        Curl().easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        Curl().easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        Curl().easySetopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        // No signals are used for timeouts or name lookups, as needed when curl runs outside the
        // main thread.
        Curl().easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
        Curl().easySetopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
        // A server that stops sending ends the transfer rather than holding it open for ever.
        Curl().easySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        Curl().easySetopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
        Curl().easySetopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
        Curl().easySetopt(easy, CURLOPT_HEADERDATA, r);
        Curl().easySetopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
        Curl().easySetopt(easy, CURLOPT_WRITEDATA, r);
        // Listed before being added, so CloseRequest can find it whichever way Start ends.
        s->requests.push_back(r);
        return r;
    }

    // Adds the transfer; a blocking session then waits for the response's headers.
    HttpHandle Start(Request* r) {
        Session* s = r->session;
        // On failure the request is closed here, so its handle must not be used afterwards.
        if (Curl().multiAddHandle(s->multi, r->easy) != CURLM_OK) {
            CloseRequest(r);
            return FailHandle(kHttpErrorFailed);
        }
        r->added = true;
        // An asynchronous caller gets null with kHttpErrorIoPending though the request lives; its
        // handle is delivered by the kHttpHandleCreated event at the next Pump.
        if (s->async) return FailHandle(kHttpErrorIoPending);
        WaitUntil(r, [](const Request* q) { return q->headersDone || q->done; });
        // The transfer ended before any final headers: the request is closed and the call fails.
        if (!r->headersDone) {
            CloseRequest(r);
            return FailHandle(kHttpErrorFailed);
        }
        return r;
    }

    template <typename Ready>
    static void WaitUntil(Request* r, Ready ready) {
        while (!ready(r)) {
            Perform(r->session);
            if (ready(r)) break;
            Curl().multiPoll(r->session->multi, nullptr, 0, 100, nullptr);
        }
    }

    // Runs curl's pending work and then drains its messages, marking each finished transfer done
    // with its result.
    static void Perform(Session* s) {
        int running = 0;
        Curl().multiPerform(s->multi, &running);
        int left = 0;
        while (CURLMsg* msg = Curl().multiInfoRead(s->multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            for (Request* r : s->requests) {
                if (r->easy != msg->easy_handle) continue;
                r->done = true;
                r->result = msg->data.result;
                // A transfer that ended completes its call, also one whose headers never ended
                // (curl may take a reply cut inside its headers as whole): without a final
                // response its status stays 0, which no caller takes for success.
                r->headersDone = true;
            }
        }
    }

    // With no callback set, events are dropped.
    static void Emit(Request* r, uint32_t status, const void* info, uint32_t length) {
        if (r->session->callback) r->session->callback(r, r->context, status, info, length);
    }

    // Events go out in a fixed order: handle created, then queued redirects, then response
    // received and request complete once the headers are done, and later completions only for a
    // Read that waited.
    static void Report(Request* r) {
        if (!r->createdReported) {
            r->createdReported = true;
            HttpHandle self = r;
            Emit(r, kHttpHandleCreated, &self, sizeof self);
        }
        for (const PendingEvent& e : r->events)
            Emit(r, e.status, e.text.c_str(), static_cast<uint32_t>(e.text.size()));
        r->events.clear();
        if (r->headersDone && !r->completeReported) {
            r->completeReported = true;
            // The unread bytes at the moment the response is announced.
            const uint32_t count = static_cast<uint32_t>(r->Unread());
            Emit(r, kHttpResponseReceived, &count, sizeof count);
            HttpHandle self = r;
            Emit(r, kHttpRequestComplete, &self, sizeof self);
            // Returning here leaves a waiting read to be answered by a later Pump.
            return;
        }
        if (r->readWaiting && (r->Unread() > 0 || r->done)) {
            r->readWaiting = false;
            HttpHandle self = r;
            Emit(r, kHttpRequestComplete, &self, sizeof self);
        }
    }

    // The easy handle is taken out of the multi handle before it is cleaned up, as libcurl
    // requires; the header list and the request go with it.
    static void CloseRequest(Request* r) {
        Session* s = r->session;
        if (r->added) Curl().multiRemoveHandle(s->multi, r->easy);
        Curl().easyCleanup(r->easy);
        Curl().slistFreeAll(r->headers);
        for (size_t i = 0; i < s->requests.size(); ++i) {
            if (s->requests[i] == r) {
                s->requests.erase(s->requests.begin() + static_cast<long>(i));
                break;
            }
        }
        delete r;
    }
};

}  // namespace

// libcurl is bound and started once; every later call answers the same transport, or null on every
// call when starting failed. The object sits in static storage built with placement new, so no
// destructor ever runs for it.
HttpTransport* GetDefaultHttpTransport() {
    static const bool started = startCurl(&bindInstalledCurl, g_curl);
    // Never destroyed: the client's own teardown at unload may still close handles through it.
    alignas(CurlHttpTransport) static unsigned char storage[sizeof(CurlHttpTransport)];
    static CurlHttpTransport* transport = new (storage) CurlHttpTransport();
    return started ? transport : nullptr;
}

}  // namespace platform
