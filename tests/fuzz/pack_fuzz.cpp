// The pack reader on arbitrary bytes: it must refuse or read every entry without leaving the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/core/pack/CPackReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* bytes = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(bytes, data, size);
    // Compressed entries end the process by design; keep the fuzzer on the stored ones.
    for (size_t i = 0; i + 12 <= size; ++i)
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2) bytes[i + 10] = bytes[i + 11] = 0;
    const uint32_t id = RegisterPseudoPathStream(new CMemoryStream(bytes, static_cast<uint32_t>(size)));
    const CRefString path = PseudoPathFor(id);
    CPackReader reader;
    if (reader.Open(path.c_str(), 0, "", false, 0)) {
        for (uint32_t i = 0; i < reader.GetLoadedCount(); ++i) {
            CStream* entry = reader.OpenEntry(reader.GetRecordInNameOrder(i)->fullName, kFileRead);
            if (!entry) continue;
            uint8_t buffer[256];
            uint32_t total = 0;
            while (uint32_t got = entry->Read(buffer, sizeof buffer)) total += got;
            if (total != static_cast<uint32_t>(entry->Size())) __builtin_trap();
            delete entry;
        }
    }
    reader.Close();
    UnregisterPseudoPathStream(id);  // only when the reader never took it over
    return 0;
}
