// The library's web-client interface: fetching and posting into file buffers, transfer polling,
// and the address helpers every client shares.
#pragma once

#include <cstdint>

#include "storefront/core/text/CRefString.h"

class CFileBuf;

// The longest answer any transfer takes, in bytes. The largest thing the library downloads is an
// update bundle, which may unpack to at most 128 MiB; the extra mebibyte is room for its pack
// directory, headers and signature. A longer answer, announced or streamed, fails the transfer as
// soon as it passes this, so a lying or hostile server cannot fill the disk.
constexpr uint32_t kMaxTransferBytes = (128u << 20) + (1u << 20);

// What a secure request learned about its server; no caller in this library asks for it.
class CHttpSecurityInfo {
public:
    uint32_t GetKeyBits() const { return m_KeyBits; }
    const CRefString& GetSubject() const { return m_Subject; }
    const CRefString& GetIssuer() const { return m_Issuer; }
    void Reset() {
        m_KeyBits = 0;
        m_Subject.Empty();
        m_Issuer.Empty();
    }

private:
    uint32_t m_KeyBits = 0;
    CRefString m_Subject;
    CRefString m_Issuer;
};

class CWebClient {
public:
    virtual ~CWebClient() = default;
    virtual bool IsLoaded() = 0;
    virtual bool GetConnectedState(bool& connected, CRefString* description) = 0;
    virtual bool NeedsDial() = 0;
    virtual bool Dial() = 0;
    // Blocking transfers.
    virtual bool FetchUrlToFile(const char* url, CFileBuf* file, bool direct, CHttpSecurityInfo* security) = 0;
    virtual bool PostFormToFile(const char* host, int32_t port, bool secure, const char* path, const char* form,
                                CFileBuf* file, CHttpSecurityInfo* security) = 0;
    // Transfers that move on with Poll; a start while one runs is ignored.
    virtual void DownloadToFile(const char* url, CFileBuf* file, bool direct, CHttpSecurityInfo* security) = 0;
    virtual void PostToFile(const char* host, int32_t port, bool secure, const char* path, const char* form,
                            CFileBuf* file, CHttpSecurityInfo* security) = 0;
    // True when no transfer runs after this step.
    virtual bool Poll() = 0;
    virtual void GetStatusText(CRefString& out) = 0;
    virtual void Cancel() = 0;
    virtual bool Succeeded() = 0;
    virtual void AppendFormField(CRefString& form, const char* name, const char* value) = 0;
    virtual bool HasReadFileEx() = 0;
    virtual int32_t GetContentLength() = 0;
    virtual uint32_t GetBytesReceived() = 0;
    // True when the last transfer was stopped for an answer longer than kMaxTransferBytes (announced
    // or brought): fetching it again brings the same.
    virtual bool EndedTooLong() { return false; }
    // "<redirect root>dest_url=<encoded url>&handel=".
    virtual void BuildRedirectUrl(CRefString& out, const char* url);
    // Letters, digits and "_" kept, a blank as "+", every other byte as "%XX".
    virtual void EncodeBytes(CRefString& out, const uint8_t* bytes, uint32_t length);
    virtual void EncodeText(CRefString& out, const char* text);
    virtual void DecodeUrl(CRefString& out, const char* text) = 0;
};
