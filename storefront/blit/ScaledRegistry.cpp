// The scaled registry and its rescaler: contribution lists, the two filter passes and the routines.
#include "storefront/blit/ScaledRegistry.h"

#include <cmath>
#include <cstring>

#include "storefront/blit/BlitTables.h"
#include "storefront/blit/ConverterWalk.h"
#include "storefront/blit/NormalRegistry.h"
#include "storefront/blit/PixelFormat.h"
#include "storefront/blit/PixelView.h"
#include "storefront/blit/Rect.h"
#include "storefront/blit/SpanRoutines.h"

namespace {

PaletteDither g_dither = nullptr;

// Quantising tables for channel sums v = -128 to 383 (entry v + 128), each value already in its field.
struct Quantise {
    uint16_t red[512];
    uint16_t green[512];
    uint16_t blue[512];
    Quantise() : red(), green(), blue()
    {
        const float five = 31.0f / 255.0f, six = 63.0f / 255.0f;
        for (int32_t v = -128; v < 384; ++v) {
            auto level = [](float x, float top) {
                x = x < 0.0f ? 0.0f : (x > top ? top : x);
                return static_cast<uint32_t>(x);
            };
            const uint32_t b = level(static_cast<float>(v) * five + 0.5f, 31.0f);
            const uint32_t g = level(static_cast<float>(v) * six + 0.5f, 63.0f);
            blue[v + 128] = static_cast<uint16_t>(b);
            red[v + 128] = static_cast<uint16_t>(b << 11);
            green[v + 128] = static_cast<uint16_t>(g << 5);
        }
    }
};

const Quantise& Tables()
{
    static const Quantise tables;
    return tables;
}

// Filter sums to a table index: sums far outside the channel's range (the negative lobes, or weights
// that do not add up to 1 near a short edge) are held at the table's ends.
inline uint32_t SlotOf(double sum)
{
    double at = sum + 128.5;
    if (!(at > 0.0))
        return 0;
    return at >= 511.0 ? 511u : static_cast<uint32_t>(at);
}

void BuildList(std::vector<std::vector<Contribution>>& list, uint32_t n, uint32_t m, float s)
{
    list.assign(m, {});
    const bool shrinking = s < 1.0f;
    const float width = shrinking ? 2.0f / s : 2.0f;
    for (uint32_t i = 0; i < m; ++i) {
        const float center = static_cast<float>(i) / s;
        const int32_t left = static_cast<int32_t>(std::ceil(center - width));
        const int32_t right = static_cast<int32_t>(std::floor(center + width));
        std::vector<Contribution>& out = list[i];
        // Sized from the range itself: after float rounding the range can hold one more index than
        // trunc(2 x width + 1).
        out.reserve(static_cast<size_t>(right - left + 1));
        for (int32_t j = left; j <= right; ++j) {
            const float weight = shrinking ? MitchellFilter((center - static_cast<float>(j)) * s) * s
                                           : MitchellFilter(center - static_cast<float>(j));
            int32_t index = j < 0 ? -j : (j >= static_cast<int32_t>(n) ? 2 * static_cast<int32_t>(n) - j - 1 : j);
            // Mirroring once is not enough for sources narrower than the filter.
            if (index < 0)
                index = 0;
            if (index >= static_cast<int32_t>(n))
                index = static_cast<int32_t>(n) - 1;
            out.push_back(Contribution{index, weight});
        }
    }
}

inline uint16_t Pack(const Quantise& q, double r, double g, double b)
{
    return static_cast<uint16_t>(q.red[SlotOf(r)] + q.green[SlotOf(g)] + q.blue[SlotOf(b)]);
}

// A packed 16-bit (or 8-bit) image behind a view, for the routine's temporaries.
struct Temporary {
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> rows;
    PixelView view;
    Temporary(uint32_t w, uint32_t h, uint32_t bytes) : pixels(static_cast<size_t>(w) * h * bytes + bytes), rows(h + 1)
    {
        for (uint32_t y = 0; y <= h; ++y)
            rows[y] = y * w;
        view = PixelView(pixels.data(), rows.data(), w, PixelFormat::DepthBits(bytes * 8));
        view.SetSize(w, h);
    }
};

// Draws source onto dest through "Normal" with the rectangles as given.
void DrawNormal(const PixelView& source, const Rect& sr, const PixelView& dest, const Rect& dr)
{
    NormalRegistry& normal = NormalRegistry::Instance();
    ConverterRoutine routine = normal.SelectFor(&source, &dest);
    if (routine != nullptr)
        routine(&source, &sr, &dest, &dr, &normal);
}

} // namespace

// 5-6-5 pixels as three planes of 8-bit channel values, so each pixel is unpacked once rather than
// once per filter tap.
struct RescalerPlanes {
    std::vector<uint8_t> red, green, blue;
    void Resize(size_t count)
    {
        red.resize(count);
        green.resize(count);
        blue.resize(count);
    }
    void Put(size_t at, uint32_t p)
    {
        red[at] = static_cast<uint8_t>(kFiveToEight[(p >> 11) & 31]);
        green[at] = static_cast<uint8_t>(kSixToEight[(p >> 5) & 63]);
        blue[at] = static_cast<uint8_t>(kFiveToEight[p & 31]);
    }
};

// One filter pass over many lines at once: each tap of a contribution list adds a whole line of
// channel values, weighted, to the sums of every line. Each sum takes its taps in the list's order,
// so every output equals a walk along its own line, while the reads stay sequential.
struct RescalerSums {
    std::vector<double> red, green, blue;
    void Reset(size_t count)
    {
        red.assign(count, 0.0);
        green.assign(count, 0.0);
        blue.assign(count, 0.0);
    }
    void Add(const uint8_t* r, const uint8_t* g, const uint8_t* b, double weight)
    {
        const size_t n = red.size();
        for (size_t x = 0; x < n; ++x) {
            red[x] += r[x] * weight;
            green[x] += g[x] * weight;
            blue[x] += b[x] * weight;
        }
    }
};

// The routine's work on one blit: the source drawn into a packed 16-bit image, resampled into a second
// one, which is then drawn (through the dither for an 8-bit destination) onto the destination.
class ScaledBlitWork {
public:
    ScaledBlitWork(const PixelView& s, const Rect& sr, const PixelView& d, const Rect& dr, ConverterRegistry* registry,
                   bool indexed, FrameRescaler& rescaler)
        : m_dest(d), m_destRect(dr), m_registry(registry), m_indexed(indexed), m_rescaler(rescaler)
    {
        const int32_t sw = sr.x2 - sr.x1, sh = sr.y2 - sr.y1;
        const int32_t dw = dr.x2 - dr.x1, dh = dr.y2 - dr.y1;
        if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || s.GetPixels() == nullptr || d.GetPixels() == nullptr)
            return;
        m_a = std::make_unique<Temporary>(static_cast<uint32_t>(sw), static_cast<uint32_t>(sh), 2);
        DrawNormal(s, sr, m_a->view, Rect{0, 0, sw, sh});
        m_b = std::make_unique<Temporary>(static_cast<uint32_t>(dw), static_cast<uint32_t>(dh), 2);
        m_rescaler.Begin(m_b->view, m_a->view);
    }

    // True once the destination is drawn.
    bool Continue(uint32_t lines)
    {
        if (m_b == nullptr)
            return true;
        AlphaRowScope scope(m_registry);
        if (!m_rescaler.Continue(lines))
            return false;
        Finish();
        m_a.reset();
        m_b.reset();
        return true;
    }

private:
    void Finish()
    {
        const int32_t dw = m_destRect.x2 - m_destRect.x1, dh = m_destRect.y2 - m_destRect.y1;
        const Rect whole{0, 0, dw, dh};
        const Rect at{m_destRect.x1, m_destRect.y1, m_destRect.x1 + dw, m_destRect.y1 + dh};
        if (m_indexed && g_dither != nullptr) {
            Temporary c(static_cast<uint32_t>(dw), static_cast<uint32_t>(dh), 1);
            std::vector<uint16_t> packed(static_cast<size_t>(dw) * dh);
            std::memcpy(packed.data(), m_b->pixels.data(), packed.size() * 2);
            if (g_dither(packed.data(), static_cast<uint32_t>(dw), static_cast<uint32_t>(dh), c.pixels.data())) {
                DrawNormal(c.view, whole, m_dest, at);
                return;
            }
        }
        DrawNormal(m_b->view, whole, m_dest, at);
    }

    PixelView m_dest;
    Rect m_destRect;
    ConverterRegistry* m_registry;
    bool m_indexed;
    FrameRescaler& m_rescaler;
    std::unique_ptr<Temporary> m_a;
    std::unique_ptr<Temporary> m_b;
};

namespace {

void ScaledWith(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry,
                bool indexed)
{
    ScaledBlitWork work(*s, *sr, *d, *dr, registry, indexed, FrameRescaler::Instance());
    (void)work.Continue(UINT32_MAX);
}

} // namespace

float MitchellFilter(float x)
{
    const float t = x < 0.0f ? -x : x;
    if (t < 1.0f)
        return (7.0f * t * t * t - 12.0f * t * t + 16.0f / 3.0f) / 6.0f;
    if (t < 2.0f)
        return (-(7.0f / 3.0f) * t * t * t + 12.0f * t * t - 20.0f * t + 32.0f / 3.0f) / 6.0f;
    return 0.0f;
}

void SetScaledPaletteDither(PaletteDither dither) { g_dither = dither; }

FrameRescaler::FrameRescaler() : m_planes(std::make_unique<RescalerPlanes>()), m_sums(std::make_unique<RescalerSums>())
{
    Tables();
}

FrameRescaler::~FrameRescaler() = default;

void FrameRescaler::BuildColumnContributions(uint32_t sourceSize, uint32_t destSize, float scale)
{
    BuildList(m_columns, sourceSize, destSize, scale);
    m_columnScale = scale;
    m_columnCount = destSize;
    m_columnSourceSize = sourceSize;
    ++m_builds;
}

void FrameRescaler::BuildRowContributions(uint32_t sourceSize, uint32_t destSize, float scale)
{
    BuildList(m_rows, sourceSize, destSize, scale);
    m_rowScale = scale;
    m_rowCount = destSize;
    m_rowSourceSize = sourceSize;
    ++m_builds;
}

void FrameRescaler::ReleaseContributions()
{
    m_columns.clear();
    m_rows.clear();
    m_columnCount = m_rowCount = 0;
    m_columnSourceSize = m_rowSourceSize = 0;
    m_columnScale = m_rowScale = 0.0f;
}

void FrameRescaler::Rescale(const PixelView& dest, const PixelView& source)
{
    Begin(dest, source);
    while (!Continue(UINT32_MAX)) {
    }
}

void FrameRescaler::Begin(const PixelView& dest, const PixelView& source)
{
    m_dest = dest;
    m_source = source;
    m_phase = Phase::kDone;
    m_line = 0;
    const uint32_t dw = dest.GetWidth(), dh = dest.GetHeight(), sw = source.GetWidth(), sh = source.GetHeight();
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0 || dest.GetPixels() == nullptr || source.GetPixels() == nullptr)
        return;
    m_buffer.resize(static_cast<size_t>(dw) * sh);
    const float xscale = static_cast<float>(dw) / static_cast<float>(sw);
    const float yscale = static_cast<float>(dh) / static_cast<float>(sh);
    if (m_columnScale != xscale || m_columnCount != dw || m_columnSourceSize != sw)
        BuildColumnContributions(sw, dw, xscale);
    if (m_rowScale != yscale || m_rowCount != dh || m_rowSourceSize != sh)
        BuildRowContributions(sh, dh, yscale);
    m_words.resize(sw > dw ? sw : dw);
    m_planes->Resize(sw);
    m_phase = Phase::kAcross;
}

bool FrameRescaler::Continue(uint32_t lines)
{
    const uint32_t dw = m_dest.GetWidth(), dh = m_dest.GetHeight(), sw = m_source.GetWidth(),
                   sh = m_source.GetHeight();
    const Quantise& q = Tables();
    RescalerPlanes& planes = *m_planes;
    for (uint32_t done = 0; done < lines && m_phase != Phase::kDone; ++done) {
        const uint32_t y = m_line++;
        if (m_phase == Phase::kAcross) {
            // Across, a source row at a time (source rows are packed 16-bit words, each at its row
            // offset), into the intermediate image of destination width x source height, quantised to
            // 5-6-5. The row is unpacked once and stays in the cache while its taps are read.
            std::memcpy(m_words.data(), m_source.GetPixels() + static_cast<size_t>(m_source.GetRowOffsets()[y]) * 2,
                        sw * 2u);
            for (uint32_t x = 0; x < sw; ++x)
                planes.Put(x, m_words[x]);
            uint16_t* out = m_buffer.data() + static_cast<size_t>(y) * dw;
            for (uint32_t x = 0; x < dw; ++x) {
                double r = 0.0, g = 0.0, b = 0.0;
                for (const Contribution& c : m_columns[x]) {
                    const size_t i = static_cast<size_t>(c.index);
                    r += planes.red[i] * static_cast<double>(c.weight);
                    g += planes.green[i] * static_cast<double>(c.weight);
                    b += planes.blue[i] * static_cast<double>(c.weight);
                }
                out[x] = Pack(q, r, g, b);
            }
            if (m_line == sh) {
                m_phase = Phase::kUnpack;
                m_line = 0;
                planes.Resize(static_cast<size_t>(dw) * sh);
            }
        } else if (m_phase == Phase::kUnpack) {
            // The intermediate image unpacked once, a row at a time, its rows being the lines of the
            // pass down (a walk down each column instead misses the cache at every step on large
            // pictures).
            for (size_t i = static_cast<size_t>(y) * dw, n = i + dw; i < n; ++i)
                planes.Put(i, m_buffer[i]);
            if (m_line == sh) {
                m_phase = Phase::kDown;
                m_line = 0;
            }
        } else {
            // Down, a destination row at a time.
            RescalerSums& sums = *m_sums;
            sums.Reset(dw);
            for (const Contribution& c : m_rows[y]) {
                const size_t at = static_cast<size_t>(c.index) * dw;
                sums.Add(&planes.red[at], &planes.green[at], &planes.blue[at], static_cast<double>(c.weight));
            }
            for (uint32_t x = 0; x < dw; ++x)
                m_words[x] = Pack(q, sums.red[x], sums.green[x], sums.blue[x]);
            std::memcpy(m_dest.GetPixels() + static_cast<size_t>(m_dest.GetRowOffsets()[y]) * 2, m_words.data(),
                        dw * 2u);
            if (m_line == dh)
                m_phase = Phase::kDone;
        }
    }
    return m_phase == Phase::kDone;
}

FrameRescaler& FrameRescaler::Instance()
{
    static FrameRescaler rescaler;
    return rescaler;
}

ScaledRegistry::ScaledRegistry()
{
    InitialiseSpanTables();
    Register(8, 0, 8, 0, &ScaledRoutines::Scaled8);
    Register(16, 0, 16, 0, &ScaledRoutines::Scaled16);
}

ScaledRegistry::~ScaledRegistry() = default;

ScaledRegistry& ScaledRegistry::Instance()
{
    static ScaledRegistry registry;
    return registry;
}

bool ScaledRegistry::IsOneToOne() const { return false; }

namespace ScaledRoutines {

void Scaled8(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    ScaledWith(s, sr, d, dr, registry, true);
}

void Scaled16(const PixelView* s, const Rect* sr, const PixelView* d, const Rect* dr, ConverterRegistry* registry)
{
    ScaledWith(s, sr, d, dr, registry, false);
}

} // namespace ScaledRoutines

SteppedScaledBlit::SteppedScaledBlit(const PixelView& source, const Rect& sourceRect, const PixelView& dest,
                                     const Rect& destRect, ConverterRegistry* registry)
    : m_rescaler(std::make_unique<FrameRescaler>())
{
    const bool indexed = PixelFormat::BitsPerPixel(dest.GetFormat()) == 8;
    m_work = std::make_unique<ScaledBlitWork>(source, sourceRect, dest, destRect, registry, indexed, *m_rescaler);
}

SteppedScaledBlit::~SteppedScaledBlit() = default;

bool SteppedScaledBlit::Continue(uint32_t lines) { return m_work->Continue(lines); }
