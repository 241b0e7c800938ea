// Ed25519 signatures over files from outside (library updates), checked with OpenSSL's libcrypto,
// and the hexadecimal form in which the public key is kept as a setting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files/BlockRead.h"

namespace platform {

constexpr size_t kEd25519KeyBytes = 32;
constexpr size_t kEd25519SignatureBytes = 64;

// True when `signature` (64 bytes) was made over the bytes by the holder of `publicKey` (32 bytes).
bool verifyEd25519(const uint8_t* publicKey, const void* data, size_t size, const uint8_t* signature);

// The most a signed file from outside (a library, a pack) may hold: Ed25519 checks the message
// in one piece, so the whole file is in memory while it is checked, and this bounds that memory.
constexpr uint64_t kMaxSignedFileBytes = uint64_t{128} << 20;

// The same check over a file opened with its limit judged (BlockFile::open): the file is read in
// blocks into one buffer (the signature format signs the whole message, so no hash of it stands
// in), `stop` asked between blocks, and a file cut or grown meanwhile fails as unsigned does.
// False with `file.failure()` telling a read that failed from a signature that did not hold
// (failure None).
bool verifyEd25519File(const uint8_t* publicKey, BlockFile& file, const uint8_t* signature,
                       const StopCheck& stop = {});

// Sets up libcrypto's process-wide state on the calling thread (at once when already set up). Its
// clean-up at exit is registered then, so whatever this process registers to run at exit after the
// call runs before libcrypto frees its state: a worker that starts the web client (whose TLS starts
// libcrypto) can be waited for at exit before that state goes.
void startCrypto();

// 64 hexadecimal digits (either case; blanks and line ends anywhere are skipped) into 32 bytes.
// False for any other character or another number of digits; `out` is then undefined.
bool parseHexKey(std::string_view text, uint8_t* out);

}  // namespace platform
