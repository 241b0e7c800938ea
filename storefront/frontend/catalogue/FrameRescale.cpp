// Rescaling goes through a copy at the source's own size, which also expands run-length frames,
// and then through the scaled blit type into the result.
#include "storefront/frontend/catalogue/FrameRescale.h"

#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/ScaledRegistry.h"
#include "storefront/graphics/CFrame.h"

std::unique_ptr<CFrameInterface> RescaledFrameCopy(const CFrameInterface* source, int32_t width, int32_t height) {
    if (!source || width <= 0 || height <= 0 || source->GetWidth() == 0 || source->GetHeight() == 0) return nullptr;
    const uint32_t depth = GetDisplayBitDepth();
    CFrame plain;
    plain.Create(source->GetWidth(), source->GetHeight(), depth);
    Rect from;
    source->GetRect(from);
    Rect to{0, 0, static_cast<int32_t>(source->GetWidth()), static_cast<int32_t>(source->GetHeight())};
    plain.Blit(source, from, to, &NormalRegistry::Instance());

    auto result = std::make_unique<CFrame>();
    result->Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), depth);
    const Rect whole{0, 0, static_cast<int32_t>(source->GetWidth()), static_cast<int32_t>(source->GetHeight())};
    result->BlitConverted(&plain, whole, Rect{0, 0, width, height}, &ScaledRegistry::Instance());
    return result;
}
