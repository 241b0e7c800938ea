// Address helpers: byte encoding, form fields, redirect links and decoding.
#include <gtest/gtest.h>

#include <string>

#include "storefront/frontend/http/CHttpClient.h"

namespace {

// Checks the client's address helpers against known answers, with no transport behind the client.
// EncodeText turns a blank into '+' and any other byte outside letters, digits and underscore into
// an uppercase %XX. EncodeBytes escapes a buffer of a given length. DecodeUrl turns complete
// escapes back into bytes but keeps a broken escape, a half escape and %00 as written.
// BuildRedirectUrl puts an encoded address into a fixed link.
TEST(WebEncoding, EncodeTextKeepsLettersDigitsAndUnderscore) {
    CHttpClient client(nullptr);
    const struct {
        const char* name;
        std::string text;
        const char* encoded;
    } cases[] = {
        {"blank and slash", "a b_c/", "a+b_c%2F"},
        {"high byte", "\xE9", "%E9"},
        {"separators", "&=+%?#", "%26%3D%2B%25%3F%23"},
        {"dot and dash", "a.b-c~", "a%2Eb%2Dc%7E"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        CRefString out;
        client.EncodeText(out, c.text.c_str());
        EXPECT_STREQ(out.c_str(), c.encoded) << c.name;
    }
    // The length, not a terminator, bounds the input, so the leading zero is written as %00 and
    // does not end it.
    const uint8_t bytes[] = {0, 'A', 0xFF};
    CRefString out;
    client.EncodeBytes(out, bytes, 3);
    EXPECT_STREQ(out.c_str(), "%00A%FF");
}

TEST(WebEncoding, DecodeUrlUndoesPercentForms) {
    CHttpClient client(nullptr);
    const struct {
        const char* name;
        const char* text;
        const char* decoded;
    } cases[] = {
        {"plain", "abc", "abc"},
        {"escapes", "a%2Fb%e9", "a/b\xE9"},
        {"bad escape", "100%", "100%"},
        {"half escape", "%4", "%4"},
        {"zero stays written", "a%00b", "a%00b"},
    };
    for (const auto& c : cases) {
        CRefString out;
        client.DecodeUrl(out, c.text);
        EXPECT_STREQ(out.c_str(), c.decoded) << c.name;
    }
}

TEST(WebEncoding, RedirectLinkCarriesTheEncodedAddress) {
    CHttpClient client(nullptr);
    CRefString out;
    // As in EncodeText, the blank becomes '+' and ':', '/' and '.' are escaped; the link's last
    // field stays empty.
    client.BuildRedirectUrl(out, "http://a.example/x y");
    EXPECT_STREQ(out.c_str(),
                 "http://redirect.quenlow.example/cgi-bin/redirect.pl?dest_url=http%3A%2F%2Fa%2Eexample%2Fx+y&handel=");
}

}  // namespace
