// Ed25519 checks through libcrypto, bound at the first check: a signature holds for its own bytes
// and key alone, and checks whose libcrypto binds say nothing on standard error (the reason is
// said only when it cannot be bound).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Signature.h"

namespace {

std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The first two vectors of RFC 8032 (7.1): an empty message and a one-byte one.
struct Vector {
    const char* key;
    const char* message;
    const char* signature;
};
const Vector kVectors[] = {
    {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
};

}  // namespace

// Each case runs in a process of its own (tests/platform/CMakeLists.txt): its first check is the
// process's first, the one that binds libcrypto and would say why it could not.
TEST(Signatures, HoldForTheirOwnBytesAndKeyAloneAndSayNothingWhenLibcryptoBinds) {
    ::testing::internal::CaptureStderr();
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.key);
        const std::vector<uint8_t> key = fromHex(v.key);
        const std::vector<uint8_t> message = fromHex(v.message);
        const std::vector<uint8_t> signature = fromHex(v.signature);
        ASSERT_EQ(key.size(), platform::kEd25519KeyBytes);
        ASSERT_EQ(signature.size(), platform::kEd25519SignatureBytes);
        EXPECT_TRUE(platform::verifyEd25519(key.data(), message.data(), message.size(), signature.data()));
        // A bit changed anywhere: in the signature, the key, the message (or a byte more of it).
        std::vector<uint8_t> otherSignature = signature;
        otherSignature[40] ^= 0x01;
        EXPECT_FALSE(platform::verifyEd25519(key.data(), message.data(), message.size(), otherSignature.data()));
        std::vector<uint8_t> otherKey = key;
        otherKey[3] ^= 0x10;
        EXPECT_FALSE(platform::verifyEd25519(otherKey.data(), message.data(), message.size(), signature.data()));
        std::vector<uint8_t> longer = message;
        longer.push_back(0);
        EXPECT_FALSE(platform::verifyEd25519(key.data(), longer.data(), longer.size(), signature.data()));
        if (!message.empty()) {
            std::vector<uint8_t> otherMessage = message;
            otherMessage[0] ^= 0x80;
            EXPECT_FALSE(
                platform::verifyEd25519(key.data(), otherMessage.data(), otherMessage.size(), signature.data()));
        }
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}
