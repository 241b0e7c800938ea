// Letterboxed bilinear scaling in fixed point, with a tap table per column and per row.
#include "platform/x11/FrameScaler.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>

#include "platform/PlainRoutines.h"
#include "platform/WindowFit.h"
#include "platform/x11/FrameScalerAvx2.h"

namespace platform {
namespace {

// Floor division for a numerator that may be negative.
int64_t floorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// Read only when setSizes picks the mixes, so forcing a form reaches only scalers set up after the
// call.
FrameScalingForm forcedForm = FrameScalingForm::Best;

FrameScalingForm detectedForm() {
    // The processor is asked on the first call only; the static keeps the answer for every later
    // setSizes.
    static const FrameScalingForm form =
        __builtin_cpu_supports("avx2") ? FrameScalingForm::Avx2 : FrameScalingForm::Sse2;
    return form;
}

FrameScalingForm formInUse() {
    if (forcedForm == FrameScalingForm::Best)
        return plainRoutinesAsked() ? FrameScalingForm::Plain : detectedForm();
    // A forced form the processor lacks falls back to the detected one: forcing Avx2 on a
    // processor without AVX2 gives Sse2.
    return frameScalingFormAvailable(forcedForm) ? forcedForm : detectedForm();
}

void mixDownPlain(const uint32_t* above, const uint32_t* below, uint32_t weight, uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = mixPixels(above[i], below[i], weight);
}

// Four pixels a + (b - a) * w / 256 per byte, rounded as mixPixels rounds, in 16-bit lanes (the sums
// wrap on the way but end in 0..0xFF80); `wlo` and `whi` hold the weights of the first two pixels'
// bytes and of the last two's.
inline __m128i mixFour(__m128i a, __m128i b, __m128i wlo, __m128i whi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    __m128i lo = _mm_unpacklo_epi8(a, zero);
    __m128i hi = _mm_unpackhi_epi8(a, zero);
    const __m128i dlo = _mm_sub_epi16(_mm_unpacklo_epi8(b, zero), lo);
    const __m128i dhi = _mm_sub_epi16(_mm_unpackhi_epi8(b, zero), hi);
    // Each lane computes a*256 + (b-a)*w + 128, then the shift keeps the top byte. Example a=255,
    // b=0, w=255: 65280 - 65025 + 128 = 383, shifted gives 1, as mixPixels gives (255*1 + 128) >>
    // 8 = 1; the sum wraps through 16 bits, but the final value is right because the true result
    // lies in 0..0xFF80.
    lo = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(lo, 8), _mm_mullo_epi16(dlo, wlo)), half);
    hi = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(hi, 8), _mm_mullo_epi16(dhi, whi)), half);
    // After the shift every lane is 0..255, so the saturating pack never clamps; it only narrows
    // back to bytes in pixel order.
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

// Mixes two rows `weight` 256ths toward `below`, four pixels at a time: the vertical half of the
// filter, which touches every pixel drawn.
void mixDownSse2(const uint32_t* above, const uint32_t* below, uint32_t weight, uint32_t* out, int count) {
    int i = 0;
    // One weight for all lanes, since every pixel of a target row mixes the same two source rows;
    // 0..255 fits a short.
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         mixFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + i)), w, w));
    // The last count % 4 pixels go through mixPixels, which rounds the same way, so the tail
    // matches the vector part.
    for (; i < count; ++i) out[i] = mixPixels(above[i], below[i], weight);
}

}  // namespace

void forceFrameScalingForm(FrameScalingForm form) { forcedForm = form; }

bool frameScalingFormAvailable(FrameScalingForm form) {
    // Forms are numbered by width, so every form up to the detected one runs; Best, numbered above
    // all of them, is never reported available.
    return static_cast<int>(form) <= static_cast<int>(detectedForm());
}

// The weights and blocks go unused here; the shared signature lets setSizes store any form in
// mixAcross_.
void FrameScaler::mixAcrossPlain(const uint32_t* src, const Tap* taps, const uint16_t*, const AcrossBlock*,
                                 uint32_t* out, int from, int to) {
    for (int x = from; x < to; ++x) out[x] = mixPixels(src[taps[x].first], src[taps[x].next], taps[x].weight);
}

void FrameScaler::mixAcrossSse2(const uint32_t* src, const Tap* taps, const uint16_t* weights, const AcrossBlock*,
                                uint32_t* out, int from, int to) {
    int x = from;
    // Four pixels a step, each with its own weight.
    for (; x + 4 <= to; x += 4) {
        const Tap* t = taps + x;
        // _mm_set_epi32 takes the highest lane first, so t[0]'s pixel lands in the lowest lane and
        // is stored at out + x.
        const __m128i a = _mm_set_epi32(static_cast<int>(src[t[3].first]), static_cast<int>(src[t[2].first]),
                                        static_cast<int>(src[t[1].first]), static_cast<int>(src[t[0].first]));
        const __m128i b = _mm_set_epi32(static_cast<int>(src[t[3].next]), static_cast<int>(src[t[2].next]),
                                        static_cast<int>(src[t[1].next]), static_cast<int>(src[t[0].next]));
        // Each column's weight sits four times at 4x, so the first 8-weight load covers pixels x
        // and x+1 (wlo) and the second x+2 and x+3 (whi).
        const uint16_t* w = weights + static_cast<size_t>(x) * 4;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         mixFour(a, b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8))));
    }
    for (; x < to; ++x) out[x] = mixPixels(src[taps[x].first], src[taps[x].next], taps[x].weight);
}

void FrameScaler::makeTaps(std::vector<Tap>& taps, int source, int target) {
    taps.resize(static_cast<size_t>(target));
    for (int t = 0; t < target; ++t) {
        // The target pixel's middle in source pixels, less half a pixel, in 256ths.
        const int64_t at = floorDiv((static_cast<int64_t>(2 * t + 1) * source - target) * 256, 2 * int64_t{target});
        int64_t first = floorDiv(at, 256);
        int64_t weight = at - first * 256;
        if (first < 0) first = 0, weight = 0;
        // Past the last pixel's middle the edge pixel is repeated with weight 0; with 320 to 640,
        // t=639 would give first 319, weight 64, and becomes 319, weight 0.
        if (first >= source - 1) first = source - 1, weight = 0;
        const int at0 = static_cast<int>(first);
        taps[static_cast<size_t>(t)] = Tap{at0, std::min(at0 + 1, source - 1), static_cast<uint32_t>(weight)};
    }
}

void FrameScaler::makeAcrossBlocks(std::vector<AcrossBlock>& blocks, const std::vector<Tap>& taps, int source) {
    // The integer division drops a last group of fewer than eight taps; mixAcrossAvx2 draws those
    // pixels with mixReadApart.
    blocks.resize(taps.size() / 8);
    for (size_t k = 0; k < blocks.size(); ++k) {
        const Tap* t = &taps[k * 8];
        AcrossBlock& block = blocks[k];
        int lowest = t[0].first, highest = t[0].next;
        for (int i = 1; i < 8; ++i) lowest = std::min(lowest, t[i].first), highest = std::max(highest, t[i].next);
        // Near the row's right end the load starts further left, so that it never reads past the row.
        const int base = std::min(lowest, source - 8);
        // A block fits only if every tap reads within the eight pixels from base, as when
        // doubling; halving spreads eight taps over about sixteen pixels and gives -1. A source
        // under eight pixels also gives a negative base.
        if (base < 0 || highest - base > 7) {
            block.base = -1;
            continue;
        }
        block.base = base;
        // Offsets from base, used as permutevar lane indices into the one row load.
        for (int i = 0; i < 8; ++i) block.first[i] = t[i].first - base, block.next[i] = t[i].next - base;
    }
}

void FrameScaler::reach(const std::vector<Tap>& taps, int first, int last, int* from, int* to) {
    // A tap reads `first` and, with a weight, the pixel after it; both ends only grow along the table.
    const auto begin = std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.next < first; });
    const auto end = std::partition_point(begin, taps.end(), [&](const Tap& t) { return t.first <= last; });
    *from = static_cast<int>(begin - taps.begin());
    *to = static_cast<int>(end - taps.begin());
}

void FrameScaler::setSizes(int frameWidth, int frameHeight, int windowWidth, int windowHeight) {
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    const WindowFit fit = fitFrame(windowWidth, windowHeight, frameWidth, frameHeight);
    area_ = fit.area;
    makeTaps(columns_, frameWidth, area_.right - area_.left);
    // Four copies of each column's weight, one for each byte lane of its pixel, as mixFour and
    // mixStore load them.
    columnWeights_.resize(columns_.size() * 4);
    for (size_t i = 0; i < columns_.size(); ++i)
        std::fill_n(&columnWeights_[i * 4], 4, static_cast<uint16_t>(columns_[i].weight));
    makeTaps(rows_, frameHeight, area_.bottom - area_.top);
    // Cleared so that the forms without blocks leave the table empty rather than keep blocks for
    // old sizes.
    acrossBlocks_.clear();
    switch (formInUse()) {
    case FrameScalingForm::Avx2:
        makeAcrossBlocks(acrossBlocks_, columns_, frameWidth);
        mixAcross_ = mixAcrossAvx2;
        mixDown_ = mixDownAvx2;
        break;
    case FrameScalingForm::Sse2:
        mixAcross_ = mixAcrossSse2;
        mixDown_ = mixDownSse2;
        break;
    default:
        mixAcross_ = mixAcrossPlain;
        mixDown_ = mixDownPlain;
        break;
    }
    // Each scaled-row buffer is as wide as the area and indexed by target column, so draw reads it
    // at x0.
    across_[0].resize(columns_.size());
    across_[1].resize(columns_.size());
}

void FrameScaler::fillBars(uint32_t* image, int imagePitchPixels) const {
    auto black = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            std::fill(image + static_cast<size_t>(y) * imagePitchPixels + left,
                      image + static_cast<size_t>(y) * imagePitchPixels + right, 0u);
    };
    // The top and bottom bars span the full width; the side bars only the rows between them, so no
    // pixel is filled twice and the area is left as drawn.
    black(0, 0, windowWidth_, area_.top);
    black(0, area_.bottom, windowWidth_, windowHeight_);
    black(0, area_.top, area_.left, area_.bottom);
    black(area_.right, area_.top, windowWidth_, area_.bottom);
}

const uint32_t* FrameScaler::scaledRow(const uint32_t* frame, int framePitchPixels, int y, int from, int to, int slot) {
    uint32_t* out = across_[slot].data();
    // A slot already holding row y is reused; draw forgets both slots at the start of each call,
    // so reuse happens only within one draw.
    if (acrossRow_[slot] == y) return out;
    const uint32_t* src = frame + static_cast<size_t>(y) * framePitchPixels;
    mixAcross_(src, columns_.data(), columnWeights_.data(), acrossBlocks_.data(), out, from, to);
    acrossRow_[slot] = y;
    return out;
}

RECT FrameScaler::draw(const uint32_t* frame, int framePitchPixels, const RECT& changed, uint32_t* image,
                       int imagePitchPixels) {
    // The change is clipped to the frame; nothing left means an empty rectangle and nothing drawn.
    const int left = std::max<int>(changed.left, 0), top = std::max<int>(changed.top, 0);
    const int right = std::min<int>(changed.right, frameWidth_), bottom = std::min<int>(changed.bottom, frameHeight_);
    if (left >= right || top >= bottom) return RECT{0, 0, 0, 0};
    const int areaWidth = area_.right - area_.left, areaHeight = area_.bottom - area_.top;
    // One to one: rows are copied at the area's offset with no filtering.
    if (areaWidth == frameWidth_ && areaHeight == frameHeight_) {
        for (int y = top; y < bottom; ++y)
            std::memcpy(image + static_cast<size_t>(y + area_.top) * imagePitchPixels + area_.left + left,
                        frame + static_cast<size_t>(y) * framePitchPixels + left,
                        static_cast<size_t>(right - left) * 4);
        return RECT{area_.left + left, area_.top + top, area_.left + right, area_.top + bottom};
    }
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // Only target columns and rows whose taps read a changed pixel are drawn, which takes in the
    // filter's neighbours of the change.
    reach(columns_, left, right - 1, &x0, &x1);
    reach(rows_, top, bottom - 1, &y0, &y1);
    // The kept rows were scaled across another span, or from an older frame.
    acrossRow_[0] = acrossRow_[1] = -1;
    for (int y = y0; y < y1; ++y) {
        const Tap t = rows_[static_cast<size_t>(y)];
        uint32_t* out = image + static_cast<size_t>(y + area_.top) * imagePitchPixels + area_.left + x0;
        // Each source row keeps the slot of its parity, so the next target row finds both rows kept.
        const uint32_t* above = scaledRow(frame, framePitchPixels, t.first, x0, x1, t.first & 1);
        // Weight 0, as at the edges or where a target row meets a source row's middle, needs only
        // the upper row.
        if (t.weight == 0) {
            std::memcpy(out, above + x0, static_cast<size_t>(x1 - x0) * 4);
            continue;
        }
        // A nonzero weight means first is below the last row, so first + 1 is a valid row.
        const uint32_t* below = scaledRow(frame, framePitchPixels, t.first + 1, x0, x1, (t.first + 1) & 1);
        mixDown_(above + x0, below + x0, t.weight, out, x1 - x0);
    }
    // Image coordinates of what was drawn: the target span moved by the area's corner.
    return RECT{area_.left + x0, area_.top + y0, area_.left + x1, area_.top + y1};
}

}  // namespace platform
