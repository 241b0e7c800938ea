// The library's TGA reader on arbitrary bytes: refuse or read, never leave the data or the frame.
#include <cstddef>
#include <cstdint>

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/GraphicsFatal.h"
#include "storefront/graphics/ImageFormats/TgaCodec.h"

namespace {
void IgnoreFatal(const char*, const char*, int) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetGraphicsFatalHook(IgnoreFatal);
    // Frame depths rotate with the first byte, so every row converter meets damaged input.
    static const uint32_t kDepths[4] = {8, 16, 24, 32};
    CFrame frame;
    uint32_t depth = kDepths[size != 0 ? data[0] % 4 : 0];
    if (LoadTgaIntoFrame(frame, data, size, "fuzz", nullptr, depth)) {
        TgaHeader header;
        if (!ParseTgaHeader(data, size, header) || frame.GetWidth() != header.width ||
            frame.GetHeight() != header.height)
            __builtin_trap();
    }
    return 0;
}
