// The client's limit on the length of an answer: a server that announces or streams more than any
// transfer may take is cut off as soon as the limit is passed, and the transfer fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/HttpTransport.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/frontend/http/CHttpClient.h"

namespace {

using platform::HttpHandle;

// Answers every call at once and streams zeros: `length` bytes in all, announcing `announced`
// (-1 for no length). Nothing is held in memory, so a flood costs only what the client takes.
class FloodTransport : public platform::HttpTransport {
public:
    FloodTransport(uint64_t length, int64_t announced) : length_(length), announced_(announced) {}

    HttpHandle OpenSession(const char*, bool) override { return Handle(session_); }
    bool SetStatusCallback(HttpHandle, platform::HttpStatusCallback) override { return true; }
    HttpHandle OpenUrl(HttpHandle, const char*, void*) override { return Handle(request_); }
    HttpHandle Connect(HttpHandle, const char*, uint16_t, bool, void*) override { return Handle(session_); }
    HttpHandle OpenRequest(HttpHandle, const char*, const char*, bool, void*) override { return Handle(request_); }
    bool SendRequest(HttpHandle, const char*, const void*, uint32_t) override { return true; }
    bool Read(HttpHandle, void* buffer, uint32_t size, uint32_t* got) override {
        const uint64_t n = std::min<uint64_t>(size, length_ - served_);
        std::memset(buffer, 0, static_cast<size_t>(n));
        served_ += n;
        *got = static_cast<uint32_t>(n);
        return true;
    }
    bool Close(HttpHandle) override { return true; }
    int64_t GetContentLength(HttpHandle) override { return announced_; }
    int32_t GetStatusCode(HttpHandle) override { return 200; }
    uint32_t GetLastError() override { return 0; }
    void Pump(HttpHandle) override {}

    uint64_t Served() const { return served_; }

private:
    static HttpHandle Handle(int& tag) { return reinterpret_cast<HttpHandle>(&tag); }
    int session_ = 1;
    int request_ = 2;
    uint64_t length_;
    int64_t announced_;
    uint64_t served_ = 0;
};

int64_t FileSize(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

TEST(TransferLimit, AnAnswerLongerThanAnyTransferMayTakeIsCutOffAtTheLimit) {
    constexpr uint64_t kLimit = kMaxTransferBytes;
    // Floods end a little past the limit, so that a client without one still finishes.
    constexpr uint64_t kFlood = kLimit + (2u << 20);
    const struct {
        const char* name;
        uint64_t length;
        int64_t announced;
        bool success;
        // The most the transport may be asked for before the client stops.
        uint64_t mostServed;
    } cases[] = {
        {"2 GB announced", kFlood, 2000000000ll, false, 0},
        {"announced one past the limit", kFlood, static_cast<int64_t>(kLimit + 1), false, 0},
        {"streamed past the limit with no length", kFlood, -1, false, kLimit + 1024},
        {"announced small, streamed past the limit", kFlood, 4096, false, kLimit + 1024},
        {"a small answer", 4096, 4096, true, 4096},
    };
    for (const auto& c : cases) {
        FloodTransport transport(c.length, c.announced);
        CHttpClient client(&transport);
        CFileBuf file;
        ASSERT_TRUE(file.Open("flood.bin", kFileCreate | kFileWrite | kFileVerbatim)) << c.name;
        client.DownloadToFile("http://127.0.0.1/flood", &file, true, nullptr);
        bool ended = false;
        for (int i = 0; i < 100 && !ended; ++i) ended = client.Poll();
        file.Close();
        ASSERT_TRUE(ended) << c.name;
        EXPECT_EQ(client.Succeeded(), c.success) << c.name;
        EXPECT_LE(transport.Served(), c.mostServed) << c.name;
        EXPECT_LE(static_cast<uint64_t>(FileSize("flood.bin")), kLimit) << c.name;
        ::unlink("flood.bin");
    }
}

}  // namespace
