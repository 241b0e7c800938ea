// Checks of update files against the distributor's Ed25519 key. The key is the setting the binding
// reads too: the library folder's "UpdateKey.txt" (64 hexadecimal digits).
//
// A signed file travels with "<name>.sig" (64 bytes). A signed update bundle is a stored-zip pack
// whose end record carries a 64-byte comment: the signature over every byte before the comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace updatesig {

constexpr const char* kKeyFileName = "UpdateKey.txt";
constexpr const char* kSignatureSuffix = ".sig";
constexpr uint32_t kSignatureBytes = 64;

// Tests sign with a key of their own; null goes back to the key file.
void SetPublicKeyForTesting(const uint8_t* key);
// True when a key is there to check updates against.
bool HasPublicKey();

// False when no key can be read or the signature does not hold.
bool VerifyBytes(const uint8_t* data, size_t size, const std::vector<uint8_t>& signature);
// The file and its "<path>.sig" beside it.
bool VerifyFile(const std::string& path);
// Copies a file and its "<from>.sig" to `to` and "<to>.sig" when the signature holds for the very
// bytes copied; the signature is written last, so a copy cut short never carries one that holds.
bool CopySignedFile(const std::string& from, const std::string& to);

// Splits a signed bundle into the pack it carries; false when the bytes are no signed bundle or the
// signature does not hold. `pack` then holds the bundle without its comment (an ordinary pack).
bool UnwrapBundle(const std::vector<uint8_t>& bundle, std::vector<uint8_t>& pack);

// Why bytes are no signed bundle, as UnwrapBundle judged them.
enum class BundleFault {
    None,
    // No pack's end record where the bundle's or a plain pack's ends: bytes missing at the end (a
    // transfer cut short) or no pack at all.
    CutShort,
    // A whole pack with no signature after it.
    Unsigned,
    // A signature that does not hold for the bytes (another key's, or bytes changed).
    BadSignature,
};
BundleFault UnwrapBundleFault(const std::vector<uint8_t>& bundle, std::vector<uint8_t>& pack);

}  // namespace updatesig
