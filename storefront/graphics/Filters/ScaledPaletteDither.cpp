// The scaled 8-bit blit's dither to the palette, and its hand-over to the blitters at start-up.
#include "storefront/graphics/Filters/ScaledPaletteDither.h"

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/CPalette.h"
#include "storefront/blit/Rows565.h"
#include "storefront/blit/ScaledRegistry.h"
#include "storefront/graphics/Filters/ColourQuantiser.h"

bool DitherRgb565ToPalette(const uint16_t* rgb565, uint32_t width, uint32_t height, uint8_t* indices)
{
    if (rgb565 == nullptr || indices == nullptr)
        return false;
    if (width == 0 || height == 0)
        return true;
    // Towards the current palette: its colours carry the error and its entries are searched.
    CPalette& global = GetGlobalPalette();
    ErrorDiffusionDither dither(width, 0.5f, &global, &global);
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        uint8_t c[3];
        Rows565::Expand565To24Plain(c, reinterpret_cast<const uint8_t*>(rgb565 + i), 1);
        indices[i] = static_cast<uint8_t>(dither.PickIndex(c[2] / 255.0f, c[1] / 255.0f, c[0] / 255.0f));
    }
    return true;
}

namespace {

// The blitters cannot call the graphics layer, so the dither is handed to them when the library loads.
const bool s_handedToTheBlitters = [] {
    SetScaledPaletteDither(&DitherRgb565ToPalette);
    return true;
}();

} // namespace
