// Library frames at the size a control wants, rescaled by the graphics layer when it differs.
#include "storefront/forms/controls/ControlFrames.h"

#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"
#include "storefront/graphics/Proxy/PreparedScales.h"

CFrameInterface* FrameAtSize(CFrameInterface* source, int32_t width, int32_t height,
                             std::unique_ptr<CFrameInterface>& copy) {
    if (!source) return nullptr;
    if (static_cast<int32_t>(source->GetWidth()) == width && static_cast<int32_t>(source->GetHeight()) == height) {
        copy.reset();
        return source;
    }
    std::unique_ptr<CFrameInterface> scaled;
    if (width > 0 && height > 0) {
        // A copy made ahead (the catalogue's first visit prepares its front page's) is the one
        // ScaleFrame would make now.
        const uint32_t w = static_cast<uint32_t>(width);
        const uint32_t h = static_cast<uint32_t>(height);
        scaled = TakePreparedScaledCopy(source, w, h);
        if (!scaled) scaled.reset(ScaleFrame(source, w, h));
    }
    // A size of 0 leaves nothing to draw; the widget then shows the frame clipped to its rectangle.
    if (!scaled) {
        copy.reset();
        return source;
    }
    copy = std::move(scaled);
    return copy.get();
}
