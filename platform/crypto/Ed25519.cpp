// Ed25519 through libcrypto's one-shot digest-verify interface (the scheme hashes internally).
#include "platform/Signature.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/crypto/CryptoApi.h"

namespace platform {
namespace {

// libcrypto's table; when it cannot be bound, the reason is said once and every signature fails,
// as an unsigned file does: nothing from outside is taken unchecked.
const CryptoApi* crypto() {
    std::string why;
    const CryptoApi* api = cryptoApi(&why);
    if (!api) {
        static std::once_flag said;
        std::call_once(said, [&why] {
            std::fprintf(stderr, "Pelmo: signatures cannot be checked, so no update is taken: %s\n", why.c_str());
        });
    }
    return api;
}

}  // namespace

// No option would return at once without setting anything up; the error strings are loaded in
// memory only, and every later start of the library loads them too.
void startCrypto() {
    if (const CryptoApi* api = crypto()) (void)api->initCrypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
}

bool verifyEd25519(const uint8_t* publicKey, const void* data, size_t size, const uint8_t* signature) {
    if (!publicKey || !signature || (!data && size != 0)) return false;
    const CryptoApi* api = crypto();
    if (!api) return false;
    EVP_PKEY* key = api->newRawPublicKey(EVP_PKEY_ED25519, nullptr, publicKey, kEd25519KeyBytes);
    if (!key) return false;
    bool ok = false;
    if (EVP_MD_CTX* ctx = api->newDigestContext()) {
        static const uint8_t kNothing = 0;
        ok = api->digestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
             api->digestVerify(ctx, signature, kEd25519SignatureBytes,
                               size ? static_cast<const uint8_t*>(data) : &kNothing, size) == 1;
        api->freeDigestContext(ctx);
    }
    api->freeKey(key);
    return ok;
}

bool verifyEd25519File(const uint8_t* publicKey, BlockFile& file, const uint8_t* signature, const StopCheck& stop) {
    std::vector<uint8_t> message;
    return file.readAll(message, stop) && verifyEd25519(publicKey, message.data(), message.size(), signature);
}

bool parseHexKey(std::string_view text, uint8_t* out) {
    size_t digits = 0;
    for (const char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        else return false;
        if (digits >= kEd25519KeyBytes * 2) return false;
        if (digits % 2 == 0) out[digits / 2] = static_cast<uint8_t>(v << 4);
        else out[digits / 2] |= static_cast<uint8_t>(v);
        ++digits;
    }
    return digits == kEd25519KeyBytes * 2;
}

}  // namespace platform
