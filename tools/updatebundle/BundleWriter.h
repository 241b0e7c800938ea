// Authoring signed update files: Ed25519 signatures from a 32-byte seed, stored packs with fixed
// times, and the signed bundle layout (the signature as the end record's 64-byte comment).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storefront/frontend/update/PackRebuild.h"

namespace updatebundle {

using Seed = std::array<uint8_t, 32>;
using Bytes = std::vector<uint8_t>;

// The key the tests sign with, and a second one that nobody trusts.
Seed TestSeed();
Seed StrangerSeed();

Bytes Sign(const Seed& seed, const Bytes& data);
std::string PublicKeyHex(const Seed& seed);
void PublicKey(const Seed& seed, uint8_t* out32);

// A file of a pack with the fixed time 2026-01-01 12:00 (the same bytes in every time zone).
RebuiltEntry Entry(const std::string& name, const std::string& text);
RebuiltEntry Entry(const std::string& name, const Bytes& data);
Bytes Pack(const std::vector<RebuiltEntry>& entries);
// The version record the packs carry, in the object text form.
std::string VersionText(int32_t number, const char* info);

// The pack with the signature over it appended as the end record's comment.
Bytes SignBundle(const Seed& seed, const Bytes& pack);

// The pack the library rebuilds from `old` and `patch` (see UnpackRedFile).
Bytes ExpectedRebuild(const std::vector<RebuiltEntry>& old, const std::vector<RebuiltEntry>& patch);

bool WriteBytes(const std::string& path, const Bytes& bytes);

}  // namespace updatebundle
