// The compressed-block reader on arbitrary bytes: a block comes back whole or not at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/core/files/CompressedBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* bytes = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(bytes, data, size);
    CFileBuf file;
    file.Attach(new CMemoryStream(bytes, static_cast<uint32_t>(size)), kFileRead);
    uint32_t out = 0;
    uint8_t* block = ReadCompressedBlock(*file.GetStream(), out);
    if (block) {
        volatile uint8_t sink = 0;
        for (uint32_t i = 0; i < out; ++i) sink = sink ^ block[i];  // every byte must be readable
        std::free(block);
    } else if (out != 0) {
        __builtin_trap();
    }
    return 0;
}
