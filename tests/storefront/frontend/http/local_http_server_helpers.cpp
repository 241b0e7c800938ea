// The test server's socket loop and request reader.
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE. A short send
        // loops for the rest, and an error or a zero-byte send gives false.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Returns the value of the first header whose name matches without regard to case and is followed
// right away by ':'. Blanks before the value are skipped, and an absent header gives an empty
// string.
std::string HeaderValue(const std::string& head, const char* name) {
    size_t at = 0;
    const size_t n = std::strlen(name);
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        // The size check keeps head[at + n] inside the string. The request line comes before the
        // first CRLF and is never matched. For example, "content-length: 12" gives "12".
        if (head.size() - at > n && strncasecmp(head.c_str() + at, name, n) == 0 && head[at + n] == ':') {
            size_t start = at + n + 1;
            while (start < head.size() && head[start] == ' ') ++start;
            const size_t end = head.find("\r\n", start);
            return head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
    }
    return {};
}

}  // namespace

LocalHttpServer::LocalHttpServer() = default;

// stop_ is set first so that Serve leaves its loop at its next poll timeout. The thread is joined
// before the socket it polls is closed.
LocalHttpServer::~LocalHttpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) ::close(listen_);
}

void LocalHttpServer::AddRoute(const std::string& path, Route route) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(route);
}

bool LocalHttpServer::Start() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listen_ < 0) return false;
    int on = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With port 0 the system picks a free port. getsockname then reads the chosen port back into
    // port_, which Url uses.
    address.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    if (::listen(listen_, 16) != 0) return false;
    socklen_t size = sizeof address;
    if (::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return false;
    port_ = ntohs(address.sin_port);
    // The thread starts only after port_ is set, so a test may call Url as soon as Start returns
    // true.
    thread_ = std::thread([this] { Serve(); });
    return true;
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int LocalHttpServer::Hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return hits_[path];
}

std::string LocalHttpServer::Answer(int status, const std::string& body, bool withLength,
                                    const std::string& extraHeaders) {
    // Every answer closes the connection. Without a Content-Length (withLength false), the client
    // reads until the stream ends.
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\nConnection: close\r\n";
    if (withLength) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += extraHeaders;
    out += "\r\n";
    out += body;
    return out;
}

void LocalHttpServer::Serve() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        // The 20 ms timeout sends the loop back to the stop_ check even when no client connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        // A five-second receive timeout stops a silent client from holding the only serving
        // thread.
        timeval wait{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        HandleConnection(fd);
        ::close(fd);
    }
}

void LocalHttpServer::HandleConnection(int fd) {
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        data.append(buffer, static_cast<size_t>(n));
    }
    // head keeps the last header's CRLF so that HeaderValue finds where that line ends. The body
    // starts after the four bytes of the blank line.
    const std::string head = data.substr(0, headEnd + 2);
    HttpTestRequest request;
    // The method and path are the first two blank-separated words of the request line.
    const size_t space = head.find(' ');
    const size_t space2 = head.find(' ', space + 1);
    request.method = head.substr(0, space);
    request.path = head.substr(space + 1, space2 - space - 1);
    request.contentType = HeaderValue(head, "Content-Type");
    // A missing or non-numeric Content-Length reads as 0, so the body is only what arrived with
    // the head.
    const size_t length = static_cast<size_t>(std::atol(HeaderValue(head, "Content-Length").c_str()));
    request.body = data.substr(headEnd + 4);
    while (request.body.size() < length) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.body.append(buffer, static_cast<size_t>(n));
    }
    // Lets a route write to the socket itself. fd stays open only until this method returns.
    request.send = [fd](const std::string& bytes) { return SendAll(fd, bytes); };
    Route route;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hits_[request.path] += 1;
        auto it = routes_.find(request.path);
        if (it != routes_.end()) route = it->second;
    }
    // The route is copied out under the lock and called without it. A slow route therefore does
    // not block AddRoute or Hits on the test's thread.
    SendAll(fd, route ? route(request) : Answer(404, "no route"));
    ::shutdown(fd, SHUT_WR);
    // Let the client read everything before the close.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}
