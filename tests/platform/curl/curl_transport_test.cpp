// The libcurl transport: its functions bound from the installed library at run time, a library that
// cannot be bound or started said once and let go, its answers about a transfer that never got an
// answer (no status, no length), and a closed session giving back every descriptor it opened.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/libs/cut_library.h"
#include "platform/HttpTransport.h"
#include "platform/curl/CurlApi.h"

namespace {

using platform::HttpHandle;

// The handle an asynchronous open reports when it has made it.
HttpHandle g_created = nullptr;
void RecordCreated(HttpHandle, void*, uint32_t status, const void* info, uint32_t length) {
    if (status == platform::kHttpHandleCreated && info && length >= sizeof(HttpHandle))
        std::memcpy(&g_created, info, sizeof g_created);
}

TEST(CurlTransport, ATransferThatFailsBeforeAnyAnswerHasNoStatus) {
    platform::HttpTransport* transport = platform::GetDefaultHttpTransport();
    ASSERT_NE(transport, nullptr);
    const struct {
        const char* name;
        bool async;
    } cases[] = {{"blocking", false}, {"asynchronous", true}};
    for (const auto& c : cases) {
        HttpHandle session = transport->OpenSession("test agent", c.async);
        ASSERT_NE(session, nullptr) << c.name;
        g_created = nullptr;
        ASSERT_TRUE(transport->SetStatusCallback(session, &RecordCreated)) << c.name;
        // Nothing listens on port 1 of the loopback address: the connection is refused at once.
        HttpHandle request = transport->OpenUrl(session, "http://127.0.0.1:1/nothing", nullptr);
        if (c.async) {
            ASSERT_EQ(request, nullptr) << c.name;
            ASSERT_EQ(transport->GetLastError(), platform::kHttpErrorIoPending) << c.name;
            for (int i = 0; i < 20000 && !g_created; ++i) {
                transport->Pump(session);
                if (!g_created) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            request = g_created;
        }
        ASSERT_NE(request, nullptr) << c.name;
        bool failed = false;
        for (int i = 0; i < 20000 && !failed; ++i) {
            transport->Pump(session);
            uint8_t buffer[64];
            uint32_t got = 0;
            if (transport->Read(request, buffer, sizeof buffer, &got)) {
                ASSERT_EQ(got, 0u) << c.name << ": no byte can arrive";
                failed = true;  // an end without a body
            } else if (transport->GetLastError() != platform::kHttpErrorIoPending) {
                failed = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ASSERT_TRUE(failed) << c.name;
        EXPECT_EQ(transport->GetStatusCode(request), 0) << c.name;
        EXPECT_EQ(transport->GetContentLength(request), -1) << c.name;
        transport->Close(request);
        transport->Close(session);
    }
}

TEST(CurlBinding, BindsEveryFunctionFromTheInstalledLibrary) {
    platform::CurlApi api{};
    std::string why;
    ASSERT_TRUE(platform::bindCurlApi(platform::kCurlLibrary, api, &why)) << why;
    const auto* slots = reinterpret_cast<void* const*>(&api);
    for (size_t i = 0; i < sizeof(platform::CurlApi) / sizeof(void*); ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
}

TEST(CurlBinding, AMissingLibraryIsRefusedWithTheLoadersReason) {
    platform::CurlApi api{};
    std::string why;
    EXPECT_FALSE(platform::bindCurlApi("libcurl-not-installed.so.4", api, &why));
    EXPECT_NE(why.find("libcurl-not-installed.so.4"), std::string::npos) << why;
    EXPECT_EQ(api.easyInit, nullptr);
}

// Sources of a table for startCurl: a missing library, one cut short, and the installed one whose
// global start fails.
bool missingCurl(platform::CurlApi& api, std::string* why) {
    return platform::bindCurlApi("libcurl-not-installed.so.4", api, why);
}

bool cutCurl(platform::CurlApi& api, std::string* why) {
    const std::string copy = fixtures::cutLibraryCopy(platform::kCurlLibrary);
    return platform::bindCurlApi(copy.c_str(), api, why);
}

CURLcode failingGlobalInit(long) { return CURLE_FAILED_INIT; }

bool curlThatCannotStart(platform::CurlApi& api, std::string* why) {
    if (!platform::bindInstalledCurl(api, why)) return false;
    api.globalInit = &failingGlobalInit;
    return true;
}

TEST(CurlStart, ALibraryThatCannotBeBoundOrStartedIsSaidOnceAndLetGo) {
    const struct {
        const char* name;
        platform::CurlApiSource source;
        bool starts;
        const char* reason;  // in the line on stderr
    } cases[] = {
        {"installed", &platform::bindInstalledCurl, true, ""},
        {"missing", &missingCurl, false, "could not be loaded: libcurl-not-installed.so.4"},
        {"cut short", &cutCurl, false, "cut short"},
        {"global start fails", &curlThatCannotStart, false, "could not be started: curl_global_init answered 2"},
    };
    for (const auto& c : cases) {
        platform::CurlApi api{};
        testing::internal::CaptureStderr();
        const bool started = platform::startCurl(c.source, api);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(started, c.starts) << c.name;
        if (c.starts) {
            EXPECT_EQ(err, "") << c.name;
            continue;
        }
        EXPECT_EQ(err.rfind("http: libcurl.so.4 ", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find("; nothing can be fetched\n"), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << c.name << ": one line: " << err;
    }
}

// The descriptors the process has open.
size_t OpenDescriptors() {
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

// A listening socket on 127.0.0.1 that the test itself serves between pumps of the transport, so
// every descriptor of the server side is opened and closed by the test's own thread.
class OneShotServer {
public:
    OneShotServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~OneShotServer() {
        if (client_ >= 0) ::close(client_);
        if (listen_ >= 0) ::close(listen_);
    }
    int Port() const { return port_; }

    // Moves the current exchange on without waiting: accepts, reads the request, answers, closes.
    void Serve() {
        if (client_ < 0) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 0) == 1) client_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            return;
        }
        pollfd p{client_, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1) return;
        char buffer[1024];
        const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
        if (n > 0) request_.append(buffer, static_cast<size_t>(n));
        if (n > 0 && request_.find("\r\n\r\n") == std::string::npos) return;
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
        if (n > 0) (void)!::send(client_, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(client_);
        client_ = -1;
        request_.clear();
    }

private:
    int listen_ = -1;
    int client_ = -1;
    int port_ = 0;
    std::string request_;
};

// One asynchronous session's whole life: opened, one address fetched to its end, closed.
std::string FetchInOneSession(platform::HttpTransport* transport, OneShotServer& server) {
    HttpHandle session = transport->OpenSession("test agent", true);
    if (!session) return "no session";
    g_created = nullptr;
    (void)transport->SetStatusCallback(session, &RecordCreated);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/hello";
    HttpHandle request = transport->OpenUrl(session, url.c_str(), nullptr);
    std::string body;
    bool ended = false;
    for (int i = 0; i < 20000 && !ended; ++i) {
        transport->Pump(session);
        server.Serve();
        if (!request) request = g_created;
        uint8_t buffer[64];
        uint32_t got = 0;
        if (request && transport->Read(request, buffer, sizeof buffer, &got)) {
            body.append(reinterpret_cast<char*>(buffer), got);
            ended = got == 0;
        } else if (request && transport->GetLastError() != platform::kHttpErrorIoPending) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (request) transport->Close(request);
    transport->Close(session);
    return body;
}

TEST(CurlTransport, AClosedSessionGivesBackEveryDescriptorItOpened) {
    platform::HttpTransport* transport = platform::GetDefaultHttpTransport();
    ASSERT_NE(transport, nullptr);
    OneShotServer server;
    ASSERT_NE(server.Port(), 0);
    // The first session leaves libcurl's process-wide state behind, which the count then includes.
    ASSERT_EQ(FetchInOneSession(transport, server), "hello");
    const size_t before = OpenDescriptors();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(FetchInOneSession(transport, server), "hello") << "session " << i;
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
