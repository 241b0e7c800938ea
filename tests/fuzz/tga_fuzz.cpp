// The TGA reader on arbitrary bytes: it must refuse or read without ever leaving the data.
#include <cstddef>
#include <cstdint>

#include "engine/scene/Image.h"
#include "tests/fuzz/FuzzGuards.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzguard::QuietStandardOutput();
    TgaImage image;
    if (readTga(data, size, "fuzz", image) && image.block) {
        // What was read must be consistent with the size it announced.
        const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
        if (image.bitDepth == 32 && image.block->pixels.size() != count) __builtin_trap();
        if (image.bitDepth == 8 && (image.block->pixels.size() != 256 || image.block->indices.size() != count))
            __builtin_trap();
    }
    return 0;
}
