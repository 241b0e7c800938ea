// The address helpers shared by every web client.
#include "storefront/frontend/http/CWebClient.h"

#include <cstring>
#include <string>

#include "storefront/core/text/CLocalizedString.h"
#include "storefront/core/text/CStringTable.h"

namespace {

// This text is both the localized string's comment and the key that Translate looks up.
const char* const kRedirectComment = "ReDirect Url";
// The distributor's redirect script; a translation of this text points the library elsewhere.
const CLocalizedString g_redirectRoot("http://redirect.quenlow.example/cgi-bin/redirect.pl?", kRedirectComment);

// Only ASCII letters, digits and "_" pass, so "-", "." and "~" are escaped too.
bool KeptAsIs(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

void CWebClient::BuildRedirectUrl(CRefString& out, const char* url) {
    CRefString root = g_redirectRoot.Get();
    CStringTable::Instance().Translate(root, kRedirectComment);
    CRefString encoded;
    EncodeText(encoded, url ? url : "");
    // The "handel" field is always sent empty.
    out.Format("%sdest_url=%s&handel=%s", root.c_str(), encoded.c_str(), "");
}

// Each byte becomes at most three characters, which is the reason for the reserve. A null pointer
// gives an empty result. For example, the byte 0xE9 becomes "%E9", taking its high nibble (c >> 4)
// and then its low nibble (c & 15).
void CWebClient::EncodeBytes(CRefString& out, const uint8_t* bytes, uint32_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<size_t>(length) * 3);
    for (uint32_t i = 0; bytes && i < length; ++i) {
        const uint8_t c = bytes[i];
        if (KeptAsIs(c)) {
            text += static_cast<char>(c);
        } else if (c == ' ') {
            text += '+';
        } else {
            text += '%';
            text += kHex[c >> 4];
            text += kHex[c & 15];
        }
    }
    out.Set(text.c_str());
}

void CWebClient::EncodeText(CRefString& out, const char* text) {
    // A null text encodes as an empty string.
    EncodeBytes(out, reinterpret_cast<const uint8_t*>(text), text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}
