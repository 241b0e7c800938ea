// A small HTTP server on 127.0.0.1 for the client tests: one thread, one request per connection,
// each answered with the raw bytes its route gives (so answers may be cut short on purpose).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

struct HttpTestRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
    // Sends bytes at once, ahead of what the route answers: a route may send part of its answer,
    // then hold the connection open before it returns the rest.
    std::function<bool(const std::string&)> send;
};

class LocalHttpServer {
public:
    using Route = std::function<std::string(const HttpTestRequest&)>;

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void AddRoute(const std::string& path, Route route);
    bool Start();
    std::string Url(const std::string& path) const;
    int Port() const { return port_; }
    // How many requests reached the path.
    int Hits(const std::string& path);

    // A complete answer with a length header (or without one when withLength is false).
    static std::string Answer(int status, const std::string& body, bool withLength = true,
                              const std::string& extraHeaders = "");

private:
    void Serve();
    void HandleConnection(int fd);

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
};
