// Load filters that touch single pixels or the frame's bounds: hot spot, alpha, bias, crop, un-premultiply.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/blit/CPalette.h"
#include "storefront/graphics/Filters/FilterKinds.h"
#include "storefront/graphics/Filters/LoadFilter.h"

namespace {

// Frames handed to the filters have no row padding: width x height pixels from the block's start.
size_t PixelCount(const CFrameInterface& frame)
{
    return static_cast<size_t>(frame.GetWidth()) * frame.GetHeight();
}

// Takes the largest of the first three channels; the fourth byte is ignored.
uint8_t Brightest(const uint8_t* p) { return std::max({p[0], p[1], p[2]}); }

// Requires 32-bit pixels that are present and carry none of the kFlagMask bits.
bool IsPlain32(const CFrameInterface& frame)
{
    return frame.GetBitsPerPixel() == 32 && frame.GetPixels() != nullptr &&
           (frame.GetFormat() & PixelFormat::kFlagMask) == 0;
}

// One class serves several filter kinds and dispatches on m_kind. m_threshold is read only by
// AlphaThreshold and DarkToTransparent.
class SimpleFilter : public LoadFilter {
public:
    SimpleFilter(uint32_t kind, uint32_t threshold) : LoadFilter(kind), m_threshold(threshold) {}
    LoadFilter* Clone() const override
    {
        // Kind 3's threshold goes through the 0..1 scale and back, which keeps it.
        uint32_t threshold = m_kind == kFilterAlphaThreshold
                                 ? static_cast<uint32_t>(static_cast<float>(m_threshold) * (1.0f / 255.0f) * 255.0f)
                                 : m_threshold;
        auto* copy = new (std::nothrow) SimpleFilter(m_kind, threshold);
        if (copy != nullptr)
            copy->m_targetDepth = m_targetDepth;
        return copy;
    }
    bool Apply(CFrameInterface& frame, const Rect& rect) override;

private:
    bool CentreHotSpot(CFrameInterface& frame);
    bool AlphaThreshold(CFrameInterface& frame);
    bool BlackBias(CFrameInterface& frame);
    bool DarkToTransparent(CFrameInterface& frame);
    bool CropToOpaque(CFrameInterface& frame);
    bool Unpremultiply(CFrameInterface& frame);

    uint32_t m_threshold;
};

bool SimpleFilter::Apply(CFrameInterface& frame, const Rect&)
{
    // Kinds not listed here leave the frame unchanged and succeed.
    switch (m_kind) {
    case kFilterCentreHotSpot: return CentreHotSpot(frame);
    case kFilterAlphaThreshold: return AlphaThreshold(frame);
    case kFilterBlackBias: return BlackBias(frame);
    case kFilterDarkToTransparent: return DarkToTransparent(frame);
    case kFilterCropToOpaque: return CropToOpaque(frame);
    case kFilterUnpremultiply: return Unpremultiply(frame);
    default: return true;
    }
}

bool SimpleFilter::CentreHotSpot(CFrameInterface& frame)
{
    // Moves the position back by half the size, rounded down. An 11 x 6 frame at (0, 0) moves to
    // (-5, -3).
    if (CFrame* f = AsCFrame(frame))
        f->SetPosition(f->GetX() - static_cast<int32_t>(f->GetWidth() / 2),
                       f->GetY() - static_cast<int32_t>(f->GetHeight() / 2));
    return true;
}

bool SimpleFilter::AlphaThreshold(CFrameInterface& frame)
{
    if (!IsPlain32(frame))
        return false;
    uint8_t* p = frame.GetPixels();
    // Only alpha is cleared; colour bytes stay. With the default threshold of 5, alpha 0..4
    // becomes 0.
    for (size_t i = 0, n = PixelCount(frame); i < n; ++i, p += 4)
        if (p[3] < m_threshold)
            p[3] = 0;
    return true;
}

bool SimpleFilter::BlackBias(CFrameInterface& frame)
{
    uint32_t bits = frame.GetBitsPerPixel();
    // Flagged or pixel-less frames, and every failure below, leave the frame as it is and still
    // report success.
    if ((frame.GetFormat() & PixelFormat::kFlagMask) != 0 || frame.GetPixels() == nullptr)
        return true;
    size_t n = PixelCount(frame);
    if (GetTargetDepth() != 8) {
        if (bits == 24) {
            CFrame* f = AsCFrame(frame);
            if (f == nullptr || !RedrawAtDepth(*f, 32))
                return true;
            bits = 32;
        }
        if (bits != 32)
            return true;
        uint8_t* p = frame.GetPixels();
        // Pixels with alpha above 5 take their brightest channel as alpha. Blue 10, green 200, red
        // 30 at alpha 255 becomes alpha 200.
        for (size_t i = 0; i < n; ++i, p += 4)
            if (p[3] > 5)
                p[3] = Brightest(p);
        return true;
    }
    uint8_t* p = frame.GetPixels();
    if (bits == 8) {
        // Index 0 is never changed. Any other index whose palette colour has no channel of 40 or
        // more becomes 0. When the global palette is not a colour table, r, g and b stay 0, so
        // every non-zero index becomes 0.
        CPalette& global = GetGlobalPalette();
        for (size_t i = 0; i < n; ++i) {
            if (p[i] == 0)
                continue;
            uint32_t r = 0, g = 0, b = 0;
            if (global.table != nullptr && global.kind == CPalette::kColours)
                global.GetEntry(p[i], r, g, b);
            if (std::max({r, g, b}) < 40)
                p[i] = 0;
        }
    } else if (bits == 32 || bits == 24) {
        uint32_t step = bits / 8;
        for (size_t i = 0; i < n; ++i, p += step)
            if (Brightest(p) < 40)
                std::memset(p, 0, step);
    }
    return true;
}

bool SimpleFilter::DarkToTransparent(CFrameInterface& frame)
{
    if (!IsPlain32(frame))
        return false;
    uint8_t* p = frame.GetPixels();
    for (size_t i = 0, n = PixelCount(frame); i < n; ++i, p += 4)
        if (Brightest(p) < m_threshold)
            std::memset(p, 0, 4);
    return true;
}

bool SimpleFilter::CropToOpaque(CFrameInterface& frame)
{
    CFrame* f = AsCFrame(frame);
    if (f == nullptr)
        return true;
    int32_t x = f->GetX(), y = f->GetY();
    // The frame is measured at the origin, and the saved position plus the bounds' corner places
    // the result afterwards.
    f->SetPosition(0, 0);
    Rect bounds;
    f->GetOpaqueBounds(bounds);
    // A frame with no opaque pixels loses its pixels entirely, and the call still succeeds.
    if (bounds.IsEmpty()) {
        f->FreePixels();
        return true;
    }
    // Bounds covering the whole frame leave nothing to crop, so only the position is restored.
    if (bounds.x1 == 0 && bounds.y1 == 0 && bounds.x2 == static_cast<int32_t>(f->GetWidth()) &&
        bounds.y2 == static_cast<int32_t>(f->GetHeight())) {
        f->SetPosition(x, y);
        return true;
    }
    CFrame cropped;
    cropped.CopyFrom(*f, bounds);
    uint32_t bits = f->GetBitsPerPixel();
    size_t bytes = static_cast<size_t>(cropped.GetWidth()) * cropped.GetHeight() * (bits / 8);
    // cropped is a local that ends with this call, so its pixels are copied into a malloc'ed block
    // that the frame adopts. A zero-byte crop still allocates one byte.
    auto* pixels = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (pixels == nullptr || cropped.GetPixels() == nullptr) {
        std::free(pixels);
        f->SetPosition(x, y);
        return true;
    }
    std::memcpy(pixels, cropped.GetPixels(), bytes);
    f->AdoptPixels(pixels, cropped.GetWidth(), cropped.GetHeight(), bits);
    // Bounds starting at (3, 2) on a frame at (10, 10) give (13, 12), so the kept pixels stay
    // where they were drawn.
    f->SetPosition(x + bounds.x1, y + bounds.y1);
    return true;
}

bool SimpleFilter::Unpremultiply(CFrameInterface& frame)
{
    if (!IsPlain32(frame))
        return false;
    uint8_t* p = frame.GetPixels();
    for (size_t i = 0, n = PixelCount(frame); i < n; ++i, p += 4) {
        // Fully transparent and fully opaque pixels need no change.
        if (p[3] == 0 || p[3] == 255)
            continue;
        float a = p[3] / 255.0f;
        // Red, green, blue in turn: a channel that would overflow raises the divisor to itself.
        for (int c : {2, 1, 0})
            if (p[c] / a > 255.0f)
                a = p[c] / 255.0f;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(static_cast<int>(p[c] / a + 0.5f))));
    }
    return true;
}

}  // namespace

CFrame* AsCFrame(CFrameInterface& frame)
{
    // Returns null for any frame whose class information is not CFrame's.
    return frame.IsKindOf(CFrame::GetStaticClassInfo()) ? static_cast<CFrame*>(&frame) : nullptr;
}

// Blits the frame into a fresh frame of the new depth, then hands a malloc'ed copy of those pixels
// to the original. Every early return leaves the original untouched and returns false.
bool RedrawAtDepth(CFrame& frame, uint32_t bitsPerPixel)
{
    if (frame.GetPixels() == nullptr)
        return false;
    CFrame copy;
    copy.Create(frame.GetWidth(), frame.GetHeight(), bitsPerPixel);
    if (copy.GetPixels() == nullptr)
        return false;
    const PixelView from = frame.GetPixelView();
    const PixelView to = copy.GetPixelView();
    // Fails early when the registry has no blitter from the frame's pixel layout to the new one.
    if (NormalRegistry::Instance().SelectFor(&from, &to) == nullptr)
        return false;
    Rect sourceRect;
    frame.GetRect(sourceRect);
    Rect destRect{0, 0, static_cast<int32_t>(frame.GetWidth()), static_cast<int32_t>(frame.GetHeight())};
    if (!copy.Blit(&frame, sourceRect, destRect, &NormalRegistry::Instance()))
        return false;
    size_t bytes = static_cast<size_t>(copy.GetWidth()) * copy.GetHeight() * (bitsPerPixel / 8);
    auto* pixels = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (pixels == nullptr)
        return false;
    std::memcpy(pixels, copy.GetPixels(), bytes);
    // The position is saved before AdoptPixels and restored after it.
    int32_t x = frame.GetX(), y = frame.GetY();
    frame.AdoptPixels(pixels, copy.GetWidth(), copy.GetHeight(), bitsPerPixel);
    frame.SetPosition(x, y);
    return true;
}

LoadFilter* NewSimpleFilter(uint32_t kind)
{
    // 255 / 51 is 5 in integer division, the alpha threshold. Dark-to-transparent uses 15, and the
    // other kinds ignore their 0.
    uint32_t threshold = kind == kFilterAlphaThreshold ? 255 / 51 : (kind == kFilterDarkToTransparent ? 15 : 0);
    return new (std::nothrow) SimpleFilter(kind, threshold);
}
