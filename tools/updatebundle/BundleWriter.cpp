// Signing and pack authoring for the update test data.
#include "tools/updatebundle/BundleWriter.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>

#include "storefront/core/pack/ZipFormat.h"

namespace updatebundle {

namespace {

// Packed in the DOS form that pack entries carry: years since 1980 from bit 9, then the month from
// bit 5 and the day in the low bits. The time keeps only the hour, from bit 11, so minutes and
// seconds are zero.
constexpr uint16_t kDosDate = ((2026 - 1980) << 9) | (1 << 5) | 1;
constexpr uint16_t kDosTime = 12 << 11;

// Ed25519 takes the 32-byte seed as its raw private key. The caller frees the key, and a null
// return makes Sign and PublicKey fail.
EVP_PKEY* KeyOf(const Seed& seed) {
    return EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size());
}

}  // namespace

// Each byte comes from its index alone, so every run yields the same key and the same signatures.
Seed TestSeed() {
    Seed seed{};
    for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(0x5A ^ (i * 7));
    return seed;
}

Seed StrangerSeed() {
    Seed seed{};
    for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(0xC3 + i * 13);
    return seed;
}

// Ed25519 signs the whole message in one pass, which is why no digest is given to the init. The
// length goes in as the buffer's size. Any failure answers an empty vector.
Bytes Sign(const Seed& seed, const Bytes& data) {
    Bytes signature(64);
    size_t length = signature.size();
    EVP_PKEY* key = KeyOf(seed);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = key && ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
                    EVP_DigestSign(ctx, signature.data(), &length, data.data(), data.size()) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok) signature.clear();
    return signature;
}

void PublicKey(const Seed& seed, uint8_t* out32) {
    EVP_PKEY* key = KeyOf(seed);
    size_t length = 32;
    // On failure all 32 bytes are zeroed, so out32 never keeps earlier contents.
    if (!key || EVP_PKEY_get_raw_public_key(key, out32, &length) != 1) std::fill(out32, out32 + 32, 0);
    EVP_PKEY_free(key);
}

std::string PublicKeyHex(const Seed& seed) {
    uint8_t key[32];
    PublicKey(seed, key);
    std::string hex;
    // Room for two hex digits plus the terminator snprintf writes; the result is 64 lowercase
    // characters.
    char digits[3];
    for (uint8_t b : key) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

RebuiltEntry Entry(const std::string& name, const Bytes& data) {
    RebuiltEntry entry;
    entry.name = name;
    // Fixed times keep the packs byte-identical across runs and machines.
    entry.dosDate = kDosDate;
    entry.dosTime = kDosTime;
    entry.data = data;
    return entry;
}

RebuiltEntry Entry(const std::string& name, const std::string& text) { return Entry(name, Bytes(text.begin(), text.end())); }

Bytes Pack(const std::vector<RebuiltEntry>& entries) {
    Bytes bytes;
    BuildStoredPack(entries, bytes);
    return bytes;
}

std::string VersionText(int32_t number, const char* info) {
    return "CAssetVersionInfo\r\n{\r\n\tVersion Number=" + std::to_string(number) + "\r\n\tInfo String=" + info +
           "\r\n}\r\n";
}

Bytes SignBundle(const Seed& seed, const Bytes& pack) {
    Bytes bundle = pack;
    // 22 bytes is the smallest end record, so a shorter pack comes back unchanged and unsigned.
    // The last two bytes are taken as the end record's comment length and set to 64 before
    // signing, so the signature also covers that length.
    if (bundle.size() < 22) return bundle;
    packfmt::Put16(&bundle[bundle.size() - 2], 64);
    const Bytes signature = Sign(seed, bundle);
    bundle.insert(bundle.end(), signature.begin(), signature.end());
    return bundle;
}

Bytes ExpectedRebuild(const std::vector<RebuiltEntry>& old, const std::vector<RebuiltEntry>& patch) {
    std::vector<RebuiltEntry> merged = old;
    // Patch entries are merged over a copy of old, then packed like any other pack.
    MergePackEntries(merged, std::vector<RebuiltEntry>(patch), nullptr);
    return Pack(merged);
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector's data() may be null, which fwrite must not be handed even for no bytes.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace updatebundle
