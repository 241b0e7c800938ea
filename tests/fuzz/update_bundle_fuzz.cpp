// Downloaded update data on arbitrary bytes: the signed-bundle envelope must refuse without reading
// outside the data, a pack the downloaded-pack check passes must never reach the reader's fatal
// paths, and the pack reading that follows must read or refuse every entry (compressed, cut short,
// bad CRC) and merge and rewrite what it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storefront/frontend/update/DownloadedPack.h"
#include "storefront/frontend/update/PackRebuild.h"
#include "storefront/frontend/update/UpdateSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const bool keySet = [] {
        uint8_t key[32];
        for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i * 11 + 3);
        updatesig::SetPublicKeyForTesting(key);
        return true;
    }();
    (void)keySet;
    const std::vector<uint8_t> bundle(data, data + size);
    std::vector<uint8_t> pack;
    if (updatesig::UnwrapBundle(bundle, pack) && pack.size() + 64 != bundle.size()) __builtin_trap();

    // A pack that passes the check of downloaded packs reaches the reader as it is: the check must
    // keep every such pack off the reader's fatal paths, and its count must hold.
    uint64_t unpacked = 0;
    std::string why;
    const bool checked = downloadedpack::Check(bundle, unpacked, why);
    if (checked && unpacked > downloadedpack::kMaxUnpackedBytes) __builtin_trap();
    std::vector<uint8_t> bytes(data, data + size);
    // The pack reader ends the process on compressed entries by design; a pack the check refused
    // has its compression marks cleared, so the fuzzer still reads the stored ones.
    for (size_t i = 0; !checked && i + 12 <= size; ++i)
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2) bytes[i + 10] = bytes[i + 11] = 0;
    std::vector<RebuiltEntry> entries;
    if (ParsePackEntries(bytes, entries)) {
        std::vector<RebuiltEntry> patch = entries;
        RebuiltEntry library;
        MergePackEntries(entries, std::move(patch), &library);
        std::vector<uint8_t> rebuilt;
        (void)BuildStoredPack(entries, rebuilt);
    }
    return 0;
}
