// The update key file and signature files on arbitrary bytes: the first byte tells how many of the
// rest form "UpdateKey.txt", the remainder is "<file>.sig". Both readers of the key (the library's
// staging checks and the binding's installation check) read it from the file, and every check of
// a signed file (verify, signed copy) must refuse or accept without reading outside the data, the
// same way in both; a signed copy carries exactly the bytes it checked.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/BindingState.h"
#include "lib/UpdateInstall.h"
#include "platform/Signature.h"
#include "storefront/frontend/update/StagingFiles.h"
#include "storefront/frontend/update/UpdateSignature.h"
#include "tests/fuzz/FuzzGuards.h"

namespace {

const std::vector<uint8_t> kPayload = {'s', 'i', 'g', 'n', 'e', 'd', ' ', 'd', 'a', 't', 'a', '\n'};

void InScratchFolder() {
    static const bool done = [] {
        const std::string folder = fuzzguard::EnterScratchFolder("update_key_fuzz");
        ombinding::state().libraryFolder = std::string(folder) + "/";
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzguard::AbortOnMessageBox();
    InScratchFolder();
    updatesig::SetPublicKeyForTesting(nullptr);
    ombinding::setUpdatePublicKey(nullptr);
    const size_t keyBytes = data[0] < size - 1 ? data[0] : size - 1;
    const uint8_t* key = data + 1;
    const uint8_t* signature = key + keyBytes;
    const size_t signatureBytes = size - 1 - keyBytes;
    if (!staging::WriteFile("UpdateKey.txt", key, keyBytes) || !staging::WriteFile("file", kPayload) ||
        !staging::WriteFile("file.sig", signature, signatureBytes))
        std::abort();
    staging::DeleteFile("copy");
    staging::DeleteFile("copy.sig");

    uint8_t parsed[32];
    (void)platform::parseHexKey(std::string_view(reinterpret_cast<const char*>(key), keyBytes), parsed);
    const std::vector<uint8_t> sig(signature, signature + signatureBytes);
    const bool library = updatesig::VerifyFile("file");
    const bool binding = ombinding::verifyUpdateSignature(kPayload, sig);
    if (library != binding) __builtin_trap();
    const bool copied = updatesig::CopySignedFile("file", "copy");
    if (copied != library) __builtin_trap();
    if (copied) {
        std::vector<uint8_t> bytes, copiedSig;
        if (!staging::ReadFile("copy", bytes) || bytes != kPayload || !staging::ReadFile("copy.sig", copiedSig) ||
            copiedSig != sig)
            __builtin_trap();
    }
    return 0;
}
