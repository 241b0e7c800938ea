// Load filter kind 8: run-length codes a frame, splitting 32-bit pixels into opaque and translucent planes.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <new>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/blit/CPalette.h"
#include "storefront/graphics/Filters/ColourQuantiser.h"
#include "storefront/graphics/Filters/Dither565.h"
#include "storefront/graphics/Filters/FilterKinds.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/Filters/RunLengthEncoder.h"

namespace {

struct PixelBlock {
    std::unique_ptr<uint8_t[]> bytes;
    size_t count = 0;
};

// A copy of the 32-bit pixels whose alpha lies in (low, high]; all others zero.
PixelBlock Band(const uint8_t* pixels, size_t count, uint32_t low, uint32_t high, bool& any)
{
    PixelBlock band;
    band.bytes.reset(new (std::nothrow) uint8_t[count * 4 + 1]());
    band.count = count;
    any = false;
    if (band.bytes == nullptr)
        return band;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = pixels + i * 4;
        if (p[3] > low && p[3] <= high) {
            std::memcpy(&band.bytes[i * 4], p, 4);
            any = true;
        }
    }
    return band;
}

// True when every pixel falls in the opaque band (alpha above 250).
bool AllOpaque(const uint8_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (pixels[i * 4 + 3] <= 250)
            return false;
    return true;
}

void DitherToPalette(uint8_t* pixels, uint32_t width, uint32_t height)
{
    CPalette& global = GetGlobalPalette();
    ErrorDiffusionDither dither(width, 0.5f, &global, &global);
    size_t n = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = pixels + i * 4;
        uint32_t index = dither.PickIndex(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f);
        uint32_t r = 0, g = 0, b = 0;
        if (global.table != nullptr && global.kind == CPalette::kColours)
            global.GetEntry(index, r, g, b);
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
    }
}

// The chosen levels are written back as level x 8 (green x 4), which the later 5-6-5 packing maps
// back onto the same levels; scaling to 0..255 first would round some of them one step up.
struct Write565 {
    uint8_t* pixels;
    void operator()(size_t i, uint32_t r5, uint32_t g6, uint32_t b5) const
    {
        uint8_t* p = pixels + i * 4;
        p[0] = static_cast<uint8_t>(b5 << 3);
        p[1] = static_cast<uint8_t>(g6 << 2);
        p[2] = static_cast<uint8_t>(r5 << 3);
    }
};

constexpr float kDitherThreshold = 100.8f;

bool DitherTo565(uint8_t* pixels, uint32_t width, uint32_t height, float threshold)
{
    return DitherBlockTo565(pixels, 4, static_cast<size_t>(width) * height, width, threshold, Write565{pixels});
}

// Hands the coded planes to the frame with the run-length flag, or frees them all when encoding failed.
bool Install(CFrame& frame, CodedPlane (&planes)[5], bool ok, uint32_t flag)
{
    if (!ok) {
        for (CodedPlane& p : planes) {
            std::free(p.bytes);
            std::free(p.rows);
        }
        return false;
    }
    uint8_t* bytes[5];
    uint32_t* rows[5];
    for (int i = 0; i < 5; ++i) {
        bytes[i] = planes[i].bytes;
        rows[i] = planes[i].rows;
    }
    uint32_t format = (frame.GetFormat() & ~(PixelFormat::kFlagMask | PixelFormat::kBorrowed)) | flag;
    frame.AdoptPlanes(frame.GetWidth(), frame.GetHeight(), format, bytes, rows);
    return true;
}

class RunLengthFilter : public LoadFilter {
public:
    explicit RunLengthFilter(uint32_t mode) : LoadFilter(kFilterRunLength), m_mode(mode) {}
    LoadFilter* Clone() const override
    {
        auto* copy = new (std::nothrow) RunLengthFilter(m_mode);
        if (copy != nullptr)
            copy->m_targetDepth = m_targetDepth;
        return copy;
    }
    bool Apply(CFrameInterface& frame, const Rect& rect) override;
    std::unique_ptr<LoadFilterSteps> StepsFor(CFrameInterface& frame) override;

private:
    bool EncodeNarrow(CFrame& frame);
    bool EncodeSplit(CFrame& frame, int32_t target);
    bool EncodeBanded(CFrame& frame);

    uint32_t m_mode;
};

bool RunLengthFilter::Apply(CFrameInterface& frameIn, const Rect&)
{
    CFrame* frame = AsCFrame(frameIn);
    if (frame == nullptr || frame->GetPixels() == nullptr)
        return true;
    if ((frame->GetFormat() & (PixelFormat::kRunLength8 | PixelFormat::kRunLengthWide)) != 0)
        return false;
    int32_t x = frame->GetX(), y = frame->GetY();
    int32_t target = GetTargetDepth();
    bool ok = false;
    switch (frame->GetBitsPerPixel()) {
    case 8:
    case 16: ok = EncodeNarrow(*frame); break;
    case 24:
        if (!RedrawAtDepth(*frame, 32) || (target != 8 && target != 16)) {
            ok = false;
            break;
        }
        ok = target == 8 && m_mode == 0 ? EncodeBanded(*frame) : EncodeSplit(*frame, target);
        break;
    case 32: ok = m_mode == 0 ? EncodeBanded(*frame) : EncodeSplit(*frame, target); break;
    default: ok = false; break;
    }
    frame->SetPosition(x, y);
    return ok;
}

bool RunLengthFilter::EncodeNarrow(CFrame& frame)
{
    uint32_t bits = frame.GetBitsPerPixel();
    CodedPlane plane;
    if (!EncodeRunLengthPlane(frame.GetPixels(), frame.GetWidth(), frame.GetHeight(), bits / 8, RunKey::Exact, plane))
        return false;
    CodedPlane planes[5] = {plane};
    return Install(frame, planes, true, bits == 8 ? PixelFormat::kRunLength8 : PixelFormat::kRunLengthWide);
}

bool RunLengthFilter::EncodeSplit(CFrame& frame, int32_t target)
{
    uint32_t w = frame.GetWidth(), h = frame.GetHeight();
    size_t n = static_cast<size_t>(w) * h;
    // A picture opaque throughout (a photograph, a page's background) is its own opaque band and has
    // no translucent one: it is coded from its own pixels, which the coded planes replace, rather
    // than from two fresh copies of its size, whose pages a first visit pays for in a frame.
    const bool ownPixels = (frame.GetFormat() & PixelFormat::kBorrowed) == 0 && AllOpaque(frame.GetPixels(), n);
    bool anyOpaque = ownPixels, anyTranslucent = false;
    PixelBlock opaque, translucent;
    if (!ownPixels) {
        opaque = Band(frame.GetPixels(), n, 250, 255, anyOpaque);
        translucent = Band(frame.GetPixels(), n, 5, 250, anyTranslucent);
        if (opaque.bytes == nullptr || translucent.bytes == nullptr)
            return false;
    }
    uint8_t* opaquePixels = ownPixels ? frame.GetPixels() : opaque.bytes.get();
    bool dither = IsDitheredLater();
    if (target == 8 && dither)
        DitherToPalette(opaquePixels, w, h);
    else if (target == 16 && dither && !DitherTo565(opaquePixels, w, h, kDitherThreshold))
        return false;
    RunKey opaqueKey = target == 8 ? RunKey::PaletteIndex : (target == 16 ? RunKey::Rgb565 : RunKey::Exact);
    RunKey translucentKey = target == 8 ? RunKey::PaletteIndex : (target == 16 ? RunKey::Rgb565Alpha : RunKey::Exact);
    CodedPlane planes[5];
    bool ok = EncodeRunLengthPlane(opaquePixels, w, h, 4, opaqueKey, planes[0]);
    if (ok && anyTranslucent)
        // Both translucent planes hold the same runs: coded once, the second is a copy.
        ok = EncodeRunLengthPlane(translucent.bytes.get(), w, h, 4, translucentKey, planes[4]) &&
             CopyCodedPlane(planes[4], h, planes[3]);
    return Install(frame, planes, ok, PixelFormat::kRunLengthWide);
}

bool RunLengthFilter::EncodeBanded(CFrame& frame)
{
    uint32_t w = frame.GetWidth(), h = frame.GetHeight();
    size_t n = static_cast<size_t>(w) * h;
    // Plane 1 takes the nearly opaque pixels, planes 5 down to 2 the ever fainter bands.
    static const uint32_t kBands[5][2] = {{229, 255}, {25, 76}, {76, 127}, {127, 178}, {178, 229}};
    CodedPlane planes[5];
    bool ok = true;
    for (int i = 0; i < 5 && ok; ++i) {
        bool any = false;
        PixelBlock band = Band(frame.GetPixels(), n, kBands[i][0], kBands[i][1], any);
        if (band.bytes == nullptr) {
            ok = false;
            break;
        }
        if (i == 0 && IsDitheredLater())
            DitherToPalette(band.bytes.get(), w, h);
        if (i == 0 || any)
            ok = EncodeRunLengthPlane(band.bytes.get(), w, h, 4, RunKey::PaletteIndex, planes[i]);
    }
    return Install(frame, planes, ok, PixelFormat::kRunLength8);
}

}  // namespace

namespace {

// The rows of a picture one step dithers or codes.
constexpr uint32_t kRowsPerStep = 96;

// EncodeSplit of an opaque picture towards 16 bits, coded from its own pixels: the dither and the
// coding some rows a step, then the planes handed to the frame.
class OpaqueSplitSteps final : public LoadFilterSteps {
public:
    OpaqueSplitSteps(CFrame& frame, bool dither, int32_t x, int32_t y)
        : m_frame(frame), m_x(x), m_y(y), m_width(frame.GetWidth()),
          m_height(frame.GetHeight())
    {
        if (dither)
            m_dither = std::make_unique<Dither565Steps<Write565>>(frame.GetPixels(), 4,
                                                                  static_cast<size_t>(m_width) * m_height, m_width,
                                                                  kDitherThreshold, Write565{frame.GetPixels()});
    }

    bool Continue() override
    {
        if (m_dither) {
            if (!m_dither->Ok()) {
                m_dither.reset();
                return Finish(false);
            }
            if (m_dither->Continue(static_cast<size_t>(m_width) * kRowsPerStep))
                m_dither.reset();
            return false;
        }
        if (!m_encoder)
            m_encoder = std::make_unique<RunLengthPlaneSteps>(m_frame.GetPixels(), m_width, m_height, 4, RunKey::Rgb565);
        if (!m_encoder->Continue(kRowsPerStep))
            return false;
        CodedPlane planes[5];
        const bool ok = m_encoder->Finish(planes[0]);
        m_encoder.reset();
        return Finish(Install(m_frame, planes, ok, PixelFormat::kRunLengthWide));
    }

private:
    bool Finish(bool ok)
    {
        (void)ok;
        m_frame.SetPosition(m_x, m_y);
        return true;
    }

    CFrame& m_frame;
    int32_t m_x;
    int32_t m_y;
    uint32_t m_width;
    uint32_t m_height;
    std::unique_ptr<Dither565Steps<Write565>> m_dither;
    std::unique_ptr<RunLengthPlaneSteps> m_encoder;
};

// Work of one step.
class SplitWhole final : public LoadFilterSteps {
public:
    explicit SplitWhole(std::function<void()> work) : m_work(std::move(work)) {}
    bool Continue() override
    {
        m_work();
        return true;
    }

private:
    std::function<void()> m_work;
};

}  // namespace

std::unique_ptr<LoadFilterSteps> RunLengthFilter::StepsFor(CFrameInterface& frameIn)
{
    // Only the long case is stepped: a true-colour picture split towards 16 bits (the catalogue's
    // pictures), as Apply splits it; every other frame is coded whole by Apply.
    CFrame* frame = AsCFrame(frameIn);
    if (frame == nullptr || frame->GetPixels() == nullptr || GetTargetDepth() != 16 ||
        (frame->GetFormat() & (PixelFormat::kRunLength8 | PixelFormat::kRunLengthWide | PixelFormat::kBorrowed)) != 0)
        return nullptr;
    const uint32_t bits = frame->GetBitsPerPixel();
    if (!(bits == 24 || (bits == 32 && m_mode != 0)))
        return nullptr;
    const int32_t x = frame->GetX(), y = frame->GetY();
    // A redraw that fails leaves the frame to Apply, which fails the same way.
    if (bits == 24 && !RedrawAtDepth(*frame, 32))
        return nullptr;
    if ((frame->GetFormat() & PixelFormat::kBorrowed) != 0 ||
        !AllOpaque(frame->GetPixels(), static_cast<size_t>(frame->GetWidth()) * frame->GetHeight())) {
        // Split into two bands from copies: coded whole, at the next step.
        return std::make_unique<SplitWhole>([this, frame, x, y] {
            (void)EncodeSplit(*frame, 16);
            frame->SetPosition(x, y);
        });
    }
    return std::make_unique<OpaqueSplitSteps>(*frame, IsDitheredLater(), x, y);
}

LoadFilter* NewRunLengthFilter(uint32_t mode) { return new (std::nothrow) RunLengthFilter(mode); }
