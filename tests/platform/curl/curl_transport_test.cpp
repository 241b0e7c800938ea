// The libcurl transport: its functions bound from the installed library at run time, and its answers
// about a transfer that never got an answer (no status, no length).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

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

}  // namespace
