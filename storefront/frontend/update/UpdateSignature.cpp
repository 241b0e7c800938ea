// The update key setting and the signature checks; nothing from outside is trusted without them.
#include "storefront/frontend/update/UpdateSignature.h"

#include <strings.h>

#include <cstring>

#include "platform/Signature.h"
#include "storefront/core/pack/ZipFormat.h"
#include "storefront/frontend/update/StagingFiles.h"

namespace updatesig {

namespace {

constexpr uint32_t kEndRecordBytes = 22;
constexpr uint32_t kEndSignature = 0x06054B50;

uint8_t g_testKey[platform::kEd25519KeyBytes];
bool g_testKeySet = false;

bool LoadKey(uint8_t* out) {
    if (g_testKeySet) {
        std::memcpy(out, g_testKey, sizeof g_testKey);
        return true;
    }
    std::vector<uint8_t> text;
    // The file holds 64 digits and perhaps a line end; anything long is not a key.
    if (!staging::ReadFile(kKeyFileName, text) || text.size() > 256) return false;
    return platform::parseHexKey(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), out);
}

}  // namespace

bool HasPublicKey() {
    uint8_t key[platform::kEd25519KeyBytes];
    return LoadKey(key);
}

void SetPublicKeyForTesting(const uint8_t* key) {
    g_testKeySet = key != nullptr;
    if (key) std::memcpy(g_testKey, key, sizeof g_testKey);
}

bool VerifyBytes(const uint8_t* data, size_t size, const std::vector<uint8_t>& signature) {
    if (signature.size() != kSignatureBytes) return false;
    uint8_t key[platform::kEd25519KeyBytes];
    if (!LoadKey(key)) return false;
    return platform::verifyEd25519(key, data, size, signature.data());
}

bool VerifyFile(const std::string& path) {
    // The signature first (64 bytes), then the file judged by its size before a byte of it is read,
    // read in blocks (never mapped: a file cut short under a mapping ends the process) and checked.
    std::vector<uint8_t> signature;
    if (!staging::ReadFile(path + kSignatureSuffix, signature, kSignatureBytes) || signature.size() != kSignatureBytes)
        return false;
    const bool pack = path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".dat") == 0;
    std::vector<uint8_t> data;
    if (!staging::ReadFile(path, data, pack ? staging::kMaxPackBytes : staging::kMaxFileBytes)) return false;
    return VerifyBytes(data.data(), data.size(), signature);
}

bool CopySignedFile(const std::string& from, const std::string& to) {
    std::vector<uint8_t> data;
    std::vector<uint8_t> signature;
    // Checked in memory: a file changed between a check and a copy would otherwise pass unchecked.
    return staging::ReadFile(from, data) && staging::ReadFile(from + kSignatureSuffix, signature) &&
           VerifyBytes(data.data(), data.size(), signature) && staging::WriteFile(to, data) &&
           staging::WriteFile(to + kSignatureSuffix, signature);
}

bool UnwrapBundle(const std::vector<uint8_t>& bundle, std::vector<uint8_t>& pack) {
    return UnwrapBundleFault(bundle, pack) == BundleFault::None;
}

namespace {

// A pack's end record with no comment ends the bytes: a plain pack, whole.
bool EndsAsAPlainPack(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kEndRecordBytes) return false;
    const size_t endAt = bytes.size() - kEndRecordBytes;
    return packfmt::Get32(&bytes[endAt]) == kEndSignature && packfmt::Get16(&bytes[endAt + 20]) == 0;
}

}  // namespace

BundleFault UnwrapBundleFault(const std::vector<uint8_t>& bundle, std::vector<uint8_t>& pack) {
    pack.clear();
    const bool sized = bundle.size() >= kEndRecordBytes + kSignatureBytes;
    const size_t signedBytes = sized ? bundle.size() - kSignatureBytes : 0;
    const size_t endAt = sized ? signedBytes - kEndRecordBytes : 0;
    if (!sized || packfmt::Get32(&bundle[endAt]) != kEndSignature ||
        packfmt::Get16(&bundle[endAt + 20]) != kSignatureBytes)
        return EndsAsAPlainPack(bundle) ? BundleFault::Unsigned : BundleFault::CutShort;
    const std::vector<uint8_t> signature(bundle.begin() + static_cast<std::ptrdiff_t>(signedBytes), bundle.end());
    if (!VerifyBytes(bundle.data(), signedBytes, signature)) return BundleFault::BadSignature;
    pack.assign(bundle.begin(), bundle.begin() + static_cast<std::ptrdiff_t>(signedBytes));
    packfmt::Put16(&pack[endAt + 20], 0);
    return BundleFault::None;
}

}  // namespace updatesig
