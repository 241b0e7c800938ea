// The few libcrypto functions the signature checks use, bound by name at the first check, so the
// game's start-up never maps libcrypto (one of the largest objects it would load before its first
// frame) and nothing waits for it until a signature is checked, off the frames.
#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <string>

namespace platform {

// libcrypto's headers are used for their types alone: every call goes through this table.
struct CryptoApi {
    decltype(&::OPENSSL_init_crypto) initCrypto;
    decltype(&::EVP_PKEY_new_raw_public_key) newRawPublicKey;
    decltype(&::EVP_PKEY_free) freeKey;
    decltype(&::EVP_MD_CTX_new) newDigestContext;
    decltype(&::EVP_MD_CTX_free) freeDigestContext;
    decltype(&::EVP_DigestVerifyInit) digestVerifyInit;
    decltype(&::EVP_DigestVerify) digestVerify;
};

// The soname of the libcrypto the build's headers are for (OpenSSL 3).
inline constexpr const char* kCryptoLibrary = "libcrypto.so.3";

// Fills `api` from `library`; false with the reason in `why`.
bool bindCryptoApi(const char* library, CryptoApi& api, std::string* why);

// The process's table, bound at the first call; null (with the reason in `why`) when libcrypto
// cannot be bound, and then every signature is taken as not holding.
const CryptoApi* cryptoApi(std::string* why = nullptr);

}  // namespace platform
