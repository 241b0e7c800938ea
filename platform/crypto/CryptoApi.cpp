// Binding libcrypto's functions by name with dlopen and dlsym.
#include "platform/crypto/CryptoApi.h"

#include "platform/libs/SystemLibrary.h"

namespace platform {

// Tries the seven names in the order listed; `&&` stops at the first that fails to bind, with its
// reason in `why`, and the rest are not tried.
bool bindCryptoApi(const char* library, CryptoApi& api, std::string* why) {
    return bindSystemLibrary(library, api, why, [why](void* handle, CryptoApi& bound) {
        return bindSymbol(handle, "OPENSSL_init_crypto", bound.initCrypto, why) &&
               bindSymbol(handle, "EVP_PKEY_new_raw_public_key", bound.newRawPublicKey, why) &&
               bindSymbol(handle, "EVP_PKEY_free", bound.freeKey, why) &&
               bindSymbol(handle, "EVP_MD_CTX_new", bound.newDigestContext, why) &&
               bindSymbol(handle, "EVP_MD_CTX_free", bound.freeDigestContext, why) &&
               bindSymbol(handle, "EVP_DigestVerifyInit", bound.digestVerifyInit, why) &&
               bindSymbol(handle, "EVP_DigestVerify", bound.digestVerify, why);
    });
}

// Takes the table from bindOnce with a binder for kCryptoLibrary; the binder passes on the reason
// pointer bindOnce gives it rather than capturing the caller's `why`.
const CryptoApi* cryptoApi(std::string* why) {
    return bindOnce<CryptoApi>(why, [](CryptoApi& api, std::string* reason) {
        return bindCryptoApi(kCryptoLibrary, api, reason);
    });
}

}  // namespace platform
