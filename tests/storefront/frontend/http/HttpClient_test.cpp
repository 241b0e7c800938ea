// The HTTP client against a server on 127.0.0.1: which answers count as success, redirects and
// their single retry, cut-short bodies, and form posts.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "LocalHttpServer.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/frontend/http/CHttpClient.h"

namespace {

// Reads the file back as raw bytes. A file that cannot be opened gives an empty string, because
// the stream iterators then produce nothing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls until the transfer ends; a bound keeps a broken client from hanging the run.
bool RunToEnd(CHttpClient& client) {
    // At 1 ms a pass the bound allows at least a minute, since a sleep may last longer than asked.
    for (int i = 0; i < 60000; ++i) {
        // Poll returns true once the transfer has ended, whether it worked or not. Whether it
        // worked is read afterwards from Succeeded.
        if (client.Poll()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // False means the transfer never ended, and callers turn that into an assertion failure.
    return false;
}

class HttpClientTest : public ::testing::Test {
protected:
    // The routes for the table tests are registered here. The header-cut test adds its own route
    // after Start.
    void SetUp() override {
        server_.AddRoute("/ok", [](const HttpTestRequest&) { return LocalHttpServer::Answer(200, "hello world"); });
        server_.AddRoute("/ok-unsized",
                         [](const HttpTestRequest&) { return LocalHttpServer::Answer(200, "no length here", false); });
        server_.AddRoute("/missing", [](const HttpTestRequest&) { return LocalHttpServer::Answer(404, "not here"); });
        server_.AddRoute("/broken", [](const HttpTestRequest&) { return LocalHttpServer::Answer(500, "oops"); });
        server_.AddRoute("/empty", [](const HttpTestRequest&) { return LocalHttpServer::Answer(200, ""); });
        server_.AddRoute("/moved", [](const HttpTestRequest&) {
            // An empty 302 with a Location relative to this server; the table expects the client
            // to land on /ok and get its body and length.
            return LocalHttpServer::Answer(302, "", true, "Location: /ok\r\n");
        });
        server_.AddRoute("/moved-to-missing", [](const HttpTestRequest&) {
            return LocalHttpServer::Answer(302, "", true, "Location: /missing\r\n");
        });
        server_.AddRoute("/loop", [](const HttpTestRequest&) {
            // Redirects to itself, so every follow comes back here and the hit count measures how
            // far the client went.
            return LocalHttpServer::Answer(302, "", true, "Location: /loop\r\n");
        });
        server_.AddRoute("/to-ftp", [](const HttpTestRequest&) {
            // The redirect points at a non-web scheme, and the table expects failure with nothing
            // written.
            return LocalHttpServer::Answer(302, "", true, "Location: ftp://127.0.0.1/file\r\n");
        });
        server_.AddRoute("/short", [](const HttpTestRequest&) {
            std::string answer = LocalHttpServer::Answer(200, std::string(100, 'x'));
            // The answer announces 100 bytes, and the 60 bytes trimmed from its end all lie inside
            // the body. So 40 'x' arrive under a Content-Length of 100, then the connection
            // closes.
            answer.resize(answer.size() - 60);
            return answer;
        });
        server_.AddRoute("/big", [](const HttpTestRequest&) {
            std::string body(3 * 1024 * 1024 + 7, 'b');
            // The body is 3145735 bytes. Every 4096th byte gets a letter cycling a to z, so a
            // dropped or misplaced chunk changes the content. The extra 7 bytes leave a tail that
            // is not chunk-aligned.
            for (size_t i = 0; i < body.size(); i += 4096) body[i] = static_cast<char>('a' + (i / 4096) % 26);
            return LocalHttpServer::Answer(200, body);
        });
        server_.AddRoute("/echo", [](const HttpTestRequest& r) {
            // Joins method, content type and body with '|' so one string shows all three to the
            // post test.
            return LocalHttpServer::Answer(200, r.method + "|" + r.contentType + "|" + r.body);
        });
        // An ASSERT in SetUp stops the test when the server cannot start.
        ASSERT_TRUE(server_.Start());
    }

    LocalHttpServer server_;
};

TEST_F(HttpClientTest, DownloadsSucceedOnlyOnWholeSuccessfulAnswers) {
    // Builds the same body as the /big route, to compare with the downloaded file.
    std::string big(3 * 1024 * 1024 + 7, 'b');
    for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + (i / 4096) % 26);
    const struct {
        const char* name;
        const char* path;
        bool success;
        std::string file;
        // Checked only for successful cases; -1 is expected when the answer carries no length
        // header.
        int32_t contentLength;
    } cases[] = {
        {"200 with length", "/ok", true, "hello world", 11},
        {"200 without length", "/ok-unsized", true, "no length here", -1},
        {"404", "/missing", false, "not here", 8},
        {"500", "/broken", false, "oops", 4},
        {"empty body", "/empty", false, "", 0},
        {"redirect followed", "/moved", true, "hello world", 11},
        {"body cut short", "/short", false, std::string(40, 'x'), 100},
        {"large body", "/big", true, big, static_cast<int32_t>(big.size())},
        {"unknown scheme after redirect", "/to-ftp", false, "", -1},
    };
    // Note the rules the table encodes: a 200 with an empty body fails, and a 404 or 500 fails but
    // still has its body written to the file.
    for (const auto& c : cases) {
        // A fresh client for each case, so nothing carries over from the previous one.
        CHttpClient client(platform::GetDefaultHttpTransport());
        // c.path + 1 skips the leading '/', e.g. "/ok" gives "download-ok.bin".
        const std::string path = std::string("download-") + (c.path + 1) + ".bin";
        CFileBuf file;
        ASSERT_TRUE(file.Open(path.c_str(), kFileCreate | kFileWrite | kFileVerbatim)) << c.name;
        client.DownloadToFile(server_.Url(c.path).c_str(), &file, true, nullptr);
        ASSERT_TRUE(RunToEnd(client)) << c.name;
        file.Close();
        EXPECT_EQ(client.Succeeded(), c.success) << c.name;
        EXPECT_EQ(ReadFile(path), c.file) << c.name;
        // The status text is "Transfer Complete" for failures too. It only shows that the transfer
        // ended, not how.
        if (c.success) EXPECT_EQ(client.GetContentLength(), c.contentLength) << c.name;
        CRefString status;
        client.GetStatusText(status);
        EXPECT_STREQ(status.c_str(), "Transfer Complete") << c.name;
    }
}

// A reply whose headers never end (a zero byte inside a header line, then the connection closed)
// is taken by curl as a whole transfer; the client must still see it end, and not as a success
// (found by fuzzing the replies).
TEST_F(HttpClientTest, AReplyWhoseHeadersNeverEndStillEndsTheTransfer) {
    server_.AddRoute("/cut-in-headers", [](const HttpTestRequest&) {
        // The explicit length of 39 keeps the embedded zero byte. Built from the literal alone,
        // the string would stop at it.
        return std::string("HTTP/1.1 200 OK\r\nCont\0HTTP/1.1 200 OK\re", 39);
    });
    CHttpClient client(platform::GetDefaultHttpTransport());
    CFileBuf file;
    ASSERT_TRUE(file.Open("cut.bin", kFileCreate | kFileWrite | kFileVerbatim));
    client.DownloadToFile(server_.Url("/cut-in-headers").c_str(), &file, true, nullptr);
    ASSERT_TRUE(RunToEnd(client)) << "the transfer never ended";
    file.Close();
    EXPECT_FALSE(client.Succeeded());
}

TEST_F(HttpClientTest, AFailureAfterARedirectIsRetriedOnceAtTheTargetIntoAFreshFile) {
    CHttpClient client(platform::GetDefaultHttpTransport());
    CFileBuf file;
    ASSERT_TRUE(file.Open("retry.bin", kFileCreate | kFileWrite | kFileVerbatim));
    client.DownloadToFile(server_.Url("/moved-to-missing").c_str(), &file, true, nullptr);
    ASSERT_TRUE(RunToEnd(client));
    file.Close();
    EXPECT_FALSE(client.Succeeded());
    // /missing is hit twice: once through the redirect, and once by the retry that goes straight
    // to the target.
    EXPECT_EQ(server_.Hits("/moved-to-missing"), 1);
    EXPECT_EQ(server_.Hits("/missing"), 2);
    // The retry's answer replaced the first one instead of following it.
    EXPECT_EQ(ReadFile("retry.bin"), "not here");
}

TEST_F(HttpClientTest, ARedirectLoopEndsAfterOneRetry) {
    CHttpClient client(platform::GetDefaultHttpTransport());
    CFileBuf file;
    ASSERT_TRUE(file.Open("loop.bin", kFileCreate | kFileWrite | kFileVerbatim));
    client.DownloadToFile(server_.Url("/loop").c_str(), &file, true, nullptr);
    ASSERT_TRUE(RunToEnd(client));
    EXPECT_FALSE(client.Succeeded());
    // Each attempt follows at most ten redirects: two attempts, 22 requests at most.
    EXPECT_GT(server_.Hits("/loop"), 11);
    EXPECT_LE(server_.Hits("/loop"), 22);
    CRefString target;
    uint32_t count = 0;
    // GetLastRedirect is called on the class, not on this client, so it reports state not held by
    // this object.
    CHttpClient::GetLastRedirect(target, count);
    // The recorded target is the absolute URL, although the server sent only the relative "/loop".
    EXPECT_EQ(std::string(target.c_str()), server_.Url("/loop"));
}

TEST_F(HttpClientTest, PostsSendTheFormAsUrlEncodedData) {
    CHttpClient client(platform::GetDefaultHttpTransport());
    CRefString form;
    client.AppendFormField(form, "name", "A&B=C+D");
    client.AppendFormField(form, "we ird", "x");
    // In values, '&', '=' and '+' are percent-encoded. A space in a name becomes '+', and fields
    // are joined with '&'.
    EXPECT_STREQ(form.c_str(), "name=A%26B%3DC%2BD&we+ird=x");
    CFileBuf file;
    ASSERT_TRUE(file.Open("post.bin", kFileCreate | kFileWrite | kFileVerbatim));
    client.PostToFile("127.0.0.1", server_.Port(), false, "/echo", form.c_str(), &file, nullptr);
    ASSERT_TRUE(RunToEnd(client));
    file.Close();
    EXPECT_TRUE(client.Succeeded());
    // The echoed method and content type show that the client itself sets POST and the url-encoded
    // type.
    EXPECT_EQ(ReadFile("post.bin"), "POST|application/x-www-form-urlencoded|name=A%26B%3DC%2BD&we+ird=x");
}

TEST_F(HttpClientTest, BlockingFormsFollowTheSameRules) {
    // One client serves all four cases, so the blocking calls must work when made one after
    // another on the same object.
    CHttpClient client(platform::GetDefaultHttpTransport());
    const struct {
        const char* name;
        bool post;
        const char* path;
        bool success;
    } cases[] = {
        {"get 200", false, "/ok", true},
        {"get 404", false, "/missing", false},
        {"get cut short", false, "/short", false},
        {"post echo", true, "/echo", true},
    };
    for (const auto& c : cases) {
        CFileBuf file;
        ASSERT_TRUE(file.Open("blocking.bin", kFileCreate | kFileWrite | kFileVerbatim)) << c.name;
        // Both calls return the outcome directly, with no Poll loop. A body cut short fails here
        // just as in the asynchronous test.
        const bool ok = c.post ? client.PostFormToFile("127.0.0.1", server_.Port(), false, c.path, "a=1", &file, nullptr)
                               : client.FetchUrlToFile(server_.Url(c.path).c_str(), &file, true, nullptr);
        EXPECT_EQ(ok, c.success) << c.name;
    }
}

TEST(HttpClientUnloaded, EveryTransferFailsAtOnce) {
    // With a null transport the client reports itself unloaded.
    CHttpClient client(nullptr);
    EXPECT_FALSE(client.IsLoaded());
    CFileBuf file;
    ASSERT_TRUE(file.Open("none.bin", kFileCreate | kFileWrite | kFileVerbatim));
    client.DownloadToFile("http://127.0.0.1:1/", &file, true, nullptr);
    // The download ends at the first Poll, without touching the network.
    EXPECT_TRUE(client.Poll());
    EXPECT_FALSE(client.Succeeded());
    EXPECT_FALSE(client.FetchUrlToFile("http://127.0.0.1:1/", &file, true, nullptr));
    CRefString form("a=1");
    client.AppendFormField(form, "b", "2");
    // On an unloaded client AppendFormField leaves the form untouched, where a loaded one appends
    // "&b=2".
    EXPECT_STREQ(form.c_str(), "a=1");
}

}  // namespace
