// The library's one HTTP client: GET and POST transfers into file buffers, moved on by polling from
// the main thread, with the transport's status events queued from any thread.
#pragma once

#include <cstdint>

#include "platform/HttpTransport.h"
#include "storefront/frontend/http/CHttpStatusQueue.h"
#include "storefront/frontend/http/CWebClient.h"

class CHttpClient : public CWebClient {
public:
    // A client over the transport (not owned); without one every transfer fails at once.
    explicit CHttpClient(platform::HttpTransport* transport);
    ~CHttpClient() override;
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    // The process's client on the platform's transport, made under the HTTP mutex on first use.
    static CHttpClient* Instance();

    bool IsLoaded() override { return m_Loaded != 0; }
    bool GetConnectedState(bool& connected, CRefString* description) override;
    bool NeedsDial() override;
    bool Dial() override;
    bool FetchUrlToFile(const char* url, CFileBuf* file, bool direct, CHttpSecurityInfo* security) override;
    bool PostFormToFile(const char* host, int32_t port, bool secure, const char* path, const char* form,
                        CFileBuf* file, CHttpSecurityInfo* security) override;
    void DownloadToFile(const char* url, CFileBuf* file, bool direct, CHttpSecurityInfo* security) override;
    void PostToFile(const char* host, int32_t port, bool secure, const char* path, const char* form, CFileBuf* file,
                    CHttpSecurityInfo* security) override;
    bool Poll() override;
    void GetStatusText(CRefString& out) override;
    void Cancel() override;
    bool Succeeded() override { return m_Success != 0; }
    void AppendFormField(CRefString& form, const char* name, const char* value) override;
    bool HasReadFileEx() override { return m_HasReadFileEx != 0; }
    int32_t GetContentLength() override { return m_ContentLength; }
    uint32_t GetBytesReceived() override { return m_BytesReceived; }
    bool EndedTooLong() override { return m_TooLong != 0; }
    void DecodeUrl(CRefString& out, const char* text) override;

    // The redirect record: the last redirect target the transport reported, and how many.
    static void GetLastRedirect(CRefString& target, uint32_t& count);

private:
    enum State : uint32_t { kGet = 0, kPostConnect = 1, kPostOpen = 2, kPostSend = 3, kRead = 6 };

    static void StatusCallback(platform::HttpHandle handle, void* context, uint32_t status, const void* info,
                               uint32_t length);
    // Resets the transfer's counts and runs its first step from the state.
    void StartTransfer(uint32_t state, CFileBuf* file, CHttpSecurityInfo* security, bool mayRestart);
    void StartGet(const CRefString& address, CFileBuf* file, CHttpSecurityInfo* security, bool mayRestart);
    void StepTransfer(bool abort);
    void DrainQueue();
    void TakeEvent(const CHttpStatusEvent& event);
    platform::HttpHandle OpenAgentSession(bool async);
    bool BeginTransfer();
    // Runs the states until one waits or the transfer ends.
    void RunStates();
    // Issues a handle-making call, or takes its result when it was issued in an earlier step; false
    // when the transfer ended or must wait.
    bool HandleCall(bool takeResult, platform::HttpHandle* target, platform::HttpHandle made);
    void EnterRead();
    void EndTransfer();
    void CloseHandles();
    bool FinalAnswerIsComplete(platform::HttpHandle request) const;
    bool ReadResponseToFile(platform::HttpHandle request, CFileBuf* file);
    bool WriteToFile(CFileBuf* file, const uint8_t* bytes, uint32_t n);
    // False when the answer announces, or has now brought, more than kMaxTransferBytes.
    bool WithinTransferLimit(uint32_t more) const;
    // Ends the transfer as failed, with no retry, and says why once.
    void FailTooLong();
    bool Running() const { return m_ReadRecord != 0; }

    platform::HttpTransport* m_Transport;
    uint8_t m_Loaded = 0;
    uint8_t m_HasReadFileEx = 0;
    uint32_t m_State = kGet;
    CRefString m_Url;
    CRefString m_PostHost;
    CRefString m_PostPath;
    uint16_t m_PostPort = 0;
    uint8_t m_Secure = 0;
    CRefString m_PostForm;
    uint8_t m_Started = 0;
    platform::HttpHandle m_Session = nullptr;
    platform::HttpHandle m_Connection = nullptr;
    platform::HttpHandle m_Request = nullptr;
    platform::HttpHandle* m_PendingTarget = nullptr;
    uint8_t m_ReadRecord = 0;  // a transfer runs
    uint8_t m_ReadBuffer[1025] = {};
    CRefString m_StatusText;
    uint8_t m_CompletionArrived = 0;
    CFileBuf* m_File = nullptr;
    CHttpSecurityInfo* m_Security = nullptr;
    uint8_t m_Success = 0;
    uint32_t m_Async = 0;
    int32_t m_ContentLength = -1;
    uint32_t m_BytesReceived = 0;
    // A short write to the file, or an answer past kMaxTransferBytes, fails the transfer; any other
    // failed transfer after a redirect is tried again at the redirect's target once, never again
    // from that retry.
    uint8_t m_WriteFailed = 0;
    uint8_t m_MayRestart = 0;
    uint8_t m_TooLong = 0;  // the transfer was stopped by FailTooLong
    CHttpStatusQueue m_Queue;  // under the HTTP mutex
};
