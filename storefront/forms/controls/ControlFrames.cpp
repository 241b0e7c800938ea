// Rescaled frames go through a copy at the source's own size, which also expands run-length
// frames, and then through the scaled blit type into the result.
#include "storefront/forms/controls/ControlFrames.h"

#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/ScaledRegistry.h"
#include "storefront/graphics/CFrame.h"

std::unique_ptr<CFrameInterface> ScaledFrameCopy(const CFrameInterface* source, int32_t width, int32_t height) {
    if (!source || width <= 0 || height <= 0 || source->GetWidth() == 0 || source->GetHeight() == 0) return nullptr;
    const uint32_t depth = GetDisplayBitDepth();
    Rect whole{0, 0, static_cast<int32_t>(source->GetWidth()), static_cast<int32_t>(source->GetHeight())};
    CFrame plain;
    plain.Create(source->GetWidth(), source->GetHeight(), depth);
    Rect from;
    source->GetRect(from);
    plain.Blit(source, from, whole, &NormalRegistry::Instance());
    auto result = std::make_unique<CFrame>();
    result->Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), depth);
    result->BlitConverted(&plain, whole, Rect{0, 0, width, height}, &ScaledRegistry::Instance());
    return result;
}

CFrameInterface* FrameAtSize(CFrameInterface* source, int32_t width, int32_t height,
                             std::unique_ptr<CFrameInterface>& copy) {
    if (!source) return nullptr;
    if (static_cast<int32_t>(source->GetWidth()) == width && static_cast<int32_t>(source->GetHeight()) == height) {
        copy.reset();
        return source;
    }
    std::unique_ptr<CFrameInterface> scaled = ScaledFrameCopy(source, width, height);
    // A size of 0 leaves nothing to draw; the widget then shows the frame clipped to its rectangle.
    if (!scaled) {
        copy.reset();
        return source;
    }
    copy = std::move(scaled);
    return copy.get();
}
