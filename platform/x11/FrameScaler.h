// Drawing a frame into a window-sized image: one to one, or scaled with bilinear filtering into
// the largest centred area of the frame's shape, with black bars beside it; only the image pixels
// that a changed part of the frame reaches are drawn again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Win32.h"

namespace platform {

// The routine forms of the scaler's two mixes: plain, SSE2 and AVX2. Best is the widest the
// processor runs (the plain one where PELMO_PLAIN_ROUTINES=1 asks, as for every pixel routine).
enum class FrameScalingForm : int { Plain = 0, Sse2 = 1, Avx2 = 2, Best = 3 };

// Forces a form on scalers set up after the call, so tests and benchmarks compare them pixel for
// pixel; a form the processor lacks gives the widest one it runs.
void forceFrameScalingForm(FrameScalingForm form);
bool frameScalingFormAvailable(FrameScalingForm form);

class FrameScaler {
public:
    // Prepares the tables for a frameWidth x frameHeight frame in a windowWidth x windowHeight image.
    void setSizes(int frameWidth, int frameHeight, int windowWidth, int windowHeight);
    // The image pixels the frame covers.
    const RECT& area() const { return area_; }
    // Black outside the area, for a new image or one the server lost.
    void fillBars(uint32_t* image, int imagePitchPixels) const;
    // Draws what frame pixels in `changed` reach (their filter's neighbours included) and answers
    // the image rectangle drawn; empty for an empty change.
    RECT draw(const uint32_t* frame, int framePitchPixels, const RECT& changed, uint32_t* image, int imagePitchPixels);

private:
    struct Tap {
        int first = 0;        // the left or upper source pixel
        int next = 0;         // the one after it, or itself at the edge
        uint32_t weight = 0;  // of the next one, 0..255 in 256ths
    };
    // Eight target pixels from x = 8k on whose taps all read within eight source pixels: one row
    // load at `base` holds both pixels of every tap, picked out by `first` and `next` (counted from
    // `base`). A base of -1 marks a block whose taps spread wider, read pixel by pixel.
    struct AcrossBlock {
        int32_t first[8];
        int32_t next[8];
        int base;
    };
    static void makeTaps(std::vector<Tap>& taps, int source, int target);
    static void makeAcrossBlocks(std::vector<AcrossBlock>& blocks, const std::vector<Tap>& taps, int source);
    // The target span [from, to) whose taps read any source pixel of [first, last].
    static void reach(const std::vector<Tap>& taps, int first, int last, int* from, int* to);
    const uint32_t* scaledRow(const uint32_t* frame, int framePitchPixels, int y, int from, int to, int slot);

    // Mixes of a source row across (through the column taps) and of two scaled rows down; chosen
    // when the sizes are set.
    using AcrossFn = void (*)(const uint32_t* src, const Tap* taps, const uint16_t* weights,
                              const AcrossBlock* blocks, uint32_t* out, int from, int to);
    using DownFn = void (*)(const uint32_t* above, const uint32_t* below, uint32_t weight, uint32_t* out, int count);
    static void mixAcrossPlain(const uint32_t* src, const Tap* taps, const uint16_t* weights,
                               const AcrossBlock* blocks, uint32_t* out, int from, int to);
    static void mixAcrossSse2(const uint32_t* src, const Tap* taps, const uint16_t* weights,
                              const AcrossBlock* blocks, uint32_t* out, int from, int to);
    static void mixAcrossAvx2(const uint32_t* src, const Tap* taps, const uint16_t* weights,
                              const AcrossBlock* blocks, uint32_t* out, int from, int to);
    AcrossFn mixAcross_ = nullptr;
    DownFn mixDown_ = nullptr;

    int frameWidth_ = 0, frameHeight_ = 0, windowWidth_ = 0, windowHeight_ = 0;
    RECT area_{};
    std::vector<Tap> columns_, rows_;
    // Each column's weight four times over, one for each byte of its pixel, for the vector mix.
    std::vector<uint16_t> columnWeights_;
    // The columns' blocks for the AVX2 across mix; empty for the other forms.
    std::vector<AcrossBlock> acrossBlocks_;
    // Two source rows scaled across, kept while the rows below use them.
    std::vector<uint32_t> across_[2];
    int acrossRow_[2] = {-1, -1};
};

// Bilinear mix of two pixels, `weight` 256ths of b, each byte apart and rounded: two bytes at a time
// in one word, 16 bits each, which even a whole 255 times 256 fits.
inline uint32_t mixPixels(uint32_t a, uint32_t b, uint32_t weight) {
    const uint32_t keep = 256 - weight;
    const uint32_t rb = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((a >> 8) & 0xFF00FFu) * keep + ((b >> 8) & 0xFF00FFu) * weight + 0x800080u) & 0xFF00FF00u;
    return rb | ag;
}

}  // namespace platform
