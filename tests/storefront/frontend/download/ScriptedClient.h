// A web client whose transfer is whatever the test says it is, for the download and update tests.
#pragma once

#include <string>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/frontend/http/CWebClient.h"

// Every answer about the transfer comes from the public fields below, which a test sets between
// frames to script what the client reports.
class ScriptedClient : public CWebClient {
public:
    bool IsLoaded() override { return true; }
    // Always reports not connected, returning the false it has just assigned.
    bool GetConnectedState(bool& connected, CRefString*) override { return connected = false; }
    bool NeedsDial() override { return false; }
    bool Dial() override { return false; }
    bool FetchUrlToFile(const char*, CFileBuf*, bool, CHttpSecurityInfo*) override { return false; }
    bool PostFormToFile(const char*, int32_t, bool, const char*, const char*, CFileBuf*, CHttpSecurityInfo*) override {
        return false;
    }
    // Counts each start and keeps its address; the transfer then runs until a test clears running
    // or Cancel does.
    void DownloadToFile(const char* url, CFileBuf* file, bool, CHttpSecurityInfo*) override {
        ++starts;
        lastUrl = url;
        running = true;
        // What has arrived so far lands in the file as the real client would write it.
        if (file && !body.empty()) file->Write(body.data(), static_cast<uint32_t>(body.size()));
    }
    void PostToFile(const char*, int32_t, bool, const char*, const char*, CFileBuf*, CHttpSecurityInfo*) override {}
    // True only once running is false, which is how a test ends the transfer.
    bool Poll() override { return !running; }
    void GetStatusText(CRefString& out) override { out = running ? "Receiving Response" : "Transfer Complete"; }
    // Also clears succeeded, so a transfer a test had marked good still ends as a failure once
    // cancelled.
    void Cancel() override {
        ++cancels;
        running = false;
        succeeded = false;
    }
    bool Succeeded() override { return succeeded; }
    void AppendFormField(CRefString&, const char*, const char*) override {}
    bool HasReadFileEx() override { return true; }
    int32_t GetContentLength() override { return length; }
    uint32_t GetBytesReceived() override { return received; }
    void DecodeUrl(CRefString& out, const char* text) override { out = text; }

    bool running = false;
    bool succeeded = false;
    // -1 stands for a length not announced, as the progress test's unknown-length frame uses it.
    int32_t length = -1;
    uint32_t received = 0;
    int starts = 0;
    int cancels = 0;
    std::string lastUrl;
    // Written to the file in one piece when the transfer starts; an empty body writes nothing.
    std::string body;
};
