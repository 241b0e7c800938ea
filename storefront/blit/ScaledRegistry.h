// The scaled blit type: the source rectangle resampled to the destination rectangle's size with a
// cubic filter (Mitchell, B = C = 1/3) in two separable passes with cached contributions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storefront/blit/ConverterRegistry.h"
#include "storefront/blit/PixelView.h"

struct Rect;
struct RescalerPlanes;
struct RescalerSums;
class ScaledBlitWork;

class ScaledRegistry : public ConverterRegistry {
public:
    ScaledRegistry();
    ~ScaledRegistry() override;
    static ScaledRegistry& Instance();
    bool IsOneToOne() const override;
};

struct Contribution {
    int32_t index;
    float weight;
};

// The resampler of 16-bit 5-6-5 images: an intermediate image of destination width x source height and
// one contribution list per destination column and row, rebuilt only when a scale or a size changes.
class FrameRescaler {
public:
    FrameRescaler();
    ~FrameRescaler();
    FrameRescaler(const FrameRescaler&) = delete;
    FrameRescaler& operator=(const FrameRescaler&) = delete;

    void BuildColumnContributions(uint32_t sourceSize, uint32_t destSize, float scale);
    void BuildRowContributions(uint32_t sourceSize, uint32_t destSize, float scale);
    // Resamples the whole source (16-bit) into the whole destination (16-bit).
    void Rescale(const PixelView& dest, const PixelView& source);
    // The same resampling a few lines at a time, for a caller that must not hold a frame for a whole
    // picture: Begin, then Continue until it answers true; the pixels equal Rescale's. Both views'
    // pixels must stay put until then, and Begin again (or Rescale) drops a resampling in progress.
    void Begin(const PixelView& dest, const PixelView& source);
    // Up to `lines` more lines (source lines across, then the intermediate image's rows unpacked,
    // then destination lines down); true once the destination is whole.
    bool Continue(uint32_t lines);
    void ReleaseContributions();

    const std::vector<Contribution>& GetColumn(uint32_t i) const { return m_columns[i]; }
    const std::vector<Contribution>& GetRow(uint32_t j) const { return m_rows[j]; }
    uint32_t GetColumnCount() const { return m_columnCount; }
    uint32_t GetRowCount() const { return m_rowCount; }
    // How many times either list was built, so callers can see the cache at work.
    uint32_t GetBuildCount() const { return m_builds; }

    // The one process-wide rescaler, made on first use.
    static FrameRescaler& Instance();

private:
    std::vector<std::vector<Contribution>> m_columns;
    std::vector<std::vector<Contribution>> m_rows;
    float m_columnScale = 0.0f;
    uint32_t m_columnCount = 0;
    uint32_t m_columnSourceSize = 0;
    float m_rowScale = 0.0f;
    uint32_t m_rowCount = 0;
    uint32_t m_rowSourceSize = 0;
    uint32_t m_builds = 0;
    std::vector<uint16_t> m_buffer;
    enum class Phase { kAcross, kUnpack, kDown, kDone };
    Phase m_phase = Phase::kDone;
    uint32_t m_line = 0;
    PixelView m_dest;
    PixelView m_source;
    std::vector<uint16_t> m_words;
    std::unique_ptr<RescalerPlanes> m_planes;
    std::unique_ptr<RescalerSums> m_sums;
};

// A blit of the scaled routines taken a few lines at a time, with a rescaler of its own (the shared
// one goes on serving other blits meanwhile), for a caller that must not hold a frame for a whole
// picture: the same pixels as the routine drawn in one go. The source is copied at once; the
// destination's pixels must stay put until Continue answers true.
class SteppedScaledBlit {
public:
    SteppedScaledBlit(const PixelView& source, const Rect& sourceRect, const PixelView& dest, const Rect& destRect,
                      ConverterRegistry* registry);
    ~SteppedScaledBlit();
    SteppedScaledBlit(const SteppedScaledBlit&) = delete;
    SteppedScaledBlit& operator=(const SteppedScaledBlit&) = delete;
    // Up to `lines` more lines of the resampling (the last call also draws the result); true once the
    // destination is drawn.
    bool Continue(uint32_t lines);

private:
    std::unique_ptr<FrameRescaler> m_rescaler;
    std::unique_ptr<ScaledBlitWork> m_work;
};

// The filter: (7t^3 - 12t^2 + 16/3) / 6 for t = |x| < 1, (-(7/3)t^3 + 12t^2 - 20t + 32/3) / 6 below 2, else 0.
float MitchellFilter(float x);

// Turns a 16-bit 5-6-5 image into palette indices of the global palette (width x height, rows packed),
// by error diffusion; false when it cannot. The graphics layer owns the dither and hands it in; without
// it, the scaled 8-bit routine takes each pixel's nearest index.
using PaletteDither = bool (*)(const uint16_t* rgb565, uint32_t width, uint32_t height, uint8_t* indices);
void SetScaledPaletteDither(PaletteDither dither);

namespace ScaledRoutines {
void Scaled8(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
void Scaled16(const PixelView*, const Rect*, const PixelView*, const Rect*, ConverterRegistry*);
} // namespace ScaledRoutines
