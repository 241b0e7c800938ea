// HTTP replies on arbitrary bytes, as the storefront's client parses them: a server on 127.0.0.1
// answers every request with the input (status line, headers, chunked or sized body, redirects)
// and closes; the client downloads (or posts, by the first byte) into a file through the libcurl
// transport. Whatever the reply, the transfer must end, and a transfer that succeeds must have
// written every byte it counted, as many as a stated length promised.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/frontend/http/CHttpClient.h"
#include "tests/fuzz/FuzzGuards.h"

namespace {

// A server answering each connection with the current reply, then closing its side.
class ReplyServer {
public:
    bool Start() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listen_ < 0) return false;
        const int on = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_, 64) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        port_ = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach();
        return true;
    }
    int Port() const { return port_; }
    void SetReply(std::string reply) {
        std::lock_guard<std::mutex> hold(lock_);
        reply_ = std::move(reply);
    }

private:
    void Serve() {
        for (;;) {
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // Each connection on its own thread: a client that opens the next connection (a
            // redirect, a retry) before the last one is closed must not wait for it.
            std::thread([this, fd] {
                Answer(fd);
                ::close(fd);
            }).detach();
        }
    }

    // Reads the request head and any body its length announces, so that closing does not reset
    // the connection under the reply.
    static void ReadRequest(int fd) {
        std::string request;
        size_t wanted = std::string::npos;
        char chunk[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return;
            request.append(chunk, static_cast<size_t>(n));
            const size_t head = request.find("\r\n\r\n");
            if (head == std::string::npos) continue;
            if (wanted == std::string::npos) {
                wanted = head + 4;
                const char* length = strcasestr(request.c_str(), "\r\nContent-Length:");
                if (length && static_cast<size_t>(length - request.c_str()) < head)
                    wanted += std::strtoul(length + 17, nullptr, 10);
            }
            if (request.size() >= wanted) return;
        }
    }

    void Answer(int fd) {
        ReadRequest(fd);
        std::string reply;
        {
            std::lock_guard<std::mutex> hold(lock_);
            reply = reply_;
        }
        size_t sent = 0;
        while (sent < reply.size()) {
            const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(fd, SHUT_WR);
        // The client closes once it has what it needs.
        char rest[256];
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 50) > 0 && ::recv(fd, rest, sizeof rest, 0) > 0) {
        }
    }

    int listen_ = -1;
    int port_ = 0;
    std::mutex lock_;
    std::string reply_;
};

ReplyServer& Server() {
    static ReplyServer* server = [] {
        (void)fuzzguard::EnterScratchFolder("http_reply_fuzz");
        auto* s = new ReplyServer();
        if (!s->Start()) std::abort();
        // Every address a reply redirects to is fetched through this server as a proxy, so no
        // name is ever looked up and nothing leaves the machine.
        const std::string proxy = "http://127.0.0.1:" + std::to_string(s->Port());
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::setenv(name, proxy.c_str(), 1);
        ::unsetenv("no_proxy");
        ::unsetenv("NO_PROXY");
        return s;
    }();
    return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 65536) return 0;
    fuzzguard::AbortOnMessageBox();
    ReplyServer& server = Server();
    server.SetReply(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    CHttpClient client(platform::GetDefaultHttpTransport());
    CFileBuf file;
    if (!file.Open("reply.bin", kFileCreate | kFileWrite | kFileVerbatim)) std::abort();
    if (data[0] & 1)
        client.PostToFile("fuzz.invalid", 80, false, "/form", "a=1&b=two", &file, nullptr);
    else
        client.DownloadToFile("http://fuzz.invalid/reply", &file, true, nullptr);
    // Every reply ends: the server closes after each answer, and redirects are bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!client.Poll()) {
        if (std::chrono::steady_clock::now() > deadline) __builtin_trap();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const int32_t written = file.GetSize();
    file.Close();
    if (client.Succeeded()) {
        if (written < 0 || static_cast<uint32_t>(written) != client.GetBytesReceived()) __builtin_trap();
        if (client.GetContentLength() >= 0 &&
            static_cast<uint32_t>(client.GetContentLength()) != client.GetBytesReceived())
            __builtin_trap();
    }
    CRefString status;
    client.GetStatusText(status);
    return 0;
}
