// The JPEG glue on arbitrary bytes: a picture of the announced size or nothing, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "storefront/graphics/ImageFormats/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedJpeg out = DecodeJpegMemory(data, size);
    if (out.pixels != nullptr) {
        // Touch the last byte: the block must hold width x height x 3 bytes.
        volatile uint8_t last = out.pixels[static_cast<size_t>(out.width) * out.height * 3 - 1];
        (void)last;
    } else if (out.width != 0 || out.height != 0) {
        __builtin_trap();
    }
    std::free(out.pixels);
    return 0;
}
