// Load filter kind 11: converts plain or run-length frames to the target depth, optionally dithered.
#include <cmath>
#include <cstring>
#include <new>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/blit/Rows565.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/blit/CPalette.h"
#include "storefront/graphics/Filters/ColourQuantiser.h"
#include "storefront/graphics/Filters/Dither565.h"
#include "storefront/graphics/Filters/FilterKinds.h"
#include "storefront/graphics/Filters/LoadFilter.h"

namespace {

// Converts one stored value (3 or 4 bytes, blue first) into out; answers the bytes written.
using ValueConverter = uint32_t (*)(const uint8_t* in, uint8_t* out);

// Reverses the stored blue-first bytes into red, green, blue order for the default palette's
// nearest-entry search; the entry is written as one byte.
uint32_t ToIndex(const uint8_t* in, uint8_t* out)
{
    out[0] = static_cast<uint8_t>(GetDefaultPalette().FindNearest(in[2], in[1], in[0], 1, 255));
    return 1;
}

uint32_t To565(const uint8_t* in, uint8_t* out)
{
    // PackRgb565 takes red first, so the bytes are reversed here; the 16-bit value is copied
    // byte-wise because out need not be aligned.
    uint16_t v = static_cast<uint16_t>(PackRgb565(in[2], in[1], in[0]));
    std::memcpy(out, &v, 2);
    return 2;
}

// A 32-bit value loses its fourth byte; a 24-bit value comes out unchanged, still blue first.
uint32_t To24(const uint8_t* in, uint8_t* out)
{
    uint8_t c[3] = {in[0], in[1], in[2]};
    std::memcpy(out, c, 3);
    return 3;
}

// Only the value's fourth byte is kept.
uint32_t ToAlpha(const uint8_t* in, uint8_t* out)
{
    out[0] = in[3];
    return 1;
}

// Rewrites a coded plane in place from inBytes-wide values; values only shrink, so writing never
// overtakes reading. An alpha plane keeps its values' alpha bytes alone, without codes.
void RewritePlane(uint8_t* plane, uint32_t* rows, uint32_t width, uint32_t height, uint32_t inBytes, bool alphaOnly,
                  ValueConverter convert)
{
    if (plane == nullptr || rows == nullptr)
        return;
    // The plane's first four bytes hold its end offset, header included: output starts at 4, and
    // the final offset is stored back the same way.
    uint32_t size;
    std::memcpy(&size, plane, 4);
    size_t out = 4;
    for (uint32_t y = 0; y < height; ++y) {
        // Each row's old start is read before the row is given its new one.
        size_t in = rows[y];
        rows[y] = static_cast<uint32_t>(out);
        uint32_t x = 0;
        while (x < width && in < size) {
            uint8_t code = plane[in++];
            if (!alphaOnly)
                plane[out++] = code;
            // Codes 129 to 255 skip code - 128 pixels and carry no value; 128 ends the row early.
            if (code >= 128) {
                if (code == 128)
                    break;
                x += code - 128;
                continue;
            }
            // Codes 64 to 127 carry code - 64 values, one per pixel; codes 1 to 63 carry one value
            // that covers code pixels. For example, 70 reads six values and 5 reads one, and both
            // move x on six and five. Code 0 ends the row.
            uint32_t run = code >= 64 ? code - 64 : code;
            uint32_t values = code >= 64 ? run : 1;
            if (run == 0)
                break;
            // A value that would run past the plane's end offset is not read.
            for (uint32_t i = 0; i < values && in + inBytes <= size; ++i) {
                uint8_t value[4] = {};
                std::memcpy(value, plane + in, inBytes);
                in += inBytes;
                // Each converter writes no more bytes than it reads, so out never passes in.
                out += convert(value, plane + out);
            }
            x += run;
        }
    }
    // The shrunk plane's end offset replaces the old one.
    uint32_t total = static_cast<uint32_t>(out);
    std::memcpy(plane, &total, 4);
}

class DepthFilter : public LoadFilter {
public:
    DepthFilter(uint32_t target, bool dither) : LoadFilter(kFilterDepth), m_dither(dither)
    {
        m_targetDepth = static_cast<int32_t>(target);
    }
    LoadFilter* Clone() const override
    {
        return new (std::nothrow) DepthFilter(static_cast<uint32_t>(m_targetDepth), m_dither);
    }
    bool Dithers() const override { return m_dither; }
    bool Apply(CFrameInterface& frame, const Rect& rect) override;

private:
    bool ConvertCoded(CFrame& frame, uint32_t target);
    bool ConvertPlain(CFrame& frame, uint32_t target);

    bool m_dither;
};

bool DepthFilter::Apply(CFrameInterface& frameIn, const Rect&)
{
    // A frame that is not a CFrame is left as it is and counts as success.
    CFrame* frame = AsCFrame(frameIn);
    if (frame == nullptr)
        return true;
    uint32_t target = static_cast<uint32_t>(m_targetDepth);
    // A frame without pixels is only relabelled, and only when PixelFormat knows the target depth.
    if (frame->GetPixels() == nullptr) {
        if (PixelFormat::DepthBits(target) != 0)
            frame->SetBitsPerPixel(target);
        return true;
    }
    // A frame already at the target depth, or a target other than 8, 16 or 24, is a success with
    // no change.
    if (frame->GetBitsPerPixel() == target || (target != 8 && target != 16 && target != 24))
        return true;
    // Any flag bit in the format marks the frame as run-length coded.
    bool coded = (frame->GetFormat() & PixelFormat::kFlagMask) != 0;
    return coded ? ConvertCoded(*frame, target) : ConvertPlain(*frame, target);
}

bool DepthFilter::ConvertCoded(CFrame& frame, uint32_t target)
{
    uint32_t bits = frame.GetBitsPerPixel();
    uint32_t format = frame.GetFormat();
    bool wide = (format & PixelFormat::kRunLengthWide) != 0;
    // Only the encoder's own 24- and 32-bit values are rewritten; anything else would need decoding.
    if (bits != 24 && bits != 32)
        return false;
    // Narrow coded frames can only go to 8 bits.
    if (!wide && target != 8)
        return false;
    ValueConverter colour = target == 8 ? ToIndex : (target == 16 ? To565 : To24);
    uint32_t w = frame.GetWidth(), h = frame.GetHeight();
    uint32_t inBytes = bits / 8;
    // The five planes pair with row tables 1 to 5.
    uint8_t* planes[5] = {frame.GetPixels(), frame.GetPlane2(), frame.GetPlane3(), frame.GetPlane4(),
                          frame.GetPlane5()};
    for (int p = 0; p < 5; ++p) {
        // In wide frames the fourth plane holds alpha and gets no codes.
        bool alpha = wide && p == 3;
        RewritePlane(planes[p], frame.GetMutablePlaneRows(p + 1), w, h, inBytes, alpha, alpha ? ToAlpha : colour);
    }
    frame.SetBitsPerPixel(target);
    return true;
}

bool DepthFilter::ConvertPlain(CFrame& frame, uint32_t target)
{
    uint32_t bits = frame.GetBitsPerPixel();
    uint32_t w = frame.GetWidth(), h = frame.GetHeight();
    size_t n = static_cast<size_t>(w) * h;
    uint8_t* p = frame.GetPixels();
    // 32-bit pixels are cut to 24 only when every alpha is at least 250. Otherwise the frame stays
    // 32-bit, with its alpha, and still counts as success.
    if (target == 24 && bits == 32) {
        for (size_t i = 0; i < n; ++i)
            if (p[i * 4 + 3] < 250)
                return true;
        for (size_t i = 0; i < n; ++i)
            std::memmove(p + i * 3, p + i * 4, 3);
        frame.SetBitsPerPixel(24);
        return true;
    }
    bool fromTrueColour = bits == 24 || bits == 32;
    if (target == 16 && fromTrueColour) {
        uint32_t step = bits / 8;
        if (m_dither) {
            // Each pixel is read before its two bytes are written, at or before where it stood.
            if (!DitherBlockTo565(p, step, n, w, 0.5f, [p](size_t i, uint32_t r5, uint32_t g6, uint32_t b5) {
                    const uint16_t packed = static_cast<uint16_t>(r5 << 11 | g6 << 5 | b5);
                    std::memcpy(p + i * 2, &packed, 2);
                }))
                return false;
        } else {
            // Pixel i is read at i * step and written at i * 2, which is never later, so forward
            // order is enough.
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* in = p + i * step;
                const uint16_t packed = static_cast<uint16_t>(PackRgb565(in[2], in[1], in[0]));
                std::memcpy(p + i * 2, &packed, 2);
            }
        }
        frame.SetBitsPerPixel(16);
        return true;
    }
    if (target == 8 && (fromTrueColour || bits == 16)) {
        uint32_t step = bits / 8;
        // Errors are measured against the global palette's colours, while the indexes come from
        // the default palette.
        ErrorDiffusionDither dither(w, 0.5f, &GetGlobalPalette(), &GetDefaultPalette());
        for (size_t i = 0; i < n; ++i) {
            uint8_t c[4] = {};
            if (bits == 16)
                Rows565::Expand565To24Plain(c, p + i * 2, 1);
            else
                std::memcpy(c, p + i * step, 3);
            // Channels go in as red, green, blue in 0..1, the reverse of the stored byte order.
            uint32_t index = m_dither ? dither.PickIndex(c[2] / 255.0f, c[1] / 255.0f, c[0] / 255.0f)
                                      : GetDefaultPalette().FindNearest(c[2], c[1], c[0], 1, 255);
            // The index byte lands at i, at or before the pixel's own bytes at i * step, so pixels
            // not yet read are untouched.
            p[i] = static_cast<uint8_t>(index);
        }
        frame.SetBitsPerPixel(8);
        return true;
    }
    // Other pairs are redrawn through the converters rather than relabelled over the wrong bytes.
    return RedrawAtDepth(frame, target);
}

}  // namespace

// Null when memory runs out.
LoadFilter* NewDepthFilter(uint32_t targetDepth, bool dither)
{
    return new (std::nothrow) DepthFilter(targetDepth, dither);
}
