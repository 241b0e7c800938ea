// Checks of the packs that arrive from outside (a downloaded bundle, the patch packs inside it, the
// packs other games left in the shared folders), made on their bytes before the pack reader sees
// them: the reader keeps the rules of the library's own data, where a compressed entry or a damaged
// directory stops the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace downloadedpack {

// The most an update may store on the player's disk: the files inside the patch packs it holds
// (the library and the packs' files), each counted once. An update carries new packs and perhaps
// the library, a few megabytes in practice.
constexpr uint64_t kMaxUnpackedBytes = 128ull << 20;
// The most a bundle may weigh, as fetched: what it stores, and the patch packs' own records and the
// signatures around it. A download announced as larger is refused before it is fetched.
constexpr uint64_t kMaxBundleBytes = kMaxUnpackedBytes + (1ull << 20);

// Walks the central directory of a stored pack held in memory (the end record in its last 22
// bytes, no zip64 records) and checks that every entry is stored, not compressed, that its data
// lies before the directory and that no two entries share bytes. Adds the entries' sizes to
// `unpacked`. False, with the reason in `why`, when a rule fails or `unpacked` passes `limit`.
bool Check(const std::vector<uint8_t>& pack, uint64_t& unpacked, std::string& why,
           uint64_t limit = kMaxUnpackedBytes);

}  // namespace downloadedpack
