// The client over a scripted transport that reports its events from another thread, as a system
// transport may: the events reach the client through its queue, and the port rules of posts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/HttpTransport.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/frontend/http/CHttpClient.h"

namespace {

using platform::HttpHandle;

// Answers every call at once except opening a request, which completes on a thread of its own.
class ScriptedTransport : public platform::HttpTransport {
public:
    // With stopAfterHandle the request reports its handle and nothing after it, staying pending.
    explicit ScriptedTransport(std::string body, bool stopAfterHandle = false)
        : body_(std::move(body)), stopAfterHandle_(stopAfterHandle) {}
    ~ScriptedTransport() override { Join(); }

    HttpHandle OpenSession(const char*, bool) override { return Handle(session_); }
    bool SetStatusCallback(HttpHandle, platform::HttpStatusCallback callback) override {
        callback_ = callback;
        return true;
    }
    HttpHandle OpenUrl(HttpHandle, const char*, void* context) override {
        Join();
        worker_ = std::thread([this, context] {
            HttpHandle request = Handle(request_);
            callback_(request, context, platform::kHttpResolvingName, "127.0.0.1", 9);
            callback_(request, context, platform::kHttpHandleCreated, &request, sizeof request);
            if (stopAfterHandle_) return;
            const uint32_t count = static_cast<uint32_t>(body_.size());
            callback_(request, context, platform::kHttpResponseReceived, &count, sizeof count);
            // A count event shorter than eight bytes is copied only as far as it goes.
            const uint8_t one = 1;
            callback_(request, context, platform::kHttpRequestSent, &one, 1);
            callback_(request, context, 9999, nullptr, 0);
            callback_(request, context, platform::kHttpRequestComplete, &request, sizeof request);
        });
        error_ = platform::kHttpErrorIoPending;
        return nullptr;
    }
    HttpHandle Connect(HttpHandle, const char*, uint16_t port, bool, void*) override {
        ports_.push_back(port);
        return Handle(connection_);
    }
    HttpHandle OpenRequest(HttpHandle, const char*, const char*, bool, void*) override { return Handle(request_); }
    bool SendRequest(HttpHandle, const char*, const void*, uint32_t) override { return true; }
    bool Read(HttpHandle, void* buffer, uint32_t size, uint32_t* got) override {
        const size_t n = std::min<size_t>(size, body_.size() - at_);
        std::memcpy(buffer, body_.data() + at_, n);
        at_ += n;
        *got = static_cast<uint32_t>(n);
        return true;
    }
    bool Close(HttpHandle) override { return true; }
    int64_t GetContentLength(HttpHandle) override { return static_cast<int64_t>(body_.size()); }
    int32_t GetStatusCode(HttpHandle) override { return 200; }
    uint32_t GetLastError() override { return error_; }
    void Pump(HttpHandle) override {}

    void Join() {
        if (worker_.joinable()) worker_.join();
    }
    const std::vector<uint16_t>& Ports() const { return ports_; }

private:
    // Handles are opaque to the client: any distinct addresses will do.
    static HttpHandle Handle(int& tag) { return reinterpret_cast<HttpHandle>(&tag); }
    int session_ = 1;
    int connection_ = 2;
    int request_ = 3;
    platform::HttpStatusCallback callback_ = nullptr;
    std::thread worker_;
    std::string body_;
    size_t at_ = 0;
    uint32_t error_ = 0;
    std::vector<uint16_t> ports_;
    bool stopAfterHandle_ = false;
};

TEST(ThreadedEvents, EventsFromAnotherThreadCompleteTheTransfer) {
    ScriptedTransport transport(std::string(3000, 'z'));
    CHttpClient client(&transport);
    CFileBuf file;
    ASSERT_TRUE(file.Open("threaded.bin", kFileCreate | kFileWrite | kFileVerbatim));
    client.DownloadToFile("http://127.0.0.1/x", &file, true, nullptr);
    // The bound only ends a check that failed: the transport's thread answers within moments.
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        ended = client.Poll();
        if (!ended) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    transport.Join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(client.Succeeded());
    EXPECT_EQ(client.GetBytesReceived(), 3000u);
    EXPECT_EQ(client.GetContentLength(), 3000);
}

TEST(ThreadedEvents, TheNewHandleIsAnnouncedWithoutItsAddress) {
    ScriptedTransport transport("", true);
    CHttpClient client(&transport);
    CFileBuf file;
    ASSERT_TRUE(file.Open("handle.bin", kFileCreate | kFileWrite | kFileVerbatim));
    client.DownloadToFile("http://127.0.0.1/x", &file, true, nullptr);
    transport.Join();  // every event of the request is queued
    CRefString status;
    client.GetStatusText(status);
    EXPECT_STREQ(status.c_str(), "Creating Handle");
    EXPECT_EQ(std::string(status.c_str()).find("0x"), std::string::npos) << status.c_str();
}

TEST(ThreadedEvents, PostPortMinusOneMeansTheSchemesPort) {
    const struct {
        const char* name;
        int32_t port;
        bool secure;
        uint16_t expected;
    } cases[] = {
        {"secure default", -1, true, 443},
        {"plain default", -1, false, 80},
        {"given", 8080, true, 8080},
    };
    for (const auto& c : cases) {
        ScriptedTransport transport("ok");
        CHttpClient client(&transport);
        CFileBuf file;
        ASSERT_TRUE(file.Open("post.bin", kFileCreate | kFileWrite | kFileVerbatim)) << c.name;
        client.PostToFile("host.example", c.port, c.secure, "/form", "a=1", &file, nullptr);
        ASSERT_EQ(transport.Ports().size(), 1u) << c.name;
        EXPECT_EQ(transport.Ports()[0], c.expected) << c.name;
        EXPECT_TRUE(client.Poll()) << c.name;
        EXPECT_TRUE(client.Succeeded()) << c.name;
    }
}

}  // namespace
