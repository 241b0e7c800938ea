// The HTTP client's requests: the agent session, the blocking fetch and post with their reads of
// the reply, and the form fields and addresses it encodes and decodes.
#include <cstring>
#include <string>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/frontend/VersionText.h"
#include "storefront/frontend/http/CHttpClient.h"
#include "storefront/frontend/http/HttpClientShared.h"

using platform::HttpHandle;

namespace httpclient {

// The content type sent with every form post, by PostFormToFile here and by the send step of the
// polled transfer.
const char* const kFormHeader = "Content-Type: application/x-www-form-urlencoded";

}  // namespace httpclient

// Reads the reply in 1024-byte chunks until a read returns zero bytes. A failed read returns false
// at once, while a failed write keeps reading but fails the result. Success needs at least one
// byte, a 2xx status, and an unknown (negative) length or one equal to the bytes read; for
// example, a length of 5000 with 4096 bytes read returns false.
bool CHttpClient::ReadResponseToFile(HttpHandle request, CFileBuf* file) {
    uint32_t total = 0;
    bool wroteAll = true;
    for (;;) {
        uint32_t got = 0;
        if (!m_Transport->Read(request, m_ReadBuffer, 1024, &got)) return false;
        if (got == 0) break;
        total += got;
        if (!WriteToFile(file, m_ReadBuffer, got)) wroteAll = false;
    }
    const int32_t status = m_Transport->GetStatusCode(request);
    const int64_t length = m_Transport->GetContentLength(request);
    return wroteAll && total > 0 && status >= 200 && status <= 299 && (length < 0 || length == total);
}

// The session names the library by its version line.
HttpHandle CHttpClient::OpenAgentSession(bool async) {
    // Before the library is loaded there is no session, so both blocking transfers return false.
    if (!m_Loaded) return nullptr;
    CRefString agent;
    BuildVersionString(agent);
    return m_Transport->OpenSession(agent.c_str(), async);
}

bool CHttpClient::FetchUrlToFile(const char* url, CFileBuf* file, bool direct, CHttpSecurityInfo* security) {
    CRefString address(url ? url : "");
    // Unless direct, the address becomes the redirect script's address with the URL encoded into
    // it, so "a b" is sent as "…dest_url=a+b&handel=".
    if (!direct) BuildRedirectUrl(address, url ? url : "");
    HttpHandle session = OpenAgentSession(false);
    if (!session) return false;
    bool ok = false;
    if (HttpHandle request = m_Transport->OpenUrl(session, address.c_str(), this)) {
        // The security info is only cleared here; nothing in this method fills it.
        if (security) security->Reset();
        ok = ReadResponseToFile(request, file);
        // The request is closed before the session that opened it.
        m_Transport->Close(request);
    }
    m_Transport->Close(session);
    return ok;
}

bool CHttpClient::PostFormToFile(const char* host, int32_t port, bool secure, const char* path, const char* form,
                                 CFileBuf* file, CHttpSecurityInfo* security) {
    // A port of -1 picks the scheme's default: 443 when secure, 80 otherwise.
    if (port == -1) port = secure ? 443 : 80;
    HttpHandle session = OpenAgentSession(false);
    if (!session) return false;
    bool ok = false;
    HttpHandle connection = m_Transport->Connect(session, host, static_cast<uint16_t>(port), secure, this);
    // A failed connect leaves both handles null, so only the session is closed below.
    HttpHandle request = connection ? m_Transport->OpenRequest(connection, "POST", path, secure, this) : nullptr;
    // A null form is posted as an empty body of length 0.
    const char* body = form ? form : "";
    if (request &&
        m_Transport->SendRequest(request, httpclient::kFormHeader, body, static_cast<uint32_t>(std::strlen(body)))) {
        if (security) security->Reset();
        ok = ReadResponseToFile(request, file);
    }
    // Handles close in the reverse of the order they were opened.
    if (request) m_Transport->Close(request);
    if (connection) m_Transport->Close(connection);
    m_Transport->Close(session);
    return ok;
}

void CHttpClient::AppendFormField(CRefString& form, const char* name, const char* value) {
    // Before the library is loaded the form is left unchanged.
    if (!m_Loaded) return;
    // Both halves are encoded, so a "&", "=" or "+" in either cannot start another field.
    CRefString encodedName;
    CRefString encodedValue;
    EncodeText(encodedName, name ? name : "");
    EncodeText(encodedValue, value ? value : "");
    // The "&" goes only between fields: adding ("a b", "x&y") to an empty form gives "a+b=x%26y",
    // and then adding ("c", "1") gives "a+b=x%26y&c=1".
    if (!form.IsEmpty()) form += '&';
    form += encodedName;
    form += '=';
    form += encodedValue;
}

// Only a "%" followed by two hex digits, in either case, is decoded, and "+" stays "+". For
// example, "%41%2g" becomes "A%2g". A "%" at the end is copied as is, because the terminating zero
// fails the hex test before any later byte is read.
void CHttpClient::DecodeUrl(CRefString& out, const char* text) {
    std::string decoded;
    const char* p = text ? text : "";
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    while (*p) {
        if (p[0] == '%' && hex(p[1]) >= 0 && hex(p[2]) >= 0) {
            const char c = static_cast<char>(hex(p[1]) * 16 + hex(p[2]));
            // A decoded zero would cut the text short; it stays written as it was.
            if (c != 0) {
                decoded += c;
                p += 3;
                continue;
            }
        }
        decoded += *p++;
    }
    out.Set(decoded.c_str());
}

