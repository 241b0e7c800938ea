// Ed25519 signatures over files from outside (library updates), checked with OpenSSL's libcrypto,
// and the hexadecimal form in which the public key is kept as a setting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

constexpr size_t kEd25519KeyBytes = 32;
constexpr size_t kEd25519SignatureBytes = 64;

// True when `signature` (64 bytes) was made over the bytes by the holder of `publicKey` (32 bytes).
bool verifyEd25519(const uint8_t* publicKey, const void* data, size_t size, const uint8_t* signature);

// 64 hexadecimal digits (either case; blanks and line ends anywhere are skipped) into 32 bytes.
// False for any other character or another number of digits; `out` is then undefined.
bool parseHexKey(std::string_view text, uint8_t* out);

}  // namespace platform
