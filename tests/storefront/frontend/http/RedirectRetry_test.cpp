// Which redirect targets the client tries again after a failed transfer: web addresses, whatever
// the case of their scheme; nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/HttpTransport.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/frontend/http/CHttpClient.h"

namespace {

using platform::HttpHandle;

// Every open answers at once with an empty 404; the first one reports a redirect to the target.
class RedirectingTransport : public platform::HttpTransport {
public:
    explicit RedirectingTransport(std::string target) : target_(std::move(target)) {}

    // No connection exists. The handle is just the address of a member, cast to the opaque type.
    HttpHandle OpenSession(const char*, bool) override { return Handle(session_); }
    bool SetStatusCallback(HttpHandle, platform::HttpStatusCallback callback) override {
        // Kept so that OpenUrl can report the redirect through the client's own callback.
        callback_ = callback;
        return true;
    }
    HttpHandle OpenUrl(HttpHandle, const char* url, void* context) override {
        opened.push_back(url);
        HttpHandle request = Handle(request_);
        // Only the first open reports a redirect. The retry therefore sees none and cannot lead to
        // a third open.
        if (opened.size() == 1)
            callback_(request, context, platform::kHttpRedirect, target_.c_str(),
                      static_cast<uint32_t>(target_.size()));
        return request;
    }
    // The connect, request and send path is left inert; the downloads here go only through
    // OpenUrl.
    HttpHandle Connect(HttpHandle, const char*, uint16_t, bool, void*) override { return nullptr; }
    HttpHandle OpenRequest(HttpHandle, const char*, const char*, bool, void*) override { return nullptr; }
    bool SendRequest(HttpHandle, const char*, const void*, uint32_t) override { return false; }
    // Reports a successful read of zero bytes, so every body is empty.
    bool Read(HttpHandle, void*, uint32_t, uint32_t* got) override {
        *got = 0;
        return true;
    }
    bool Close(HttpHandle) override { return true; }
    int64_t GetContentLength(HttpHandle) override { return 0; }
    int32_t GetStatusCode(HttpHandle) override { return 404; }
    uint32_t GetLastError() override { return platform::kHttpErrorFailed; }
    void Pump(HttpHandle) override {}

    std::vector<std::string> opened;

private:
    // Two distinct members give two distinct, non-null handles: one for the session and one for
    // requests.
    static HttpHandle Handle(int& tag) { return reinterpret_cast<HttpHandle>(&tag); }
    int session_ = 1;
    int request_ = 2;
    platform::HttpStatusCallback callback_ = nullptr;
    std::string target_;
};

TEST(RedirectRetry, AFailureAfterARedirectIsTriedAgainOnlyAtAWebAddress) {
    const struct {
        const char* target;
        bool retried;
    } cases[] = {
        {"http://mirror.example/u", true},
        {"https://mirror.example/u", true},
        {"HTTPS://mirror.example/u", true},
        {"Http://mirror.example/u", true},
        {"ftp://mirror.example/u", false},
        {"file:///etc/passwd", false},
        {"https:/mirror.example/u", false},
        {"", false},
    };
    // Only http and https are retried, in any letter case. A scheme with a single slash, another
    // scheme or an empty target gets no second open.
    for (const auto& c : cases) {
        // A new transport for each case, so the opened list and the one-time redirect start fresh.
        RedirectingTransport transport(c.target);
        CHttpClient client(&transport);
        CFileBuf file;
        ASSERT_TRUE(file.Open("redirect.bin", kFileCreate | kFileWrite | kFileVerbatim)) << c.target;
        client.DownloadToFile("http://start.example/u", &file, true, nullptr);
        // A single Poll is expected to end the transfer, because the transport answers every call
        // at once and Pump does nothing.
        EXPECT_TRUE(client.Poll()) << c.target;
        EXPECT_FALSE(client.Succeeded()) << c.target;
        std::vector<std::string> expected = {"http://start.example/u"};
        if (c.retried) expected.push_back(c.target);
        // The list holds every URL given to OpenUrl. A retry shows up as a second entry equal to
        // the target exactly as reported.
        EXPECT_EQ(transport.opened, expected) << c.target;
        file.Close();
    }
    // Deletes the scratch file that every case reopened with kFileCreate.
    std::remove("redirect.bin");
}

}  // namespace
